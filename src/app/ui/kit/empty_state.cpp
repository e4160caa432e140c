/*
 * Stacks two word-wrapping labels in a vertical layout and answers its text getters straight from
 * them, with no copy of the strings kept here.
 */
#include "empty_state.h"

#include "themed_label.h"

#include <QVBoxLayout>

namespace corvane::ui {

EmptyState::EmptyState(const QString& title, const QString& body, QWidget* parent)
    : QWidget(parent)
    , m_title(new ThemedLabel(title))
    , m_body(new ThemedLabel(body))
{
    setObjectName(QStringLiteral("local-empty-state"));
    m_title->setFontSpec(22, QFont::Bold);
    m_title->setWordWrap(true);
    m_body->setFontSpec(14);
    m_body->setColorRole(&AppColorPalette::textSecondary);
    m_body->setWordWrap(true);
    m_body->setVisible(!body.isEmpty());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout leaves out a hidden label together with its gap, so an empty body adds no space
    // under the title.
    layout->setSpacing(8);
    layout->addWidget(m_title);
    layout->addWidget(m_body);
}

QString EmptyState::title() const
{
    return m_title->text();
}

QString EmptyState::body() const
{
    return m_body->text();
}

} // namespace corvane::ui

#include "moc_empty_state.cpp"
