#include "themed_label.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"

#include <QEvent>

namespace corvane::ui {

ThemedLabel::ThemedLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    applyColor();
}

void ThemedLabel::setColorRole(ColorRole role)
{
    m_role = role;
    applyColor();
}

void ThemedLabel::setFontSpec(int pixelSize, QFont::Weight weight)
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    setFont(f);
}

void ThemedLabel::changeEvent(QEvent* event)
{
    // The label's own style sheet fixes its palette, so a new theme need not
    // reach it as a palette change; it always comes with the theme's new
    // style sheet, which restyles every view below it.
    const QEvent::Type type = event->type();
    if (type == QEvent::ParentChange || type == QEvent::PaletteChange || type == QEvent::StyleChange)
        applyColor();
    QLabel::changeEvent(event);
}

void ThemedLabel::applyColor()
{
    const QString rule = QStringLiteral("color: %1;").arg(CorvaneTheme::css(AppColors::of(this).*m_role));
    if (styleSheet() != rule)
        setStyleSheet(rule);
}

ThemedLabel* ThemedLabel::wrapped(const QString& text, ColorRole role)
{
    auto* label = new ThemedLabel(text);
    label->setColorRole(role);
    label->setWordWrap(true);
    return label;
}

QLabel* wrappedTextLabel(int pixelSize, QFont::Weight weight, Qt::Alignment alignment)
{
    auto* label = new QLabel;
    label->setAlignment(alignment);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace corvane::ui

#include "moc_themed_label.cpp"
