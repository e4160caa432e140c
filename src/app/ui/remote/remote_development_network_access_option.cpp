/*
 * Draws one access mode as a selectable tile and describes it to assistive tools. Mode, selection
 * and tappability are set in the constructor and have no setters, so a new choice is shown by
 * building new tiles. Both the painting and OptionAccessible read these fields, which keeps the
 * picture and the accessible description in step. A mouse click and an accessible press end in the
 * same clicked signal, which runs onTap.
 */
#include "remote_development_network_access_option.h"

#include "remote_development_glyph_tile.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>

namespace corvane::ui {

namespace {

// What assistive tools see of an option: a button only while it takes
// taps, selected while selected.
class OptionAccessible final : public QAccessibleWidget {
public:
    // The role is chosen once here, which holds because a tile's tappability does not change after
    // construction.
    explicit OptionAccessible(RemoteDevelopmentNetworkAccessOption* option)
        : QAccessibleWidget(option, option->isTappable() ? QAccessible::Button : QAccessible::StaticText)
    {
    }

    QAccessible::State state() const override
    {
        // Starts from the widget's general state and adjusts only what is special to a tile. Every
        // tile is reported as selectable, also a locked one, so that its selected mark has a
        // meaning.
        QAccessible::State state = QAccessibleWidget::state();
        const auto* option = static_cast<const RemoteDevelopmentNetworkAccessOption*>(widget());
        state.selectable = true;
        state.selected = option->isSelected();
        if (!option->isTappable())
            state.focusable = false;
        return state;
    }

    // Label and hint come from the tile's Look, so the hint is readable as the description
    // although it is drawn by a child label. Other kinds of text go to the base class.
    QString text(QAccessible::Text kind) const override
    {
        const auto* option = static_cast<const RemoteDevelopmentNetworkAccessOption*>(widget());
        if (kind == QAccessible::Name)
            return option->look().label;
        if (kind == QAccessible::Description)
            return option->look().hint;
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        const auto* option = static_cast<const RemoteDevelopmentNetworkAccessOption*>(widget());
        return option->isTappable() ? QStringList { pressAction() } : QStringList();
    }

    void doAction(const QString& name) override
    {
        auto* option = static_cast<RemoteDevelopmentNetworkAccessOption*>(widget());
        // Tested again, because a client can ask for the action without having read actionNames
        // first.
        if (name == pressAction() && option->isTappable())
            option->click();
    }
};

// Qt calls this with class names of objects that need an accessible interface. The exact name
// match is what makes the static_cast valid; for other classes null tells Qt to look elsewhere.
QAccessibleInterface* optionAccessibleFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String(RemoteDevelopmentNetworkAccessOption::staticMetaObject.className()))
        return new OptionAccessible(static_cast<RemoteDevelopmentNetworkAccessOption*>(object));
    return nullptr;
}

} // namespace

RemoteDevelopmentNetworkAccessOption::Look RemoteDevelopmentNetworkAccessOption::lookOf(
    const l10n::AppLocalizations& texts, Access access)
{
    // There is no default label, so a compiler that checks enum switches can point out a new mode.
    // Cloud leaves the switch for the final return, which also covers a value outside the
    // enumerators.
    switch (access) {
    case Access::localhost:
        return { texts.local_remote_development_network_localhost(),
            texts.local_remote_development_network_localhost_hint(), QStringLiteral("laptop") };
    case Access::allInterfaces:
        return { texts.local_remote_development_network_all_interfaces(),
            texts.local_remote_development_network_all_interfaces_hint(), QStringLiteral("lan") };
    case Access::cloud:
        break;
    }
    return { texts.local_remote_development_network_cloud(), texts.local_remote_development_network_cloud_hint(),
        QStringLiteral("cloud") };
}

// The initialisers depend on the member order: m_look must be filled before m_icon takes its
// glyph, and m_tappable is read from onTap before the body moves it.
RemoteDevelopmentNetworkAccessOption::RemoteDevelopmentNetworkAccessOption(
    const l10n::AppLocalizations& texts, Access access, bool selected, std::function<void()> onTap, QWidget* parent)
    : TileButton(parent)
    , m_access(access)
    , m_selected(selected)
    , m_tappable(static_cast<bool>(onTap))
    , m_look(lookOf(texts, access))
    , m_icon(new RemoteDevelopmentGlyphTile(
          m_look.glyph, selected ? &AppColorPalette::primary : &AppColorPalette::textSecondary, 36, 20))
    , m_radio(new IconView(
          selected ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"), 22))
{
    // The static's initialiser runs once per process, with the first tile built, so later tiles do
    // not install the factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&optionAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    if (access == Access::localhost)
        setAutomationId(this, QStringLiteral("local-remote-dev-network-localhost"));
    setAccessibleName(m_look.label);
    setRadius(12);
    setProperty("selected", selected);
    if (m_tappable) {
        // Called without a test for empty, since m_tappable is true only for a function that holds
        // a target.
        connect(this, &QAbstractButton::clicked, this, [action = std::move(onTap)] { action(); });
    } else {
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
        // Mouse events pass to the widget beneath; with NoFocus above, neither mouse nor keyboard
        // can trigger a locked tile.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    auto* label = new ThemedLabel(m_look.label);
    label->setFontSpec(14, QFont::Bold);
    auto* hint = new ThemedLabel(m_look.hint);
    hint->setFontSpec(12);
    hint->setColorRole(&AppColorPalette::textSecondary);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(label);
    column->addWidget(hint);
    m_radio->setColorRole(selected ? &AppColorPalette::primary : &AppColorPalette::textSecondary);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 14, 10);
    row->setSpacing(12);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addLayout(column, 1);
    row->addWidget(m_radio, 0, Qt::AlignVCenter);
}

// Paints the whole background itself, without calling the base class; the icon, labels and radio
// mark are child widgets and appear on top.
void RemoteDevelopmentNetworkAccessOption::paintEvent(QPaintEvent*)
{
    const AppColorPalette& colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = m_selected ? 1.5 : 1.0;
    QColor fill = colors.surface;
    QColor outline = colors.border;
    if (m_selected) {
        fill = colors.primary;
        fill.setAlphaF(0.06F);
        outline = colors.primary;
        outline.setAlphaF(0.7F);
    }
    painter.setPen(QPen(outline, width));
    painter.setBrush(fill);
    // A pen is centred on its path, so half its width would fall outside the tile and be cut off.
    // Selected, the width of 1.5 gives an inset of 0.75: a 200 by 60 tile gets a path of 198.5 by
    // 58.5.
    const qreal inset = width / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 12, 12);
}

} // namespace corvane::ui

#include "moc_remote_development_network_access_option.cpp"
