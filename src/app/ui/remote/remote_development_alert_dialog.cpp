/*
 * Builds a modal notice with wrapping title and message above a single button. The button closes
 * it without a result, so the caller learns that the notice is gone but gets no answer.
 */
#include "remote_development_alert_dialog.h"

#include "ui/kit/button_variant.h"
#include "ui/kit/themed_label.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

RemoteDevelopmentAlertDialog::RemoteDevelopmentAlertDialog(
    const QString& title, const QString& message, const QString& buttonLabel, QWidget* parent)
    : ModalDialog(parent)
    , m_title(new ThemedLabel(title))
    , m_message(new ThemedLabel(message))
    , m_button(new QPushButton(buttonLabel))
{
    setObjectName(QStringLiteral("local-remote-dev-alert"));
    setSurfaceWidth(320, 440);
    m_title->setFontSpec(20, QFont::Bold);
    m_title->setWordWrap(true);
    m_message->setColorRole(&AppColorPalette::textSecondary);
    m_message->setWordWrap(true);
    setButtonVariant(m_button, ButtonVariant::text);
    // Unlike a confirmation there is nothing to choose, so no value is passed on.
    connect(m_button, &QPushButton::clicked, this, &ModalDialog::dismissWithoutResult);
    contentLayout()->addWidget(m_title);
    contentLayout()->addWidget(m_message);
    // AlignRight keeps the button at its own width instead of stretching it.
    contentLayout()->addWidget(m_button, 0, Qt::AlignRight);
}

} // namespace corvane::ui

#include "moc_remote_development_alert_dialog.cpp"
