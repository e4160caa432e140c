/*
 * Lays out a logo mark beside two lines of text, with an optional name below, all scaled from one
 * size except the name's font and a few fixed gaps. The constructor builds the labels, freezes the
 * widget at its content's size and then applies the colours. Colours are applied again when the
 * parent or the palette changes, while fonts and dimensions stay as constructed.
 */
#include "corvane_brand_lockup.h"

#include "corvane_logo_mark.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Makes one line of the wordmark with its font and a tight fixed height. The label has no parent
// yet; it gets one when its layout is installed on the lockup.
QLabel* wordmarkLine(const QString& text, qreal pixelSize, QFont::Weight weight, qreal letterSpacing)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    // QFont needs a pixel size above zero, so a very small lockup still gets 1 px. At size 72 the
    // lines ask for 18.72 and 28.8 px and get 19 and 29.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    label->setFont(font);
    label->setWordWrap(false);
    label->setContentsMargins(0, 0, 0, 0);
    // Takes the larger of 1.05 times the requested size and 92 % of the font's own height, rounded
    // up so that no fraction is lost. The font must already be set, since fontMetrics() reads it
    // from the label.
    label->setFixedHeight(qCeil(std::max<qreal>(pixelSize * 1.05, label->fontMetrics().height() * 0.92)));
    return label;
}

} // namespace

// The line sizes are computed from m_size inside the initialiser list, so m_size has to stay
// declared before the two labels in the class.
CorvaneBrandLockup::CorvaneBrandLockup(int size, bool showAppName, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_firstLine(wordmarkLine(QStringLiteral("Cor"), firstLineSize(), QFont::DemiBold, -0.2))
    , m_secondLine(wordmarkLine(QStringLiteral("vane"), secondLineSize(), QFont::ExtraBold, -0.45))
{
    setObjectName(QStringLiteral("corvane-brand-lockup"));
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    words->setContentsMargins(0, 0, 0, 0);
    // Equal stretches above and below keep the two lines together, centred vertically against the
    // mark.
    words->addStretch(1);
    words->addWidget(m_firstLine, 0, Qt::AlignLeft);
    words->addWidget(m_secondLine, 0, Qt::AlignLeft);
    words->addStretch(1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The gap grows with the mark: 10 px at the default size of 52.
    row->setSpacing(qRound(0.2 * size));
    row->addWidget(new CorvaneLogoMark(size));
    row->addLayout(words);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(row);
    column->setAlignment(row, Qt::AlignHCenter);
    // Without the name m_appName stays null, which applyColors and callers of appNameLabel() have
    // to allow for.
    if (showAppName) {
        m_appName = new QLabel(QStringLiteral("Corvane App"));
        m_appName->setObjectName(QStringLiteral("corvane-brand-app-name"));
        QFont font = m_appName->font();
        font.setPixelSize(12);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        m_appName->setFont(font);
        m_appName->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_appName, 0, Qt::AlignHCenter);
    }
    // As large as its content, whatever the layout around it offers.
    setFixedSize(sizeHint());
    applyColors();
}

void CorvaneBrandLockup::changeEvent(QEvent* event)
{
    // The theme is known once the lockup sits in the root view, and changes
    // with the appearance.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void CorvaneBrandLockup::applyColors()
{
    const AppColorPalette& colors = AppColors::of(this);
    // The style sheets go on the labels and not on the lockup, whose own palette changes are what
    // trigger this method.
    m_firstLine->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(colors.textSecondary)));
    m_secondLine->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(colors.textPrimary)));
    if (m_appName)
        m_appName->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(colors.caption)));
}

} // namespace corvane::ui

#include "moc_corvane_brand_lockup.cpp"
