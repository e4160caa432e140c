/*
 * Draws one selectable launcher tile whose colours fade while its texts switch at once. A single
 * animation value between 0 and 1 is the shared state: the tile and its pill both read it through
 * selection() when they paint, and each new value repaints both. The tile doesn't select itself on
 * a click; its owner calls setSelected().
 */
#include "default_tool_option_tile.h"

#include "ui/kit/elided_label.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/media_image.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/color_mix.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace corvane::ui {

namespace {

// The pill behind the state: tinted in the tile's colours.
class Pill final : public QWidget {
public:
    // Only stores the pointer, since the tile is still being constructed when it creates its pill.
    explicit Pill(const DefaultToolOptionTile* tile)
        : m_tile(tile)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColorPalette& colors = AppColors::of(this);
        QColor fill = colors.primary;
        fill.setAlphaF(0.14F);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mixColors(colors.surfaceMuted, fill, m_tile->selection()));
        // A radius of half the height makes the ends round: a pill 24 px high gets 12 px corners.
        painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    }

private:
    const DefaultToolOptionTile* m_tile;
};

} // namespace

DefaultToolOptionTile::DefaultToolOptionTile(
    const QString& label, const QString& iconAsset, bool selected, const PillTexts& texts, QWidget* parent)
    : QAbstractButton(parent)
    , m_selected(selected)
    , m_texts(texts)
    , m_pill(new Pill(this))
    , m_pillIcon(new IconView(QString(), 16))
    , m_pillLabel(new ElidedLabel)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_selection.setDuration(animationMs);
    // Start and end are equal and the time is set to the end, so the tile appears in its final
    // colours without an opening fade.
    m_selection.setStartValue(selected ? 1.0 : 0.0);
    m_selection.setEndValue(selected ? 1.0 : 0.0);
    m_selection.setCurrentTime(animationMs);
    connect(&m_selection, &QVariantAnimation::valueChanged, this, [this] {
        update();
        m_pill->update();
    });

    auto* icon = new MediaImage(iconAsset, 28, [] { return new QWidget; });
    icon->setFit(MediaImage::Fit::contain);
    icon->setCornerRadius(6);
    auto* name = new ElidedLabel(label);
    name->setFontSpec(14, QFont::DemiBold);
    m_pillLabel->setFontSpec(12, QFont::DemiBold);
    auto* pillLayout = new QHBoxLayout(m_pill);
    pillLayout->setContentsMargins(10, 4, 12, 4);
    pillLayout->setSpacing(6);
    pillLayout->addWidget(m_pillIcon);
    pillLayout->addWidget(m_pillLabel);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(name, 1, Qt::AlignVCenter);
    layout->addWidget(m_pill, 0, Qt::AlignVCenter);
    applySelection();
}

// The vertical size policy is fixed, so the height given by this hint is the tile's height; it
// relies on the layout set in the constructor.
QSize DefaultToolOptionTile::sizeHint() const
{
    return layout()->sizeHint();
}

void DefaultToolOptionTile::setSelected(bool selected)
{
    // A repeated call must not restart a fade that is already running towards the same state.
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_selection.stop();
    // The fade goes on from the colour now showing: deselecting at 0.4 runs from 0.4 to 0, without
    // a jump to 1. The value is read before the end is replaced, because it depends on both.
    m_selection.setStartValue(m_selection.currentValue());
    m_selection.setEndValue(selected ? 1.0 : 0.0);
    m_selection.start();
    applySelection();
}

QString DefaultToolOptionTile::pillText() const
{
    return m_pillLabel->text();
}

void DefaultToolOptionTile::applySelection()
{
    m_pillIcon->setName(m_selected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"));
    m_pillIcon->setColorRole(m_selected ? &AppColorPalette::primary : &AppColorPalette::textSecondary);
    m_pillLabel->setText(m_selected ? m_texts.active : m_texts.select);
    m_pillLabel->setColorRole(m_selected ? &AppColorPalette::primary : &AppColorPalette::textSecondary);
    // The pill's wording doubles as the accessible description, so a screen reader learns the
    // state too.
    setAccessibleDescription(m_pillLabel->text());
    update();
}

void DefaultToolOptionTile::paintEvent(QPaintEvent*)
{
    const AppColorPalette& colors = AppColors::of(this);
    const qreal t = selection();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath tile;
    tile.addRoundedRect(box, 12, 12);
    painter.fillPath(tile, mixColors(colors.surface, colors.primarySoft, t));
    // The outline grows with the fade, from 1 px unselected through 1.25 px at half way to 1.5 px
    // selected.
    painter.setPen(QPen(mixColors(colors.border, colors.primary, t), 1 + t * 0.5));
    painter.drawPath(tile);
}

} // namespace corvane::ui

#include "moc_default_tool_option_tile.cpp"
