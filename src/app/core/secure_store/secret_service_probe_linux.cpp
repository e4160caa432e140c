// The Secret Service of Linux desktops ("org.freedesktop.secrets"), as the
// session bus knows it.

#include "secret_service_probe.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>

namespace corvane::core {

namespace {

const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

// The arguments are taken by value so that the coroutine owns them while it is suspended. A failed
// call does not throw; it comes back as a message of type ErrorMessage, which the caller has to
// check.
QCoro::Task<QDBusMessage> askBus(QDBusConnection bus, QString method, QList<QVariant> arguments, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    QDBusPendingCall pending = bus.asyncCall(call, timeoutMs);
    co_return co_await pending;
}

// Only these two errors count as silence. Any other error reply is an answer: after the first
// question the probe goes on to the second, and after the second it reports absent.
bool isTimeout(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ErrorMessage
        && (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply")
            || reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.Timeout"));
}

} // namespace

QCoro::Task<SecretServicePresence> probeSecretService(std::optional<std::chrono::milliseconds> limit)
{
    using State = SecretServicePresence::State;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return SecretServicePresence { State::absent,
            QStringLiteral("no session bus: ") + bus.lastError().message() };
    // QtDBus takes -1 as its default timeout. The limit applies to each question separately: with
    // 2000 ms, two slow answers can take nearly 4000 ms together.
    const int timeoutMs = limit ? int(limit->count()) : -1;

    const QList<QVariant> name { kSecretService };
    const QDBusMessage owner = co_await askBus(bus, QStringLiteral("NameHasOwner"), name, timeoutMs);
    if (isTimeout(owner))
        co_return SecretServicePresence { State::noAnswer, QStringLiteral("the session bus did not answer") };
    // The type check matters because an error reply carries its text as the first argument, and a
    // non-empty string would usually convert to true.
    if (owner.type() == QDBusMessage::ReplyMessage && owner.arguments().value(0).toBool())
        co_return SecretServicePresence { State::present, QStringLiteral("the Secret Service is running") };

    // A service without an owner may still be startable: the bus launches an activatable one when
    // it is first called, so that counts as present too.
    const QList<QVariant> none;
    const QDBusMessage activatable = co_await askBus(bus, QStringLiteral("ListActivatableNames"), none, timeoutMs);
    if (isTimeout(activatable))
        co_return SecretServicePresence { State::noAnswer, QStringLiteral("the session bus did not answer") };
    if (activatable.type() == QDBusMessage::ReplyMessage
        && activatable.arguments().value(0).toStringList().contains(kSecretService))
        co_return SecretServicePresence { State::present, QStringLiteral("the Secret Service can be started") };
    co_return SecretServicePresence { State::absent,
        QStringLiteral("nothing on the session bus provides ") + kSecretService };
}

} // namespace corvane::core
