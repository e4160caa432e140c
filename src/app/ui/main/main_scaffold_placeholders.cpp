/*
 * Builds a simple project list that fills itself once texts can be found for it. sectionView
 * returns a view with an empty layout; an event filter on it waits for a parent or language
 * change, looks up the localizations and runs the fill function. Each fill empties the layout and
 * builds the content anew: a notice for no organization, a notice for no projects, or one row per
 * project.
 */
#include "main_scaffold_placeholders.h"

#include "empty_state.h"
#include "main_window_operations.h"
#include "project_icons.h"
#include "section_selection.h"
#include "workspace_snapshot_notifier.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "session/auth_session_service.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/localized.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui::placeholders {

namespace {

// A bordered row with an optional leading view, a title and a line below.
QWidget* row(QWidget* leading, const QString& title, const QString& line)
{
    auto* box = new RoundedBox(&AppColorPalette::panel, 12);
    box->setOutline(&AppColorPalette::border);
    auto* name = new ElidedLabel(title);
    name->setFontSpec(15, QFont::Bold);
    auto* detail = new ElidedLabel(line);
    detail->setFontSpec(12);
    detail->setColorRole(&AppColorPalette::textSecondary);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(name);
    column->addWidget(detail);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);
    if (leading)
        layout->addWidget(leading);
    // The stretch gives the text column the width left beside the leading view.
    layout->addLayout(column, 1);
    return box;
}

// The layout reparents the views to the box, so they are deleted along with it.
QWidget* column(const QList<QWidget*>& views)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* view : views)
        layout->addWidget(view);
    return box;
}

// Texts come once the view is in the window; the builder fills it then.
class TextsWhenShown final : public QObject {
public:
    // Being a child of the view, the filter and what its function captured live exactly as long as
    // the view needs them.
    TextsWhenShown(QWidget* view, std::function<void(QWidget*, const l10n::AppLocalizations&)> fill)
        : QObject(view)
        , m_fill(std::move(fill))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) {
            // The cast holds because the filter is installed on this one widget only.
            auto* view = static_cast<QWidget*>(watched);
            // Without localizations nothing is filled, and the view waits for the next such event.
            if (const l10n::AppLocalizations* texts = findLocalizations(view))
                m_fill(view, *texts);
        }
        // The event is only observed; the view still handles it.
        return false;
    }

private:
    std::function<void(QWidget*, const l10n::AppLocalizations&)> m_fill;
};

// Handles widgets that are direct items of the layout. That is enough here, as sectionView adds a
// single column widget whose children go with it.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once, since deleteLater() leaves the widget alive until the event loop
            // runs and it would show beside its replacement.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller; deleting it does not delete its widget.
        delete item;
    }
}

} // namespace

QWidget* sectionView(MainWindowOperations& window, const MainScaffoldSlots::Snapshot& snapshot)
{
    const session::AuthSessionService& session = window.session();
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    // The snapshot is captured by value, so later fills show the same projects. The session is
    // captured by reference and must outlive the view.
    new TextsWhenShown(view, [snapshot, &session](QWidget* target, const l10n::AppLocalizations& texts) {
        clearLayout(target->layout());
        QList<QWidget*> rows;
        // Asked anew on each fill, and before the projects: without an organization the first
        // notice wins even if the snapshot has projects.
        if (!session.selectedOrganization()) {
            rows.append(
                new EmptyState(texts.local_empty_no_organization_title(), texts.local_empty_no_organization_body()));
        } else if (snapshot.projects().isEmpty()) {
            rows.append(new EmptyState(texts.local_empty_no_projects_title(), texts.local_empty_no_projects_body()));
        } else {
            for (const workspace::WorkspaceProject& project : snapshot.projects())
                rows.append(row(buildProjectIconTile(
                                    project, projectIconUrlForProject(session, project.id(), session.projects()), 40),
                    project.name(), project.localPath()));
        }
        target->layout()->addWidget(column(rows));
    });
    return view;
}

} // namespace corvane::ui::placeholders
