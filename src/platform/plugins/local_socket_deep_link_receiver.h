#pragma once

#include "deep_link_receiver.h"

#include <QStringList>

class QSocketNotifier;

namespace corvane::platform {

// On Linux a link arrives as a launch argument. The first instance listens on
// a local socket that only the same user can reach; a later launch forwards
// its link there and exits. A live first instance is never replaced: only a
// socket whose owner is gone is removed and taken over.
//
// Plain Unix sockets under Qt's socket notifiers: the desktop host forwards
// and listens before its window shows, and Qt's network module with its
// libraries would load before that window for this alone.
class LocalSocketDeepLinkReceiver final : public DeepLinkReceiver {
    Q_OBJECT
public:
    enum class Forward {
        delivered, // a running instance of this user took the link
        noInstance, // nobody listens there (no socket, or one whose owner is gone)
        notAnswering, // an instance listens but did not take the link in time
    };

    // The socket in the user's private runtime folder; none when there is
    // no such folder (a fixed name in the shared temporary folder could be
    // taken by another user first). Without it, every launch runs alone.
    // The link among the launch arguments: the first argument with the given
    // scheme followed by ":".
    static std::optional<QString> linkFromArguments(const QStringList& arguments, const QString& scheme);

    static std::optional<QString> defaultServerName();

    // Sends the link (empty: just "come forward") to a running instance of
    // this user, which has 500 ms to take the connection. Delivered: the
    // caller exits.
    static Forward forwardToRunningInstance(const QString& serverName, const QString& link);

    LocalSocketDeepLinkReceiver(std::optional<QString> initialLink, QObject* parent = nullptr);
    ~LocalSocketDeepLinkReceiver() override;

    // Starts listening. A socket left by an instance that is gone is removed
    // first; one that a live instance holds is left alone. False when the
    // socket could not be set up; the receiver then still delivers the start
    // link.
    bool listen(const QString& serverName);

    std::optional<QString> initialLink() const override { return m_initialLink; }

Q_SIGNALS:
    // A later launch without a link: bring the window forward.
    void activationRequested();

private:
    void acceptConnections();
    // A connection's line has arrived: an empty one asks for activation.
    void deliver(const QString& link);

    std::optional<QString> m_initialLink;
    QString m_serverName;
    int m_listener = -1;
    QSocketNotifier* m_listenerNotifier = nullptr;
};

} // namespace corvane::platform
