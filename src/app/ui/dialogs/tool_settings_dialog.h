#pragma once

#include "tool_settings_request.h"
#include "ui/kit/modal_dialog.h"

namespace corvane::ui {

class BoundedScrollArea;
class DialogCloseIconButton;

// The details of one developer tool: description, a highlighted information
// text, version, install path with a reveal action, the Corvane extension's
// state in each editor, and the configure and uninstall actions. The opener
// computes every text and action; the dialog lays them out and shows only
// the blocks that have something to show. A click outside closes it, and so
// does its close button when the request has no onClose.
class ToolSettingsDialog final : public ModalDialog {
    Q_OBJECT
public:
    static constexpr int widest = 520;
    static constexpr int tallest = 640;

    explicit ToolSettingsDialog(ToolSettingsRequest request, QWidget* parent = nullptr);

    const ToolSettingsRequest& request() const { return m_request; }

    // The views of the blocks, by automation id, for the blocks shown.
    QWidget* block(const QString& automationId) const;
    DialogCloseIconButton* closeIconButton() const { return m_close; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitBody();

    ToolSettingsRequest m_request;
    DialogCloseIconButton* m_close;
    QWidget* m_header;
    BoundedScrollArea* m_body;
};

} // namespace corvane::ui
