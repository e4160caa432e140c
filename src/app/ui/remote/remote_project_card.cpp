/*
 * Builds the card for one project once, in its constructor, from the project and the state of its
 * code-server. That state decides the single action, and the action in turn fixes the button's
 * text, style and callback. Nothing is updated afterwards, so a changed state needs a new card.
 * The two static checks hold the rules for a running and an openable code-server.
 */
#include "remote_project_card.h"

#include "remote_development_button_style.h"
#include "remote_project_needs_clone.h"

#include "l10n/app_localizations.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_button.h"
#include "ui/widgets/project_icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int remoteIconSize = 46;
constexpr int actionHeight = 48;

} // namespace

bool RemoteProjectCard::isRunning(const std::optional<remote::CodeServerInstance>& instance)
{
    return instance && instance->status == remote::CodeServerInstance::running;
}

// A running instance whose URL is empty or only blanks cannot be opened, so stop can be offered
// while the open button is disabled.
bool RemoteProjectCard::canOpen(const std::optional<remote::CodeServerInstance>& instance)
{
    return isRunning(instance) && !instance->url.trimmed().isEmpty();
}

// The name label reads m_project, not the parameter, which has been moved from; m_project must
// therefore stay declared before m_name. The child widgets start without a parent and get the card
// as theirs when the layouts are installed at the end.
RemoteProjectCard::RemoteProjectCard(const l10n::AppLocalizations& texts, workspace::WorkspaceProject project,
    std::optional<QString> iconUrl, std::optional<remote::CodeServerInstance> instance, bool busy, Actions actions,
    QWidget* parent)
    : RoundedBox(&AppColorPalette::surface, 16, parent)
    , m_project(std::move(project))
    , m_name(new ElidedLabel(m_project.name()))
    , m_open(new IconButton(QStringLiteral("open_in_new")))
    , m_actionButton(new QPushButton)
{
    setObjectName(QStringLiteral("local-remote-project-card"));
    setOutline(&AppColorPalette::border);
    const bool running = isRunning(instance);
    // A running code-server rules out cloning, and the short circuit then also spares the file
    // system check. For example, a running project whose folder is gone gets stop; once it no
    // longer runs it gets clone, and with a cloned folder it gets start.
    const bool showClone = !running && remoteProjectNeedsClone(m_project);
    m_action = showClone ? Action::clone : running ? Action::stop : Action::start;

    m_name->setFontSpec(17, QFont::Bold);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_name);
    const QString description = m_project.description().trimmed();
    // The clone warning takes the place of the description, even if there is one. With neither,
    // m_subtitle stays null.
    if (showClone || !description.isEmpty()) {
        m_subtitle = new ElidedLabel(showClone ? texts.local_remote_project_not_cloned() : description, 2);
        m_subtitle->setFontSpec(13);
        m_subtitle->setColorRole(showClone ? &AppColorPalette::warning : &AppColorPalette::textSecondary);
        column->addSpacing(7);
        column->addWidget(m_subtitle);
    }
    column->addStretch(1);

    const bool openable = canOpen(instance);
    m_open->setToolTip(texts.local_action_open());
    m_open->setAccessibleName(texts.local_action_open());
    m_open->setEnabled(openable);
    m_open->setColorRole(openable ? &AppColorPalette::primary : &AppColorPalette::borderStrong);
    m_open->setCursor(openable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Callbacks may be left empty; calling an empty std::function would throw, hence the check.
    connect(m_open, &IconButton::clicked, this, [onOpen = actions.onOpen] {
        if (onOpen)
            onOpen();
    });

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(14);
    top->addWidget(buildProjectIconTile(m_project, iconUrl, remoteIconSize), 0, Qt::AlignTop);
    top->addLayout(column, 1);
    top->addWidget(m_open, 0, Qt::AlignTop);

    // Only the callback of the chosen action is kept; the button's handler takes it over below.
    std::function<void()> run;
    switch (m_action) {
    case Action::clone:
        m_actionButton->setText(texts.local_action_clone());
        RemoteDevelopmentButtonStyle::outlined(m_actionButton, QStringLiteral("download"));
        run = std::move(actions.onClone);
        break;
    case Action::stop:
        m_actionButton->setText(texts.local_remote_code_server_stop());
        RemoteDevelopmentButtonStyle::filled(m_actionButton, &AppColorPalette::warning, QStringLiteral("stop"));
        run = std::move(actions.onStop);
        break;
    case Action::start:
        m_actionButton->setText(texts.local_remote_code_server_start());
        RemoteDevelopmentButtonStyle::filled(m_actionButton, &AppColorPalette::primary, QStringLiteral("play_arrow"));
        run = std::move(actions.onStart);
        break;
    }
    m_actionButton->setFixedHeight(actionHeight);
    m_actionButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Busy blocks only the action; the open button keeps following the instance.
    m_actionButton->setEnabled(!busy);
    connect(m_actionButton, &QPushButton::clicked, this, [run = std::move(run)] {
        if (run)
            run();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addSpacing(18);
    layout->addWidget(m_actionButton);
}

} // namespace corvane::ui

#include "moc_remote_project_card.cpp"
