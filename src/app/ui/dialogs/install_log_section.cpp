/*
 * Shows log lines below a toggle button, in a panel with a scroll area of limited height. A click
 * only raises toggled(); the list opens or closes when present() is called with the new state.
 * present() updates the button each time there are lines, but builds the list only when it is open
 * and differs from the one built last. m_lines and m_shownLines describe that last built list, so
 * they can lag behind while it is closed.
 */
#include "install_log_section.h"

#include "l10n/app_localizations.h"
#include "ui/kit/bounded_scroll_area.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/icon_font.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::ui {

namespace {

using workspace::DeveloperToolInstallState;

constexpr int lineGap = 8;
// Also taken off the list's height limit twice, for top and bottom: a limit of 200 px would leave
// 200 - 2 * 12 = 176 px for the scroll area.
constexpr int panelPadding = 12;

} // namespace

// The toggle's chevron follows the theme's text colour.
class InstallLogSection::Chevron final : public QObject {
public:
    explicit Chevron(QPushButton* button)
        : QObject(button)
        , m_button(button)
    {
        button->installEventFilter(this);
    }
    void setGlyph(const QString& glyph)
    {
        m_glyph = glyph;
        apply();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The icon is drawn in one fixed colour, so it has to be made again when the palette
        // changes or when a new parent may bring other colours.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
            apply();
        // The event is only observed, so the button still handles it.
        return false;
    }

private:
    // This can run before the first setGlyph(), with an empty glyph, because the toggle gets its
    // parent in the section's constructor.
    void apply() { m_button->setIcon(IconFont::icon(m_glyph, AppColors::of(m_button).textPrimary, 18)); }

    QPushButton* m_button;
    QString m_glyph;
};

InstallLogSection::InstallLogSection(QWidget* parent)
    : QWidget(parent)
    , m_toggle(new QPushButton)
    , m_chevron(new Chevron(m_toggle))
    , m_panel(new RoundedBox(&AppColorPalette::panel, 10))
    , m_scroll(new BoundedScrollArea(listHeightLimit - 2 * panelPadding))
{
    setObjectName(QStringLiteral("local-install-log"));
    m_toggle->setObjectName(QStringLiteral("local-install-log-toggle"));
    setButtonVariant(m_toggle, ButtonVariant::outlined);
    connect(m_toggle, &QPushButton::clicked, this, &InstallLogSection::toggled);

    m_panel->setObjectName(QStringLiteral("local-install-log-list"));
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    panelLayout->addWidget(m_scroll);
    m_panel->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);
    layout->addWidget(m_panel);
    setVisible(false);
}

bool InstallLogSection::isListShown() const
{
    // isHidden() looks at each widget's own state, while isVisible() would also be false whenever
    // a parent is not on screen.
    return !isHidden() && !m_panel->isHidden();
}

void InstallLogSection::present(const l10n::AppLocalizations& texts, const QList<InstallLogLine>& lines, bool expanded)
{
    // Without lines the whole section disappears, but the list built last is kept and is used
    // again if the same lines return.
    setVisible(!lines.isEmpty());
    if (lines.isEmpty())
        return;
    m_toggle->setText(expanded ? texts.local_install_log_hide() : texts.local_install_log_show(lines.size()));
    m_chevron->setGlyph(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    m_panel->setVisible(expanded);
    if (!expanded)
        return;
    // The sizes are compared first so that std::equal does not read past the end of m_lines.
    // Leaving an unchanged list alone keeps its scroll position and any selected text.
    const bool sameLines = lines.size() == m_shownLines
        && std::equal(
            lines.cbegin(), lines.cend(), m_lines.cbegin(), [](const InstallLogLine& a, const InstallLogLine& b) {
                return a.message == b.message && a.state == b.state;
            });
    if (sameLines)
        return;
    // A list that was scrolled to its end follows new lines.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Both values are read before the content is replaced, since that can change the bar's range.
    // A list too short to scroll has value 0 and maximum 0, so it counts as being at its end and
    // follows once it overflows.
    const bool atEnd = bar->value() >= bar->maximum();
    const int kept = bar->value();
    m_lines = lines;
    m_shownLines = static_cast<int>(lines.size());
    m_scroll->replaceContent(buildList(lines));
    // A bar at 300 of 300 moves to the new maximum, say 340, while one at 120 stays at 120.
    // setValue() keeps the position within the bar's range.
    bar->setValue(atEnd ? bar->maximum() : kept);
}

QWidget* InstallLogSection::buildList(const QList<InstallLogLine>& lines) const
{
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(lineGap);
    for (const InstallLogLine& line : lines) {
        QString glyph;
        // A pointer to a palette member instead of a colour, so that the icon gets a role. The
        // cancelled state keeps this default.
        QColor AppColorPalette::*role = &AppColorPalette::textSecondary;
        switch (line.state) {
        case DeveloperToolInstallState::running:
            glyph = QStringLiteral("more_horiz");
            role = &AppColorPalette::primary;
            break;
        case DeveloperToolInstallState::success:
            glyph = QStringLiteral("check_circle");
            role = &AppColorPalette::success;
            break;
        case DeveloperToolInstallState::failure:
            glyph = QStringLiteral("error");
            role = &AppColorPalette::warning;
            break;
        case DeveloperToolInstallState::cancelled:
            glyph = QStringLiteral("cancel");
            break;
        }
        auto* icon = new IconView(glyph, 16);
        // A valid m_failureColor replaces the warning role, for failed lines only. It is a fixed
        // colour and not a role of the palette.
        if (line.state == DeveloperToolInstallState::failure && m_failureColor.isValid())
            icon->setColor(m_failureColor);
        else
            icon->setColorRole(role);
        auto* text = new ThemedLabel(line.message);
        text->setObjectName(QStringLiteral("local-install-log-line"));
        text->setFontSpec(12);
        text->setColorRole(&AppColorPalette::textSecondary);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // Aligned to the top so that the icon stays beside the first line when a message wraps.
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        layout->addLayout(row);
    }
    return list;
}

} // namespace corvane::ui

#include "moc_install_log_section.cpp"
