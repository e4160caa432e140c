#pragma once

#include "corvane_open_project_deep_link.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace corvane::platform {
class DeepLinkReceiver;
}

namespace corvane::session {

// Receives the app's links (the one that started it and every later one),
// keeps the last open-project link until the main window consumes it, and
// hands each one to the main window's handler once that is set.
class CorvaneDeepLinkService final : public QObject {
    Q_OBJECT
public:
    using OpenProjectHandler = std::function<void(const CorvaneOpenProjectDeepLink&)>;

    // Without a receiver no link ever arrives.
    explicit CorvaneDeepLinkService(platform::DeepLinkReceiver* receiver, QObject* parent = nullptr);

    // Handles the start link, then subscribes to later links (once).
    QCoro::Task<> initialize();

    const std::optional<CorvaneOpenProjectDeepLink>& pendingOpenProject() const { return m_pendingOpenProject; }
    // The pending link, which is none afterwards.
    std::optional<CorvaneOpenProjectDeepLink> consumePendingOpenProject();

    // The main window's handler; called with each open-project link right
    // after it became pending.
    void setOnOpenProject(OpenProjectHandler handler) { m_onOpenProject = std::move(handler); }
    bool hasOnOpenProject() const { return static_cast<bool>(m_onOpenProject); }

    // One received link; anything other than an open-project link is ignored.
    void handleUri(const QString& uri);

private:
    QPointer<platform::DeepLinkReceiver> m_receiver;
    QMetaObject::Connection m_subscription;
    std::optional<CorvaneOpenProjectDeepLink> m_pendingOpenProject;
    OpenProjectHandler m_onOpenProject;
};

} // namespace corvane::session
