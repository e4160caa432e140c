#pragma once

#include "demo_gateway.h"
#include "demo_scenario.h"
#include "fakes/backend/fake_backend.h"
#include "fakes/backend/fake_sign_in_provider.h"
#include "fakes/http/fake_http_peer.h"

#include <QObject>

namespace corvane::testing {

// The test peers as one program for the local demo, all on 127.0.0.1: the
// backend (with the gateway's tunnel on its address), the sign-in provider
// (with a sign-in page), the product homepage (also the web frontend under
// "/app") and the Git server. Every request is logged as one line.
class DemoPeers final : public QObject {
    Q_OBJECT
public:
    struct Addresses {
        QString backend;
        QString signIn;
        QString homepage;
        QString git;
    };

    static constexpr quint16 defaultBasePort = 7410;

    explicit DemoPeers(QObject* parent = nullptr);
    ~DemoPeers() override;
    Q_DISABLE_COPY_MOVE(DemoPeers)

    // The backend on the base port, the sign-in provider on the next one,
    // then the homepage and the Git server. Base port 0: every peer on a port
    // the system assigns. An error text when a port cannot be bound, else
    // empty.
    QString listen(quint16 basePort);
    Addresses addresses();
    // The addresses of a fixed base port, without listening.
    static Addresses addressesFor(quint16 basePort);
    // The names a scenario's texts may use: "{backend}", "{signIn}",
    // "{homepage}", "{git}", "{frontend}".
    static QHash<QString, QString> placeholders(const Addresses& addresses);

    // Answers from now on what the scenario says, with the peers' addresses
    // filled in.
    void serve(const DemoScenario& scenario);

private:
    void logRequests(FakeHttpPeer& peer, const QString& name);

    FakeSignInProvider m_provider;
    FakeBackend m_backend;
    FakeHttpPeer m_homepage;
    FakeHttpPeer m_git;
    DemoGateway m_gateway;
};

} // namespace corvane::testing
