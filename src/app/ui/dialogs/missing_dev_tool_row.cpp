/*
 * Lays out one missing tool as a warning mark beside a title and a description. The two labels are
 * the only store of the texts, so the getters read them back from there.
 */
#include "missing_dev_tool_row.h"

#include "ui/kit/icon_view.h"
#include "ui/kit/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane::ui {

MissingDevToolRow::MissingDevToolRow(const QString& title, const QString& description, QWidget* parent)
    : RoundedBox(&AppColorPalette::surface, 10, parent)
    , m_title(new ThemedLabel(title))
    , m_description(new ThemedLabel(description))
{
    setObjectName(QStringLiteral("local-missing-tool-row"));
    setOutline(&AppColorPalette::border);
    auto* mark = new IconView(QStringLiteral("warning_amber"), 20);
    mark->setColorRole(&AppColorPalette::warning);
    m_title->setFontSpec(14, QFont::Bold);
    m_title->setWordWrap(true);
    m_description->setFontSpec(12);
    m_description->setColorRole(&AppColorPalette::textSecondary);
    m_description->setWordWrap(true);
    // A hidden label takes no room in the layout, so without a description the title stands alone,
    // with no gap of 2 below it. The getter then returns the empty text.
    m_description->setVisible(!description.isEmpty());

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(m_title);
    text->addWidget(m_description);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    // Aligned to the top, so the mark stays beside the title's first line when the texts wrap.
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addLayout(text, 1);
}

QString MissingDevToolRow::title() const
{
    return m_title->text();
}

QString MissingDevToolRow::description() const
{
    return m_description->text();
}

} // namespace corvane::ui

#include "moc_missing_dev_tool_row.cpp"
