/*
 * Builds a project card once in its constructor and afterwards changes only its look. Enter and
 * leave events run one animation whose progress, from 0 to 1, drives both the drop shadow and the
 * border colour, so the two move in step. Texts and icons are applied apart from the layout,
 * because translations and colours are looked up from the card's place in the widget tree and can
 * change later; changeEvent then applies them again.
 */
#include "local_project_overview_card.h"

#include "l10n/app_localizations.h"
#include "ui/kit/asset_images.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_font.h"
#include "ui/kit/localized.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/color_mix.h"
#include "ui/widgets/project_icons.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int overviewIconSize = 46;
constexpr qreal cardRadius = 12;

// Linear and not clamped: between(12, 22, 0.5) is 17, and a t outside 0 to 1 would run past the
// ends.
qreal between(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

LocalProjectOverviewCard::LocalProjectOverviewCard(const workspace::WorkspaceProject& project,
    const std::optional<QString>& iconUrl, const workspace::ProjectLaunchToolOption& defaultTool,
    std::function<void()> onOpen, std::function<void()> onDetails, QWidget* parent)
    : QWidget(parent)
    , m_slug(project.slug())
    , m_launcherAsset(defaultTool.iconAsset())
    , m_details(new QPushButton)
    , m_open(new QPushButton)
    , m_shadow(new QGraphicsDropShadowEffect(this))
{
    setObjectName(QStringLiteral("local-project-card"));
    setAttribute(Qt::WA_Hover);
    setAccessibleName(project.name());

    auto* name = new ElidedLabel(project.name());
    name->setFontSpec(22, QFont::ExtraBold);
    auto* description = new ElidedLabel(project.description().trimmed());
    description->setFontSpec(13, QFont::DemiBold);
    description->setColorRole(&AppColorPalette::textSecondary);
    // Without a description its line stays empty, so the name sits where
    // the neighbouring cards have theirs.
    QSizePolicy keepsItsLine = description->sizePolicy();
    keepsItsLine.setRetainSizeWhenHidden(true);
    description->setSizePolicy(keepsItsLine);
    // A description of blanks only counts as none, because it is trimmed before the test.
    description->setVisible(!project.description().trimmed().isEmpty());
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(name);
    texts->addWidget(description);
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(buildProjectIconTile(project, iconUrl, overviewIconSize), 0, Qt::AlignVCenter);
    top->addLayout(texts, 1);

    setButtonVariant(m_details, ButtonVariant::outlined);
    setButtonVariant(m_open, ButtonVariant::filled);
    m_details->setIconSize(QSize(18, 18));
    m_open->setIconSize(QSize(18, 18));
    // The function lives as long as the connection. An empty one leaves the button enabled but
    // without effect.
    connect(m_details, &QPushButton::clicked, this, [action = std::move(onDetails)] {
        if (action)
            action();
    });
    connect(m_open, &QPushButton::clicked, this, [action = std::move(onOpen)] {
        if (action)
            action();
    });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_details, 1);
    buttons->addWidget(m_open, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addStretch(1);
    // The buttons were created without a parent; adding their row to the card's layout makes the
    // card their parent and so their owner.
    layout->addLayout(buttons);

    // The card owns the effect from here on. Installing another effect on the card would delete
    // this one and leave m_shadow dangling.
    setGraphicsEffect(m_shadow);
    m_animation.setDuration(hoverMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { applyHover(value.toReal()); });
    // The animation reports values only after a first hover, so the resting shadow has to be set
    // once by hand.
    applyHover(0);
    applyOpenIcon();
    applyTexts();
}

// Enter and leave events both end here. A repeated state returns early, so a running animation is
// not restarted.
void LocalProjectOverviewCard::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_animation.stop();
    // Starting from the current progress avoids a jump: a mouse that leaves at 0.4 runs the card
    // from 0.4 back to 0, not from 1.
    m_animation.setStartValue(m_hoverProgress);
    m_animation.setEndValue(hovered ? 1.0 : 0.0);
    m_animation.start();
}

void LocalProjectOverviewCard::applyHover(qreal progress)
{
    // Stored before the repaint is requested, because paintEvent mixes the border colour from it.
    // At 0.5 the shadow is 7.5 px down with blur 17 and 6 % black.
    m_hoverProgress = progress;
    // 5 px down, blur 12, black at 4 % at rest; 10, 22 and 8 % hovered.
    m_shadow->setOffset(0, between(5, 10, progress));
    m_shadow->setBlurRadius(between(12, 22, progress));
    m_shadow->setColor(QColor::fromRgbF(0, 0, 0, static_cast<float>(between(0.04, 0.08, progress))));
    update();
}

void LocalProjectOverviewCard::applyTexts()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    // Without translations the buttons get neither text nor automation id; a later change of
    // parent tries again.
    if (!texts)
        return;
    m_details->setText(texts->corvane_sidebar_section_more());
    m_open->setText(texts->local_action_open());
    setAutomationId(m_details, QStringLiteral("local-project-") + m_slug + QStringLiteral("-details"));
    setAutomationId(m_open, QStringLiteral("local-project-") + m_slug + QStringLiteral("-open"));
}

void LocalProjectOverviewCard::applyOpenIcon()
{
    const AppColorPalette& colors = AppColors::of(this);
    m_details->setIcon(IconFont::icon(QStringLiteral("more_horiz"), colors.textPrimary, 18));
    // An empty asset path skips the load and, like a failed load, gives a null image, which
    // selects the play glyph.
    const QImage asset = m_launcherAsset.isEmpty() ? QImage() : AssetImages::load(m_launcherAsset);
    m_openFallbackIcon = asset.isNull();
    m_open->setIcon(m_openFallbackIcon ? IconFont::icon(QStringLiteral("play_arrow"), Qt::white, 18)
                                       : QIcon(QPixmap::fromImage(asset)));
}

void LocalProjectOverviewCard::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void LocalProjectOverviewCard::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void LocalProjectOverviewCard::changeEvent(QEvent* event)
{
    // A new parent can bring other translations and other colours, so it refreshes both. A
    // language change needs only the texts, a palette change only the icons.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        applyTexts();
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        applyOpenIcon();
    QWidget::changeEvent(event);
}

void LocalProjectOverviewCard::paintEvent(QPaintEvent*)
{
    const AppColorPalette& colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(mixColors(colors.border, colors.borderStrong, m_hoverProgress), 1));
    painter.setBrush(colors.panel);
    // The half-pixel inset keeps the 1 px line inside the widget: a card 200 px wide is outlined
    // from 0.5 to 199.5. Without it, half of the line would be clipped at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
}

} // namespace corvane::ui

#include "moc_local_project_overview_card.cpp"
