#pragma once

#include "ui/kit/modal_dialog.h"
#include "workspace/models/developer_tool_status.h"

#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QPushButton;

namespace corvane::ui {

class BoundedScrollArea;
class DialogCloseIconButton;

// The details of one developer tool: description, a highlighted information
// text, version, install path with a reveal action, the Corvane extension's
// state in each editor, and the configure and uninstall actions. The opener
// computes every text and action; the dialog lays them out and shows only
// the blocks that have something to show. A click outside closes it.
class ToolSettingsDialog final : public ModalDialog {
    Q_OBJECT
public:
    struct Setup {
        workspace::DeveloperToolStatus status;
        // Localized one-line description; may be empty.
        QString installHint;
        QString versionLabel;
        std::optional<QString> installPath;
        // Only when the tool's information text differs from its hint.
        std::optional<QString> infoText;
        // Closes the dialog; when none is given, the dialog closes itself.
        std::function<void()> onClose;
        std::function<void()> onOpenInstallPath;
        std::function<void()> onConfigure;
        std::optional<QString> configureLabel;
        std::optional<QString> configureTitle;
        std::function<void()> onUninstall;
    };

    static constexpr int widest = 520;
    static constexpr int tallest = 640;

    explicit ToolSettingsDialog(Setup setup, QWidget* parent = nullptr);

    const Setup& setup() const { return m_setup; }

    // The views of the blocks, by automation id, for the blocks shown.
    QWidget* block(const QString& automationId) const;
    DialogCloseIconButton* closeIconButton() const { return m_close; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitBody();

    Setup m_setup;
    DialogCloseIconButton* m_close;
    QWidget* m_header;
    BoundedScrollArea* m_body;
};

} // namespace corvane::ui
