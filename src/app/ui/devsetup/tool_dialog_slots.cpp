#include "tool_dialog_slots.h"

#include "l10n/app_localizations.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/localized.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/themed_label.h"
#include "workspace/queue/tool_install_task.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace corvane::ui {

namespace {

using workspace::ToolInstallSession;

// Stands in for the tool settings dialog: the tool's name, state and hint,
// and a button per action offered.
class StandInToolSettingsDialog final : public ModalDialog {
public:
    explicit StandInToolSettingsDialog(ToolSettingsRequest request)
        : m_request(std::move(request))
    {
        setObjectName(QStringLiteral("local-tool-settings-dialog"));
        setSurfaceWidth(360, 520);
        auto* title = new ThemedLabel(m_request.status.name());
        title->setFontSpec(22, QFont::Bold);
        contentLayout()->addWidget(title);
        for (const QString& line : { m_request.versionLabel, m_request.installHint,
                 m_request.installPath.value_or(QString()), m_request.infoText.value_or(QString()) }) {
            if (line.trimmed().isEmpty())
                continue;
            auto* label = new ThemedLabel(line);
            label->setColorRole(&AppColorPalette::textSecondary);
            label->setWordWrap(true);
            contentLayout()->addWidget(label);
        }
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        m_path = addButton(buttons, m_request.onOpenInstallPath);
        m_uninstall = addButton(buttons, m_request.onUninstall);
        m_configure = addButton(buttons, m_request.onConfigure);
        m_close = addButton(buttons, m_request.onClose);
        m_configure->setObjectName(QStringLiteral("local-tool-settings-configure"));
        m_uninstall->setObjectName(QStringLiteral("local-tool-settings-uninstall"));
        setButtonVariant(m_close, ButtonVariant::filled);
        contentLayout()->addLayout(buttons);
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange) {
            if (const l10n::AppLocalizations* texts = findLocalizations(this)) {
                m_path->setText(texts->local_tool_settings_install_path());
                m_uninstall->setText(texts->local_action_uninstall());
                m_configure->setText(m_request.configureLabel.value_or(texts->local_action_configure()));
                m_close->setText(texts->corvane_action_close());
            }
        }
        ModalDialog::changeEvent(event);
    }

private:
    static QPushButton* addButton(QHBoxLayout* row, const std::function<void()>& action)
    {
        auto* button = new QPushButton;
        setButtonVariant(button, ButtonVariant::text);
        button->setVisible(static_cast<bool>(action));
        QObject::connect(button, &QPushButton::clicked, button, [action] {
            if (action)
                action();
        });
        row->addWidget(button);
        return button;
    }

    ToolSettingsRequest m_request;
    QPushButton* m_path;
    QPushButton* m_uninstall;
    QPushButton* m_configure;
    QPushButton* m_close;
};

} // namespace

ToolDialogSlots ToolDialogSlots::defaults()
{
    ToolDialogSlots dialogs;
    // "Install queue, install task, install tool, tool settings, Git and
    // confirmation dialogs" brings each dialog below; until then the stand-in
    // at its line answers. The consent: showBrewInstallConfirmDialog; without
    // it there is no answer, which installs nothing.
    dialogs.brewInstallConfirm
        = [](QWidget*) -> QCoro::Task<std::optional<BrewInstallConsent>> { co_return std::nullopt; };
    // The install tool dialog (showInstallToolDialog): until then the
    // operation runs to its end unseen.
    dialogs.installTool = [](QWidget*, QString, ToolInstallSession session) -> QCoro::Task<bool> {
        const workspace::DeveloperToolInstallState outcome = co_await session.outcome();
        co_return outcome == workspace::DeveloperToolInstallState::success;
    };
    // The Git set-up dialog: until then nothing is shown.
    dialogs.gitSetup = [](QWidget*) -> QCoro::Task<> { co_return; };
    // The Git-token dialog: until then no answer (no reload follows).
    dialogs.gitlabToken = [](QWidget*) -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
    // The install task detail dialog: until then the job's state shows in the
    // install queue dialog only.
    dialogs.installTaskDetails = [](QWidget*, std::shared_ptr<workspace::ToolInstallTask>,
                                     workspace::ToolInstallQueueService&) -> QCoro::Task<> { co_return; };
    // The tool settings dialog: until then a plain dialog with the tool's
    // lines and its actions.
    dialogs.toolSettings
        = [](ToolSettingsRequest request) -> ModalDialog* { return new StandInToolSettingsDialog(std::move(request)); };
    return dialogs;
}

} // namespace corvane::ui
