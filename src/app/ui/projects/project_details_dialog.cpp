/*
 * Builds a modal dialog for one project from fixed content and a set of callbacks. The constructor
 * lays out the header and an empty scroll area; the body needs translated texts, so changeEvent
 * has it built when the dialog's parent changes, and anew on a language change. The buttons'
 * callbacks pass through closeThen, which closes the dialog before it acts and keeps an empty
 * callback empty. fitBody sets the surface width and the body height from the dialog's own size,
 * after a rebuild and after a resize.
 */
#include "project_details_dialog.h"

#include "project_action_button.h"
#include "project_action_group.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"
#include "ui/tools/tool_icons.h"
#include "ui/widgets/project_icons.h"
#include "workspace/service/native_platform_shell.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::ui {

namespace {

constexpr int dialogWidthLimit = 640;
constexpr int dialogHeightLimit = 720;
constexpr int groupGap = 18;

ProjectActionButton* detailsActionButton(const QString& label, const QString& glyph,
    const std::optional<QString>& asset, const QString& automationId, std::function<void()> action)
{
    return new ProjectActionButton(label, glyph, asset, automationId, std::move(action));
}

QString asset(const char* name)
{
    return QStringLiteral("assets/tech-icons/") + QString::fromLatin1(name);
}

} // namespace

// Content and actions are moved into the dialog before the wait, so nothing here refers back to
// the caller's copies. The context is used only to find the route stack.
QCoro::Task<> showLocalProjectDetailsDialog(
    QWidget* context, ProjectDetailsContent content, ProjectDetailsActions actions)
{
    auto* dialog = new ProjectDetailsDialog(std::move(content), std::move(actions));
    co_await dialog->open(RouteStack::of(context));
}

ProjectDetailsDialog::ProjectDetailsDialog(
    ProjectDetailsContent content, ProjectDetailsActions actions, QWidget* parent)
    : ModalDialog(parent)
    , m_content(std::move(content))
    , m_actions(std::move(actions))
    , m_close(new IconButton(QStringLiteral("close")))
    , m_header(new QWidget)
    , m_body(new QScrollArea)
{
    setObjectName(QStringLiteral("local-project-details-dialog"));
    setSurfaceWidth(320, dialogWidthLimit);
    // The object name in the selector keeps the radius off other frames inside the surface.
    surface()->setStyleSheet(QStringLiteral("QFrame#corvane-dialog-surface { border-radius: 22px; }"));
    setAutomationId(m_close, QStringLiteral("local-project-details-close"));
    connect(m_close, &IconButton::clicked, this, &ModalDialog::dismissWithoutResult);

    const workspace::WorkspaceProject& project = m_content.project;
    auto* name = new ElidedLabel(project.name());
    name->setFontSpec(22, QFont::ExtraBold);
    auto* slug = new ElidedLabel(project.slug());
    slug->setFontSpec(13, QFont::DemiBold);
    slug->setColorRole(&AppColorPalette::textSecondary);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(name);
    names->addWidget(slug);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(14);
    header->addWidget(buildProjectIconTile(project, m_content.iconUrl, 46), 0, Qt::AlignVCenter);
    header->addLayout(names, 1);
    header->addWidget(m_close, 0, Qt::AlignTop);

    m_body->setObjectName(QStringLiteral("local-project-details-body"));
    // The body takes the viewport's width, so with the horizontal bar off long texts wrap, and
    // only the height can scroll.
    m_body->setWidgetResizable(true);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    contentLayout()->setSpacing(18);
    contentLayout()->addWidget(m_header);
    contentLayout()->addWidget(m_body);
}

// Wraps an action so that it runs after the dialog has closed. An empty action must give an empty
// function, not a wrapper around nothing: the button could not tell the two apart and would look
// usable.
std::function<void()> ProjectDetailsDialog::closeThen(std::function<void()> action)
{
    if (!action)
        return {};
    // The guarded pointer covers a click that arrives after the dialog is gone, and isFinished one
    // that arrives after it has closed but still exists; either way the action does not run a
    // second time.
    QPointer<ProjectDetailsDialog> self(this);
    return [self, action = std::move(action)] {
        if (!self || self->isFinished())
            return;
        self->dismissWithoutResult();
        action();
    };
}

// Read from the widgets of the current body, so the list is empty until rebuildBody has run once
// with texts at hand.
QStringList ProjectDetailsDialog::groupTitles() const
{
    QStringList titles;
    if (QWidget* body = m_body->widget()) {
        for (const ProjectActionGroup* group : body->findChildren<ProjectActionGroup*>())
            titles.append(group->title());
    }
    return titles;
}

// Replaces the whole body instead of retranslating it, so no label or button has to be kept as a
// member. Without localizations it returns early and leaves the old body, or none, in place; a
// later parent or language change tries again.
void ProjectDetailsDialog::rebuildBody()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    m_close->setToolTip(texts->corvane_action_close());
    m_close->setAccessibleName(texts->corvane_action_close());
    const workspace::WorkspaceProject& project = m_content.project;

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(groupGap);

    const QString description = project.description().trimmed();
    if (!description.isEmpty()) {
        auto* text = new ThemedLabel(description);
        text->setWordWrap(true);
        text->setColorRole(&AppColorPalette::textSecondary);
        layout->addWidget(text);
    }

    auto* pathLabel = new ThemedLabel(texts->local_project_path_label());
    pathLabel->setFontSpec(12, QFont::Bold);
    pathLabel->setColorRole(&AppColorPalette::textSecondary);
    auto* path = new ThemedLabel(project.localPath());
    path->setObjectName(QStringLiteral("local-project-details-path"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    path->setFont(mono);
    path->setWordWrap(true);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* pathBox = new QVBoxLayout;
    pathBox->setSpacing(4);
    pathBox->addWidget(pathLabel);
    pathBox->addWidget(path);
    layout->addLayout(pathBox);

    // Actions.
    QList<QWidget*> actions {
        detailsActionButton(texts->local_action_clone_project(), QStringLiteral("download"), asset("git.png"),
            QStringLiteral("local-action-clone-project"), closeThen(m_actions.clone)),
        detailsActionButton(l10n::LocalClientMessages::openInFileManagerLabel(*texts), QStringLiteral("folder_open"),
            fileManagerAssetPath(), QStringLiteral("local-action-open-in-finder"),
            closeThen(m_actions.openInFileManager)),
        detailsActionButton(l10n::LocalClientMessages::openInTerminalLabel(*texts), QStringLiteral("terminal"),
            asset("terminal.png"), QStringLiteral("local-action-open-in-terminal"),
            closeThen(m_actions.openInTerminal)),
        detailsActionButton(workspace::NativePlatformShell::copyPathLabel(*texts), QStringLiteral("content_copy"),
            asset("path.png"), QStringLiteral("local-action-copy-path"), closeThen(m_actions.copyPath)),
    };
    if (m_actions.openInCorvane)
        actions.append(detailsActionButton(texts->local_action_open_in_corvane(), QStringLiteral("open_in_new"),
            std::nullopt, QStringLiteral("local-action-open-in-corvane"), closeThen(m_actions.openInCorvane)));
    layout->addWidget(new ProjectActionGroup(texts->local_section_actions(), actions));

    // The launchers.
    if (!m_content.launchers.isEmpty()) {
        QList<QWidget*> launchers;
        for (const ProjectToolState& tool : m_content.launchers) {
            std::function<void()> open;
            // The callback and the tool are captured by value, since the button is clicked long
            // after this loop and its references have ended. Without openWith, open stays empty
            // and so does the wrapped action.
            if (m_actions.openWith)
                open = [openWith = m_actions.openWith, tool] { openWith(tool); };
            launchers.append(detailsActionButton(tool.name, tool.icon, tool.assetPath,
                QStringLiteral("local-project-tool-") + tool.launchId, closeThen(std::move(open))));
        }
        layout->addWidget(new ProjectActionGroup(openWithHeading, launchers));
    }

    // The repositories on disk; links only with a group path.
    if (!project.repositories().isEmpty()) {
        QList<QWidget*> repositories;
        // One condition for all repositories: a group path of only spaces counts as none, and a
        // missing openRepository has the same effect. The rows are still listed then, but with an
        // empty action.
        const bool linked = !project.gitlabGroupPath().trimmed().isEmpty() && m_actions.openRepository;
        for (const workspace::WorkspaceRepository& repository : project.repositories()) {
            std::function<void()> open;
            if (linked)
                open = [openRepository = m_actions.openRepository, repository] { openRepository(repository); };
            repositories.append(detailsActionButton(repository.name(),
                repository.hasGit() ? QStringLiteral("source") : QStringLiteral("folder"), asset("gitlab.png"),
                QStringLiteral("local-project-repo-") + repository.name(), closeThen(std::move(open))));
        }
        layout->addWidget(new ProjectActionGroup(texts->local_section_repos(), repositories));
    }

    // Links: the Git group, dimmed without one.
    layout->addWidget(new ProjectActionGroup(texts->local_section_links(),
        { detailsActionButton(QStringLiteral("GitLab"), QStringLiteral("open_in_new"), asset("gitlab.png"),
            QStringLiteral("local-project-link-gitlab"), closeThen(m_actions.openGitlab)) }));
    // Takes up spare height when the body is taller than its content, for instance at the 80 px
    // minimum, so the groups keep their spacing.
    layout->addStretch(1);

    // setWidget would delete the previous body at once. Taking it out first and using deleteLater
    // keeps it alive until control is back in the event loop, so an event handler of one of its
    // widgets can still finish.
    if (QWidget* old = m_body->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_body->setWidget(body);
    announceLanguageChange(body);
    fitBody();
}

// Sizes the dialog to the space it has. At 600 x 500 the surface is 600 - 80 = 520 px wide and the
// whole dialog may be 500 - 48 = 452 px high; with 120 px of chrome the body gets at most 332 px.
// At 1000 x 800 the limits of 640 and 720 px apply instead. While the size is still 0, the limits
// stand in for it.
void ProjectDetailsDialog::fitBody()
{
    QWidget* body = m_body->widget();
    if (!body)
        return;
    // 640 px wide where the window allows; as tall as the content, within
    // 720 px (and the window) for the whole dialog; the body scrolls beyond
    // that.
    const int surfaceWidth = width() > 0 ? std::clamp(width() - 80, 320, dialogWidthLimit) : dialogWidthLimit;
    setSurfaceWidth(surfaceWidth, surfaceWidth);
    const QMargins margins = contentLayout()->contentsMargins();
    const int bodyWidth = surfaceWidth - margins.left() - margins.right();
    // Wrapped texts make the height depend on the width, so the inner width must be settled before
    // the content is measured.
    const int wanted = body->layout()->totalHeightForWidth(bodyWidth);
    const int available = std::min(dialogHeightLimit, height() > 0 ? height() - 48 : dialogHeightLimit);
    // Chrome is what the body cannot use: the margins, the header and the single gap between
    // header and body. A third item in the content layout would have to be counted here too.
    const int chrome = margins.top() + margins.bottom() + m_header->sizeHint().height() + contentLayout()->spacing();
    m_body->setFixedHeight(std::max(80, std::min(wanted, available - chrome)));
}

// A new parent can make localizations reachable that were not found before, so it triggers a build
// just as a language change does.
void ProjectDetailsDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        rebuildBody();
    ModalDialog::changeEvent(event);
}

void ProjectDetailsDialog::resizeEvent(QResizeEvent* event)
{
    ModalDialog::resizeEvent(event);
    // The wrapping changes with the width, so the height is worked out again; before the first
    // build this does nothing.
    fitBody();
}

} // namespace corvane::ui

#include "moc_project_details_dialog.cpp"
