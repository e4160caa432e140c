/*
 * Draws a sidebar item whose selected look fades in. One progress value, from 0 for unselected to
 * 1 for selected, drives the icon and label colors and the painted background. Selection comes
 * only from setSelected(); a click emits the button's signals but leaves the state alone. The
 * compact and wide forms share the same children and differ in margins, size limits, label and
 * tooltip.
 */
#include "sidebar_nav_button.h"

#include "ui/kit/automation_id.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_view.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/color_mix.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace corvane::ui {

namespace {

constexpr int wideHeight = 44;
constexpr int navGlyphSize = 20;

} // namespace

SidebarNavButton::SidebarNavButton(
    const QString& glyph, const QString& label, bool compact, const QString& identifier, QWidget* parent)
    : QAbstractButton(parent)
    , m_labelText(label)
    , m_identifier(identifier.trimmed())
    , m_icon(new IconView(glyph, navGlyphSize))
    , m_label(new ElidedLabel(label, 2))
    , m_compact(compact)
{
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    // The children let the mouse through, so hover and clicks reach the button across its whole
    // area.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setFontSpec(14, QFont::Medium);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 12, 6);
    layout->setSpacing(12);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_label, 1, Qt::AlignVCenter);

    m_animation.setDuration(selectionMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { applyValue(value.toReal()); });

    if (!m_identifier.isEmpty())
        setAutomationId(this, m_identifier);
    // These calls need the layout and children from above; the last one gives icon and label their
    // first colors, as no animation has run yet.
    setLabel(label);
    applyForm();
    applyValue(0);
}

void SidebarNavButton::setLabel(const QString& label)
{
    m_labelText = label;
    m_label->setText(label);
    setAccessibleDescription(label);
    // Only a button without an identifier is named by its label; the label is the accessible
    // description in either case.
    if (m_identifier.isEmpty())
        setAccessibleName(label);
    setToolTip(m_compact ? label : QString());
}

void SidebarNavButton::setSelected(bool selected, bool animate)
{
    // Stands before the early return, so the checked state is set even when the selection is
    // unchanged.
    setChecked(selected);
    if (m_selected == selected)
        return;
    m_selected = selected;
    // A running fade has to end first, or its next step would overwrite the value set below.
    // Starting again begins at 0.
    m_animation.stop();
    if (selected && animate) {
        m_animation.start();
        return;
    }
    // Deselecting is always immediate; only selecting can fade.
    applyValue(selected ? 1.0 : 0.0);
}

void SidebarNavButton::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    applyForm();
}

void SidebarNavButton::applyForm()
{
    m_label->setVisible(!m_compact);
    layout()->setContentsMargins(m_compact ? QMargins(10, 10, 10, 10) : QMargins(16, 6, 12, 6));
    setToolTip(m_compact ? m_labelText : QString());
    // The fixed size sets minimum and maximum together, so the wide branch has to release both. It
    // leaves the height open above 44 for a label that needs more.
    if (m_compact)
        setFixedSize(compactSize, compactSize);
    else {
        setMinimumSize(0, wideHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    }
    updateGeometry();
}

// Stores the progress and applies it to the colors. The font weight does not fade: it follows
// m_selected, which therefore has to be set before this runs.
void SidebarNavButton::applyValue(qreal t)
{
    m_t = t;
    const AppColorPalette& colors = AppColors::of(this);
    m_icon->setColor(mixColors(colors.textSecondary, colors.primary, t));
    m_label->setColor(mixColors(colors.textSecondary, colors.textPrimary, t));
    QFont font = m_label->font();
    font.setWeight(m_selected ? QFont::Bold : QFont::Medium);
    m_label->setFont(font);
    update();
}

void SidebarNavButton::changeEvent(QEvent* event)
{
    // Icon and label hold computed colors, so a new palette needs them mixed again at the present
    // progress, even in the middle of a fade.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        applyValue(m_t);
    QAbstractButton::changeEvent(event);
}

// Overridden to do nothing, because the base class would toggle a checkable button on each click.
void SidebarNavButton::nextCheckState()
{
    // Selection follows the window's section, not the click.
}

QSize SidebarNavButton::sizeHint() const
{
    if (m_compact)
        return { compactSize, compactSize };
    // The height is the layout's but at least 44: a layout height of 38 gives 44, one of 52 stays
    // 52.
    return { layout()->sizeHint().width(), std::max(wideHeight, layout()->sizeHint().height()) };
}

QSize SidebarNavButton::minimumSizeHint() const
{
    if (m_compact)
        return { compactSize, compactSize };
    // A width of 0 lets the sidebar make the button narrower than its label.
    return { 0, wideHeight };
}

void SidebarNavButton::paintEvent(QPaintEvent*)
{
    if (m_t <= 0)
        return;
    const AppColorPalette& colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = colors.primarySoft;
    // Scales the color's own alpha, so a translucent fill ends at its own strength and not at full
    // opacity. The outline ends at 0.12 and has 0.06 halfway.
    fill.setAlphaF(static_cast<float>(fill.alphaF() * m_t));
    QColor outline = colors.primary;
    outline.setAlphaF(static_cast<float>(0.12 * m_t));
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    // The inset of half a pixel keeps the one pixel wide outline inside the widget instead of
    // cutting its outer half.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (!m_compact && m_t > 0.02) {
        QColor accent = colors.primary;
        accent.setAlphaF(static_cast<float>(m_t));
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        // The bar is half as high as the button and centered: at a height of 44 it is 22 high and
        // starts at 11.
        const qreal barHeight = height() * 0.5;
        painter.drawRoundedRect(QRectF(4, (height() - barHeight) / 2, 3, barHeight), 1.5, 1.5);
    }
}

} // namespace corvane::ui

#include "moc_sidebar_nav_button.cpp"
