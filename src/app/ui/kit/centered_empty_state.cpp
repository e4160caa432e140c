/*
 * Builds a centred column of icon tile, heading, body text and button, all in the constructor. The
 * tile, icon and body text take their colours as palette roles, and a click on the button runs the
 * caller's callback.
 */
#include "centered_empty_state.h"

#include "button_variant.h"
#include "icon_font.h"
#include "icon_view.h"
#include "rounded_box.h"
#include "themed_label.h"
#include "ui/theme/app_colors.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int tileSize = 64;

} // namespace

CenteredEmptyState::CenteredEmptyState(const QString& glyph, const QString& body, const QString& title,
    const QString& buttonLabel, std::function<void()> buttonAction, QWidget* parent)
    : QWidget(parent)
    , m_button(new QPushButton(buttonLabel))
{
    setObjectName(QStringLiteral("local-centered-empty-state"));
    setMaximumWidth(420);
    // Half the side as corner radius turns the square into a circle: 64 / 2.0 = 32.
    auto* tile = new RoundedBox(&AppColorPalette::primarySoft, tileSize / 2.0);
    tile->setFixedSize(tileSize, tileSize);
    auto* icon = new IconView(glyph, 30);
    icon->setColorRole(&AppColorPalette::primary);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(icon, 0, Qt::AlignCenter);

    auto* heading = new ThemedLabel(title);
    heading->setFontSpec(22, QFont::Bold);
    heading->setAlignment(Qt::AlignHCenter);
    heading->setWordWrap(true);
    auto* text = new ThemedLabel(body);
    text->setColorRole(&AppColorPalette::textSecondary);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);

    setButtonVariant(m_button, ButtonVariant::filled);
    m_button->setIcon(IconFont::icon(QStringLiteral("add"), Qt::white, 18));
    // The connection owns the callback and ends with this widget; an empty callback makes the
    // click do nothing.
    connect(m_button, &QPushButton::clicked, this, [action = std::move(buttonAction)] {
        if (action)
            action();
    });

    // The tile, labels and button are created without a parent; adding them to this layout makes
    // them children of this widget, which then deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(tile, 0, Qt::AlignHCenter);
    layout->addWidget(heading);
    layout->addWidget(text);
    // Comes on top of the regular 12 px, so the button sits 16 px below the text.
    layout->addSpacing(4);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
}

} // namespace corvane::ui

#include "moc_centered_empty_state.cpp"
