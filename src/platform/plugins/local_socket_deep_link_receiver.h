#pragma once

#include "deep_link_receiver.h"

#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace corvane::platform {

// On Linux a link arrives as a launch argument. The first instance listens on
// a local socket that only the same user can reach; a later launch forwards
// its link there and exits.
class LocalSocketDeepLinkReceiver final : public DeepLinkReceiver {
    Q_OBJECT
public:
    // The link among the launch arguments: the first argument with the given
    // scheme followed by ":".
    static std::optional<QString> linkFromArguments(const QStringList& arguments, const QString& scheme);

    // Sends the link (empty: just "come forward") to a running instance. True
    // when one took it; the caller then exits.
    static bool forwardToRunningInstance(const QString& serverName, const QString& link);

    LocalSocketDeepLinkReceiver(std::optional<QString> initialLink, QObject* parent = nullptr);

    // Starts listening. False when the socket could not be set up; the
    // receiver then still delivers the start link.
    bool listen(const QString& serverName);

    std::optional<QString> initialLink() const override { return m_initialLink; }

Q_SIGNALS:
    // A later launch without a link: bring the window forward.
    void activationRequested();

private:
    void acceptConnection();
    void readMessage(QLocalSocket* socket);

    std::optional<QString> m_initialLink;
    QLocalServer* m_server = nullptr;
};

} // namespace corvane::platform
