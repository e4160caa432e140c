#pragma once

#include "ui/kit/modal_dialog.h"

#include <functional>

namespace corvane::ui {

class IconButton;
class RemoteDevelopmentBusyIndicator;
class ThemedLabel;

// The progress dialog of switching remote development on or off: the title
// with a close button, the subtitle and a busy indicator; at most 420 px
// wide. Only its close button closes it (neither a tap beside it nor Esc):
// the button runs onCancel, then the dialog closes.
class RemoteDevelopmentLoadingDialog final : public ModalDialog {
    Q_OBJECT
public:
    static constexpr int widthLimit = 420;

    RemoteDevelopmentLoadingDialog(const QString& title, const QString& subtitle, const QString& closeTooltip,
        std::function<void()> onCancel, QWidget* parent = nullptr);

    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* subtitleLabel() const { return m_subtitle; }
    IconButton* closeButton() const { return m_close; }
    RemoteDevelopmentBusyIndicator* indicator() const { return m_indicator; }

private:
    ThemedLabel* m_title;
    ThemedLabel* m_subtitle;
    IconButton* m_close;
    RemoteDevelopmentBusyIndicator* m_indicator;
};

} // namespace corvane::ui
