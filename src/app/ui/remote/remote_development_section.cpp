/*
 * Draws the section as one replaceable body widget in its layout. A sectionChanged signal first
 * lets the state choose between card and panel and then rebuilds the body, while contentChanged
 * and a change of texts or brightness rebuild the body alone. The new widgets' callbacks lead back
 * to the state's operations. They hold a QPointer to the state and copies of their values, not
 * this widget, because a click can replace the very body it came from.
 */
#include "remote_development_section.h"

#include "remote_development_control_card.h"
#include "remote_development_disabled_state.h"
#include "remote_development_section_state.h"
#include "remote_project_card.h"
#include "remote_project_grid.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "ui/kit/centered_empty_state.h"
#include "ui/kit/localized.h"
#include "ui/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::ui {

namespace {

constexpr int cardToGridGap = 16;

} // namespace

// Only the state's part of the build happens here; no body is made yet. It follows with the first
// change event that finds texts for this widget, or with a signal from the state once they can be
// found.
RemoteDevelopmentSection::RemoteDevelopmentSection(
    RemoteDevelopmentSectionState& state, workspace::DeveloperWorkspaceSnapshot snapshot, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_snapshot(std::move(snapshot))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("local-remote-dev-section"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Attached before the signals are connected, so that this view answers them and a predecessor
    // still waiting for deletion fails the isAttachedView() test below.
    state.attachView(this);
    state.buildSection(m_snapshot);
    connect(&state, &RemoteDevelopmentSectionState::sectionChanged, this, [this] {
        if (m_state && m_state->isAttachedView(this))
            buildSection();
    });
    connect(&state, &RemoteDevelopmentSectionState::contentChanged, this, [this] {
        if (m_state && m_state->isAttachedView(this))
            buildContent();
    });
}

int RemoteDevelopmentSection::emptyStateHeight(int windowHeight)
{
    // A window 600 high gives 380. One of 480 gives 260, raised to 280, and one of 900 gives 680,
    // cut to 560; the limits take hold below 500 and above 780.
    return std::clamp(windowHeight - 220, 280, 560);
}

QList<RemoteProjectCard*> RemoteDevelopmentSection::projectCards() const
{
    QList<RemoteProjectCard*> cards;
    if (m_grid) {
        for (QWidget* card : m_grid->cards())
            cards.append(static_cast<RemoteProjectCard*>(card));
    }
    return cards;
}

void RemoteDevelopmentSection::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::LanguageChange:
    case QEvent::PaletteChange: {
        // Only when the texts or the theme are new to the content.
        const l10n::AppLocalizations* texts = findLocalizations(this);
        // Texts are compared by address and the theme by its brightness, so a palette change
        // within the same brightness keeps the body. m_builtTexts starts null, which makes the
        // first event that finds texts build.
        if (texts && (texts != m_builtTexts || AppColors::brightnessOf(this) != m_builtBrightness))
            buildContent();
        break;
    }
    default:
        break;
    }
    QWidget::changeEvent(event);
}

bool RemoteDevelopmentSection::eventFilter(QObject* watched, QEvent* event)
{
    // The filter stays on the window after the empty state is gone; m_emptyBox is null then and
    // the resize goes unused. The window still receives the event in either case.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize && m_emptyBox)
        m_emptyBox->setFixedHeight(emptyStateHeight(m_watchedWindow->height()));
    return QWidget::eventFilter(watched, event);
}

void RemoteDevelopmentSection::watchWindow()
{
    // The top-level ancestor, or this widget itself while it has no parent. It can differ between
    // two builds of the empty state, so the filter moves along with it.
    QWidget* top = window();
    if (top == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    top->installEventFilter(this);
}

void RemoteDevelopmentSection::buildSection()
{
    if (!m_state)
        return;
    // The state decides first, because buildContent() reads isActive() to choose between card and
    // panel.
    m_state->buildSection(m_snapshot);
    buildContent();
}

void RemoteDevelopmentSection::clearBody()
{
    if (m_body) {
        m_layout->removeWidget(m_body);
        // Later: the click of one of its buttons may be what rebuilds it.
        m_body->hide();
        m_body->deleteLater();
    }
    // The old body lives on until the event loop deletes it. Without this reset the accessors
    // would still hand out its widgets and a window resize would still reach the old box.
    m_body = nullptr;
    m_emptyBox = nullptr;
    m_empty = nullptr;
    m_card = nullptr;
    m_disabled = nullptr;
    m_grid = nullptr;
}

void RemoteDevelopmentSection::buildContent()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    // Returning before clearBody() leaves the present body standing when no texts are found.
    if (!texts || !m_state)
        return;
    m_builtTexts = texts;
    m_builtBrightness = AppColors::brightnessOf(this);
    clearBody();
    if (m_snapshot.projects().isEmpty()) {
        m_body = buildEmptyState();
        m_layout->addWidget(m_body);
        return;
    }

    RemoteDevelopmentSectionState* state = m_state;
    QPointer<RemoteDevelopmentSectionState> guard(state);
    const RemoteDevelopmentSectionState::Content content = state->readContent();
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    if (!state->isActive()) {
        std::function<void()> onStart;
        // During a switching operation the panel gets an empty start function. finishOperation()
        // clears the busy flag and asks for the build that can supply one again.
        if (!state->isBusy())
            onStart = [guard] {
                if (guard)
                    core::spawnDetached(guard->setRemoteDevelopmentEnabled(true));
            };
        m_disabled = new RemoteDevelopmentDisabledState(
            *texts, content.networkAccess, content.networkAccessEditable, !content.isWorkspaceMode,
            [guard](RemoteDevelopmentSectionState::Access access) {
                if (guard)
                    core::spawnDetached(guard->setNetworkAccess(access));
            },
            std::move(onStart));
        // As wide as the pane allows up to its limit, centred; its height
        // follows that width.
        m_disabled->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* centred = new QHBoxLayout;
        centred->addStretch(0);
        centred->addWidget(m_disabled, 1);
        centred->addStretch(0);
        layout->addSpacing(24);
        layout->addLayout(centred);
        m_body = body;
        m_layout->addWidget(body);
        return;
    }

    std::function<void()> onOpenStartPage;
    if (content.canOpenOverview) {
        const QString language = texts->localeName();
        const QString label = texts->local_remote_development_open_overview();
        onOpenStartPage = [guard, language, label] {
            if (guard)
                core::spawnDetached(guard->openOverview(language, label));
        };
    }
    m_card = new RemoteDevelopmentControlCard(
        *texts, state->isBusy(), content.serverLabel, content.tunnelState,
        [guard] {
            if (guard)
                core::spawnDetached(guard->setRemoteDevelopmentEnabled(false));
        },
        std::move(onOpenStartPage));
    layout->addWidget(m_card);
    layout->addSpacing(cardToGridGap);

    // A project's instance is the last one listed under its slug.
    QHash<QString, remote::CodeServerInstance> bySlug;
    for (const remote::CodeServerInstance& instance : content.instances)
        bySlug.insert(instance.projectSlug, instance);
    QList<QWidget*> cards;
    for (const workspace::WorkspaceProject& project : m_snapshot.projects()) {
        // QHash::value() gives a default-constructed instance for an unknown slug, so contains()
        // is asked first to tell a project without an instance.
        const std::optional<remote::CodeServerInstance> instance
            = bySlug.contains(project.slug()) ? std::optional(bySlug.value(project.slug())) : std::nullopt;
        RemoteProjectCard::Actions actions;
        // Project and instance are captured by value because the loop variables are gone by the
        // time of a click. onOpen keeps the instance of this build; a notification from the
        // code-servers brings newer ones.
        actions.onClone = [guard, project] {
            if (guard)
                guard->cloneProject(project);
        };
        actions.onStart = [guard, project] {
            if (guard)
                core::spawnDetached(guard->startProjectCodeServer(project));
        };
        actions.onStop = [guard, project] {
            if (guard)
                core::spawnDetached(guard->stopProjectCodeServer(project));
        };
        actions.onOpen = [guard, project, instance] {
            if (guard)
                guard->openProject(project, instance);
        };
        cards.append(new RemoteProjectCard(*texts, project, state->services().host->projectIconUrl(project.id()),
            instance, state->isProjectBusy(project.slug()), std::move(actions)));
    }
    m_grid = new RemoteProjectGrid(cards);
    layout->addWidget(m_grid);
    m_body = body;
    m_layout->addWidget(body);
}

QWidget* RemoteDevelopmentSection::buildEmptyState()
{
    // Dereferenced without a test because buildContent(), the one caller, has already found the
    // texts.
    const l10n::AppLocalizations& texts = *findLocalizations(this);
    QPointer<RemoteDevelopmentSectionState> guard(m_state);
    m_empty = new CenteredEmptyState(QStringLiteral("devices"), texts.local_empty_remote_development_no_projects_body(),
        texts.local_empty_remote_development_no_projects_title(), texts.local_empty_no_projects_cta(), [guard] {
            if (guard)
                guard->createProject();
        });
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("local-remote-dev-empty"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->addWidget(m_empty, 0, Qt::AlignCenter);
    watchWindow();
    // The filter reacts to later resizes only, so the present height is applied once here.
    box->setFixedHeight(emptyStateHeight(window()->height()));
    m_emptyBox = box;
    return box;
}

} // namespace corvane::ui

#include "moc_remote_development_section.cpp"
