/*
 * Lays out the development-setup section from its own copy of a snapshot and the services of the
 * window. The constructor makes only an empty layout; changeEvent calls rebuild, which discards
 * the whole content, resolves the stored filter to a project, and creates the header, the hint and
 * one section for each category that has tools. Clicks go out to the window context, the tools or
 * the section selection, and the results become visible with a later build. A newer snapshot needs
 * a new tab.
 */
#include "dev_setup_tab.h"

#include "dev_setup_categories.h"
#include "dev_setup_project_filter_button.h"
#include "tool_button_fills.h"
#include "tool_category_section.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icon_font.h"
#include "ui/kit/localized.h"
#include "ui/kit/panel_surface.h"
#include "ui/kit/themed_label.h"
#include "ui/main_window_roles/main_window_context.h"
#include "ui/main_window_roles/main_window_roles.h"
#include "ui/main_window_roles/main_window_tools.h"
#include "ui/main_window_roles/section_selection.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "ui/theme/app_colors.h"
#include "ui/widgets/project_icons.h"
#include "workspace/queue/tool_install_queue_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

using workspace::DeveloperToolStatus;

// The window and the tools are kept as references and must outlive the tab; the snapshot is its
// own.
DevSetupTab::DevSetupTab(
    MainWindowContext& window, MainWindowTools& tools, workspace::DeveloperWorkspaceSnapshot snapshot, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_tools(tools)
    , m_snapshot(std::move(snapshot))
{
    setObjectName(QStringLiteral("local-dev-setup-tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QWidget* DevSetupTab::build(const MainWindowRoles& window, const workspace::DeveloperWorkspaceSnapshot& snapshot)
{
    return new PanelSurface(new DevSetupTab(window.context, window.tools, snapshot));
}

// A parent change starts a build only until one has succeeded: rebuild leaves m_built false when
// it finds no texts, so the next parent change tries again. The re-check icon is made with a fixed
// colour and has to be made again for a new palette, while the labels here name a colour role
// instead.
void DevSetupTab::changeEvent(QEvent* event)
{
    // Built once the texts are there (the pane announces them); again when
    // the language changes.
    if (event->type() == QEvent::LanguageChange || (event->type() == QEvent::ParentChange && !m_built))
        rebuild();
    else if (event->type() == QEvent::PaletteChange && m_recheck)
        m_recheck->setIcon(IconFont::icon(QStringLiteral("refresh"), AppColors::of(this).textPrimary, 18));
    QWidget::changeEvent(event);
}

void DevSetupTab::rebuild()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    // Leaving before anything is cleared keeps the content of an earlier build.
    if (!texts)
        return;
    m_built = true;
    clearLayout(layout());
    m_sections.clear();
    // The filter button and the hint are not created in every build, so without this reset their
    // pointers would still refer to widgets of the previous one. m_lastChecked and m_recheck are
    // assigned anew each time.
    m_filter = nullptr;
    m_hint = nullptr;
    auto* column = static_cast<QVBoxLayout*>(layout());

    // The lambdas below capture these pointers instead of the tab, so what they start does not
    // depend on the tab still being there.
    MainWindowContext* window = &m_window;
    MainWindowTools* tools = &m_tools;
    const std::optional<workspace::WorkspaceProject> project
        = DevSetupCategories::selectedProject(m_snapshot, m_window.sections().projectFilter());

    // The header row.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    m_lastChecked = new ThemedLabel;
    m_lastChecked->setObjectName(QStringLiteral("local-dev-setup-last-checked"));
    m_lastChecked->setFontSpec(12);
    m_lastChecked->setColorRole(&AppColorPalette::textSecondary);
    if (const std::optional<QDateTime> savedAt = m_tools.toolStatusSavedAt())
        m_lastChecked->setText(texts->local_tool_check_last_checked(DevSetupCategories::lastCheckedTime(*savedAt)));
    // The label takes the spare width and keeps the buttons at the far end, even when no time was
    // stored and it is empty.
    header->addWidget(m_lastChecked, 1);
    if (!m_snapshot.projects().isEmpty()) {
        const session::AuthSessionService& session = m_window.session();
        DevSetupProjectFilterDialog::IconUrls iconUrls;
        // The URLs are worked out here for every project, as the button and its dialog only look
        // them up by id.
        for (const workspace::WorkspaceProject& each : m_snapshot.projects())
            iconUrls.insert(each.id(), projectIconUrlForProject(session, each.id(), session.projects()));
        // The choice outlives a rebuild of this view; it needs the window.
        QPointer<SectionSelection> sections(&m_window.sections());
        m_filter = new DevSetupProjectFilterButton(
            *texts, m_snapshot.projects(), iconUrls, project, [sections](std::optional<QString> projectId) {
                if (sections)
                    sections->setProjectFilter(std::move(projectId));
            });
        header->addWidget(m_filter);
    }
    m_recheck = new QPushButton(texts->local_tool_check_refresh_action());
    setAutomationId(m_recheck, QStringLiteral("local-dev-setup-recheck"));
    setButtonVariant(m_recheck, ButtonVariant::outlined);
    m_recheck->setIcon(IconFont::icon(QStringLiteral("refresh"), AppColors::of(this).textPrimary, 18));
    // Read once per build: the button stays disabled while a check is already required and does
    // not follow the flag by itself.
    m_recheck->setEnabled(!m_window.workspace().toolCheckRequired());
    connect(m_recheck, &QPushButton::clicked, this, [window] { window->workspace().requestToolCheck(); });
    header->addWidget(m_recheck);
    column->addLayout(header);

    // This tests the project that was found, not the stored filter. An id the snapshot does not
    // know gives no hint, an unhighlighted filter button and the full lists.
    if (project) {
        column->addSpacing(14);
        m_hint = new ThemedLabel(texts->local_dev_setup_project_filter_hint(project->name()));
        m_hint->setObjectName(QStringLiteral("local-dev-setup-project-filter-hint"));
        m_hint->setColorRole(&AppColorPalette::textSecondary);
        m_hint->setWordWrap(true);
        column->addWidget(m_hint);
    }

    // Installing and opening the settings run detached, so a click does not wait for them; taskFor
    // below returns its answer directly.
    const auto onInstall = [tools](const DeveloperToolStatus& tool) { core::spawnDetached(tools->installTool(tool)); };
    const auto onSettings
        = [tools](const DeveloperToolStatus& tool) { core::spawnDetached(tools->showToolSettings(tool)); };
    const auto taskFor = [tools](const DeveloperToolStatus& tool) { return tools->installTaskFor(tool); };
    for (const DevSetupCategory& category : DevSetupCategories::build(m_snapshot.tools(), project)) {
        // Skipped before the spacing is added; two empty categories in a row would otherwise leave
        // 48 px of blank space.
        if (category.tools.isEmpty())
            continue;
        column->addSpacing(24);
        // The heading's getter is called on the texts of this build, which is how the headings
        // follow the language.
        auto* section = new ToolCategorySection(*texts, (texts->*category.heading)(), category.tools, onInstall,
            onSettings, category.automationId, taskFor);
        column->addWidget(section);
        // Collected in display order; the hand-over after the loop needs the complete list.
        m_sections.append(section);
    }
    // The buttons whose colour changed fade over from the build before.
    ToolButtonFills::of(m_window.sections()).handOver(m_sections);
}

} // namespace corvane::ui

#include "moc_dev_setup_tab.cpp"
