#pragma once

#include "remote_development_cancel_token.h"
#include "remote_development_section_callbacks.h"
#include "remote_development_services.h"

#include <QCoroTask>
#include <QPointer>

#include <exception>
#include <memory>
#include <optional>

namespace corvane::ui {

class RemoteDevelopmentLoadingDialog;
class RemoteDevelopmentSectionState;

// Switching remote development of this computer on or off: one operation of
// the remote-development section under a loading dialog whose close button
// cancels it. Switching on checks code-server and the editor extension,
// registers this computer for the cloud, starts the workspace agent's local
// remote development and sets the computer's flag at the backend; switching
// off clears the flag and stops the agent. The cancel is read at fixed
// points; once the agent or the backend was changed, a cancel or a failure
// undoes that change, so that agent and backend agree again.
//
// The operation keeps what it needs of the section, so the services' calls
// run to their end when the section goes away; views, dialogs, notices and
// the main window's actions only while the section exists.
class RemoteDevelopmentSwitch final {
public:
    static QCoro::Task<> run(QPointer<RemoteDevelopmentSectionState> section, bool enabled);

    // What every failure notice of the operation shows for the error.
    static QString describeFailure(const std::exception_ptr& error);

private:
    struct Shared {
        RemoteDevelopmentCancelToken token;
        bool dialogOpen = false;
    };

    RemoteDevelopmentSwitch(QPointer<RemoteDevelopmentSectionState> section, bool enabled);

    bool cancelled() const { return m_shared->token.isCancelled(); }
    QCoro::Task<> operate();
    void begin();
    QCoro::Task<> switchOn();
    QCoro::Task<> switchOff();
    QCoro::Task<bool> ensureCloudRegistration();
    // The main window's quiet reload of the tool statuses, then a build of
    // the section.
    QCoro::Task<> refresh();
    // Stops the agent again and, when the backend was marked enabled,
    // clears the mark (a failure of that is logged).
    QCoro::Task<> undoStart();
    void finish();

    QPointer<RemoteDevelopmentSectionState> m_section;
    bool m_enabled;
    std::shared_ptr<RemoteDevelopmentServices> m_services;
    RemoteDevelopmentSectionCallbacks m_callbacks;
    workspace::DeveloperWorkspaceSnapshot m_snapshot;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    QPointer<RemoteDevelopmentLoadingDialog> m_dialog;
    bool m_usesCloud = false;
    bool m_started = false;
    bool m_markedEnabled = false;
};

} // namespace corvane::ui
