/*
 * Draws the button that stands for the quick search, in a compact or a wide form made from the
 * same child widgets. Switching forms only hides children and resets fill, margins and size
 * limits, then renews the texts, because the tooltip depends on the form. The hint is kept as a
 * member, so it survives a moment without localizations. Clicks are left to the base class.
 */
#include "shell_search_trigger.h"

#include "sidebar_nav_button.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/localized.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QSysInfo>

namespace corvane::ui {

ShellSearchTrigger::ShellSearchTrigger(bool compact, QWidget* parent)
    : TileButton(parent)
    , m_compact(compact)
    , m_icon(new IconView(QStringLiteral("search"), 20))
    , m_hintLabel(new ElidedLabel)
    , m_keyCap(new RoundedBox(&AppColorPalette::surfaceMuted, 6))
    , m_keyCapLabel(new ThemedLabel(shortcutLabel()))
{
    setAutomationId(this, QStringLiteral("sidebar-search"));
    m_icon->setColorRole(&AppColorPalette::textSecondary);
    m_hintLabel->setFontSpec(14);
    m_hintLabel->setColorRole(&AppColorPalette::textSecondary);
    m_keyCap->setOutline(&AppColorPalette::border);
    m_keyCapLabel->setFontSpec(11, QFont::DemiBold);
    m_keyCapLabel->setColorRole(&AppColorPalette::textSecondary);
    auto* capLayout = new QHBoxLayout(m_keyCap);
    capLayout->setContentsMargins(6, 2, 6, 2);
    capLayout->addWidget(m_keyCapLabel);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_hintLabel, 1, Qt::AlignVCenter);
    layout->addWidget(m_keyCap, 0, Qt::AlignVCenter);
    // Runs after the layouts are filled, since adding a widget to them is what makes it a
    // descendant. The search is recursive and reaches the label inside the key cap too; a press on
    // any of them then lands on the button.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyForm();
}

QString ShellSearchTrigger::shortcutLabel(bool macOS)
{
    return macOS ? QStringLiteral("⌘K") : QStringLiteral("Ctrl+K");
}

QString ShellSearchTrigger::shortcutLabel()
{
    // Decided at run time by the kernel name; the overload with a flag gives either label on any
    // system.
    return shortcutLabel(QSysInfo::kernelType() == QLatin1String("darwin"));
}

QString ShellSearchTrigger::keyCapText() const
{
    return m_keyCapLabel->text();
}

void ShellSearchTrigger::setCompact(bool compact)
{
    // The constructor does not come through here: its value is already stored, so this test would
    // skip the first layout.
    if (m_compact == compact)
        return;
    m_compact = compact;
    applyForm();
}

// Sets up the form in m_compact. What one form sets and the other must not have is set again in
// both branches, as the button can switch back and forth.
void ShellSearchTrigger::applyForm()
{
    m_hintLabel->setVisible(!m_compact);
    m_keyCap->setVisible(!m_compact);
    if (m_compact) {
        setFill(nullptr);
        setOutline(nullptr);
        layout()->setContentsMargins(10, 10, 10, 10);
        setFixedSize(SidebarNavButton::compactSize, SidebarNavButton::compactSize);
    } else {
        setRadius(10);
        setFill(&AppColorPalette::surface);
        setOutline(&AppColorPalette::border);
        layout()->setContentsMargins(12, 8, 10, 8);
        // Undoes the fixed size of the compact form: the width is free again from 0 upwards, while
        // minimum and maximum keep the height at 40.
        setMinimumSize(0, 40);
        setMaximumSize(QWIDGETSIZE_MAX, 40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    retranslate();
}

void ShellSearchTrigger::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        retranslate();
    TileButton::changeEvent(event);
}

void ShellSearchTrigger::retranslate()
{
    // Without localizations the last hint is used again, empty at first.
    if (const l10n::AppLocalizations* texts = findLocalizations(this))
        m_hint = texts->corvane_sidebar_search_hint();
    m_hintLabel->setText(m_hint);
    setAccessibleDescription(m_hint);
    // The compact tile shows neither hint nor key cap, so the tooltip carries both: a hint
    // "Search" gives "Search (Ctrl+K)". The wide form shows them and clears the tooltip.
    setToolTip(m_compact ? m_hint + QStringLiteral(" (") + shortcutLabel() + QLatin1Char(')') : QString());
}

} // namespace corvane::ui

#include "moc_shell_search_trigger.cpp"
