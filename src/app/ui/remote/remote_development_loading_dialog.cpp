/*
 * Shows a progress dialog that the user can leave by the close button. A click runs the caller's
 * cancel action first and then dismisses the dialog without a result. Progress itself is not
 * tracked here: the indicator is only placed in the layout, and the owner decides when the work is
 * over.
 */
#include "remote_development_loading_dialog.h"

#include "remote_development_busy_indicator.h"

#include "ui/kit/icon_button.h"
#include "ui/kit/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane::ui {

RemoteDevelopmentLoadingDialog::RemoteDevelopmentLoadingDialog(const QString& title, const QString& subtitle,
    const QString& closeTooltip, std::function<void()> onCancel, QWidget* parent)
    : ModalDialog(parent)
    , m_title(new ThemedLabel(title))
    , m_subtitle(new ThemedLabel(subtitle))
    , m_close(new IconButton(QStringLiteral("close")))
    , m_indicator(new RemoteDevelopmentBusyIndicator)
{
    setObjectName(QStringLiteral("local-remote-dev-loading-dialog"));
    setBarrierDismissible(false);
    setSurfaceWidth(widthLimit, widthLimit);
    m_title->setFontSpec(20, QFont::Bold);
    m_title->setWordWrap(true);
    m_subtitle->setColorRole(&AppColorPalette::textSecondary);
    m_subtitle->setWordWrap(true);
    m_close->setToolTip(closeTooltip);
    // The button shows just an icon, so the tooltip text doubles as its name for assistive tools.
    m_close->setAccessibleName(closeTooltip);
    connect(m_close, &IconButton::clicked, this, [this, action = std::move(onCancel)] {
        // A click that arrives after the dialog has finished must not cancel anything.
        if (isFinished())
            return;
        // Without an action the button still closes the dialog.
        if (action)
            action();
        dismissWithoutResult();
    });

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_close, 0, Qt::AlignTop);
    contentLayout()->setSpacing(0);
    contentLayout()->addLayout(titleRow);
    contentLayout()->addSpacing(6);
    contentLayout()->addWidget(m_subtitle);
    contentLayout()->addSpacing(22);
    contentLayout()->addWidget(m_indicator, 0, Qt::AlignHCenter);
    contentLayout()->addSpacing(6);
}

} // namespace corvane::ui

#include "moc_remote_development_loading_dialog.cpp"
