/*
 * Lays out a label and a value side by side, with the emphasis and colours of the value changeable
 * after construction.
 */
#include "version_row.h"

#include "ui/theme/corvane_theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace corvane::ui {

VersionRow::VersionRow(const QString& value, bool highlighted, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel)
    , m_value(new QLabel)
{
    for (QLabel* text : { m_label, m_value }) {
        QFont font = text->font();
        font.setPixelSize(14);
        text->setFont(font);
        // Ignored takes the text's own width out of the layout, so the stretch factors 2 and 3
        // alone divide the row: of 412 pixels, 12 are spacing, 160 go to the label and 240 to the
        // value.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // The version label comes from the homepage's manifest.
    m_value->setTextFormat(Qt::PlainText);
    // As plain text, a value that contains markup appears letter by letter; QLabel's default would
    // detect and render it.
    m_value->setText(value);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_label, 2);
    row->addWidget(m_value, 3);
    setHighlighted(highlighted);
}

void VersionRow::setLabel(const QString& label)
{
    m_label->setText(label);
}

void VersionRow::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    // Starting from the present font keeps the pixel size set in the constructor.
    QFont font = m_value->font();
    font.setWeight(highlighted ? QFont::Bold : QFont::Medium);
    m_value->setFont(font);
}

void VersionRow::setColors(const QColor& valueColor, const QColor& labelColor)
{
    m_value->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(valueColor)));
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(labelColor)));
}

} // namespace corvane::ui

#include "moc_version_row.cpp"
