/*
 * Turns a tool's status into the bar at the foot of its card. The constructor reduces the status
 * to a state with stateOf, picks glyph, label, colours and clickability for it, and hands them to
 * one ActionBarSurface. A click passes on the tool as it was when the bar was built, so a changed
 * status needs a new bar. Label, glyph and clickability are read back from the surface.
 */
#include "setup_tool_action_bar.h"

#include "action_bar_surface.h"
#include "ui/theme/color_mix.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "ui/kit/automation_id.h"
#include "ui/main_window_roles/main_window_appearance.h"
#include "workspace/tools/platform_support.h"

#include <QHBoxLayout>

namespace corvane::ui {

namespace {

using workspace::DeveloperToolStatus;

QString installIdOf(const DeveloperToolStatus& tool)
{
    return QStringLiteral("local-dev-setup-tool-") + tool.executable() + QStringLiteral("-install");
}

} // namespace

SetupToolActionBar::State SetupToolActionBar::stateOf(const DeveloperToolStatus& tool)
{
    // The order of the tests decides: an installed tool that needs attention and also has an
    // update gives update, not attention.
    if (tool.hasUpdateAvailable())
        return State::update;
    if (tool.installed() && tool.needsAttention())
        return State::attention;
    if (tool.installed())
        return State::installed;
    // Reached only when the tool is not installed, so a missing tool that needs attention shows as
    // install or locked.
    return tool.installEnabled() ? State::install : State::locked;
}

SetupToolActionBar::SetupToolActionBar(
    const l10n::AppLocalizations& texts, DeveloperToolStatus tool, Action onInstall, QWidget* parent)
    : QWidget(parent)
    , m_state(stateOf(tool))
{
    using Palette = AppColorPalette;
    const QString installLabel = l10n::LocalClientMessages::localizedToolInstallLabel(texts, tool);
    // The start case is recognised by comparing localized texts, so the play glyph goes with
    // whatever label the tool really gets.
    const bool startLabel = installLabel == texts.local_action_start();
    const auto warningInk = [](const Palette& colors) { return colors.warning; };
    const auto warningFill = [](const Palette& colors) { return withAlpha(colors.warning, 0.14); };

    QString glyph;
    QString label;
    ActionBarSurface::Colors ink;
    ActionBarSurface::Colors fill;
    bool clickable = true;
    switch (m_state) {
    case State::update:
        glyph = QStringLiteral("system_update");
        label = texts.local_action_update();
        ink = [](const Palette& colors) { return colors.primary; };
        fill = [](const Palette& colors) { return colors.primarySoft; };
        break;
    case State::attention:
        glyph = startLabel ? QStringLiteral("play_arrow") : QStringLiteral("link");
        label = installLabel;
        ink = warningInk;
        fill = warningFill;
        // Without install enabled the bar keeps its label but gets neither the automation id nor
        // the click connection below.
        clickable = tool.installEnabled();
        break;
    case State::installed:
        glyph = QStringLiteral("check_circle");
        label = texts.local_tool_status_installed();
        ink = [](const Palette&) { return QColor(0x5A, 0xCB, 0xA8); };
        fill = [](const Palette& colors) {
            return isDarkMode() ? withAlpha(colors.success, 0.12) : QColor(0xE8, 0xF7, 0xF1);
        };
        clickable = false;
        break;
    case State::install:
        glyph = startLabel                                   ? QStringLiteral("play_arrow")
            : workspace::PlatformSupport::downloadPage(tool) ? QStringLiteral("open_in_new")
                                                             : QStringLiteral("download");
        label = installLabel;
        ink = [](const Palette& colors) { return colors.textPrimary; };
        fill = [](const Palette& colors) { return colors.primarySoft; };
        break;
    case State::locked:
        // This state stays clickable although install is not enabled: ToolActions::installTool,
        // for one, answers such a tool with a notice instead of a job.
        glyph = QStringLiteral("lock");
        label = l10n::LocalClientMessages::localizedToolVersionLabel(texts, tool);
        ink = warningInk;
        fill = warningFill;
        break;
    }

    m_surface = new ActionBarSurface(glyph, label, ink, fill, clickable);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_state == State::installed) {
        setAutomationId(m_surface,
            QStringLiteral("local-dev-setup-tool-") + tool.executable() + QStringLiteral("-status-installed"));
        // Maximum keeps the pill from growing beyond its size hint; the stretch added before it
        // takes the rest of the width.
        m_surface->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        layout->addStretch(1);
        layout->addWidget(m_surface);
    } else {
        if (clickable) {
            setAutomationId(m_surface, installIdOf(tool));
            // The lambda owns copies of tool and callback, and with this as context Qt drops the
            // connection when the bar is destroyed.
            connect(m_surface, &ActionBarSurface::clicked, this, [tool, onInstall = std::move(onInstall)] {
                if (onInstall)
                    onInstall(tool);
            });
        }
        layout->addWidget(m_surface);
    }
    // As high as the surface needs for its label at the bar's width (its
    // height for that width).
}

bool SetupToolActionBar::isClickable() const
{
    return m_surface->isClickable();
}

QString SetupToolActionBar::label() const
{
    return m_surface->text();
}

QString SetupToolActionBar::glyph() const
{
    return m_surface->glyph();
}

QAbstractButton* SetupToolActionBar::button() const
{
    return buttonSurface();
}

ActionBarSurface* SetupToolActionBar::buttonSurface() const
{
    // Null for a surface that is not clickable, so callers must test the result.
    return m_surface->isClickable() ? m_surface : nullptr;
}

} // namespace corvane::ui

#include "moc_setup_tool_action_bar.cpp"
