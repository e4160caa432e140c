// The projects tab: the grid metrics and the grouping by last opening, the
// grid's rows, the two empty states, the cards and their hover.

#include "projects_world.h"

#include "support/test_environment.h"

#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "ui/dialogs/browser_page_confirm_dialog.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/modal_dialog.h"
#include "ui/main_window/main_scaffold_state.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "ui/projects/local_project_overview_card.h"
#include "ui/projects/project_date_groups.h"
#include "ui/projects/project_overview_grid.h"
#include "ui/projects/project_overview_grid_metrics.h"
#include "ui/projects/projects_tab.h"

#include <QPushButton>

#include <cmath>
#include <limits>

using namespace corvane;
using corvane::testing::ProjectsWorld;
using ui::ProjectsTab;
using workspace::WorkspaceProject;

namespace {

// The grouping takes its day as an argument, so a fixed date keeps the expected groups independent
// of the clock. Only gridScreenshots() works from the current time, because the tab it builds is
// given no date.
const QDate today(2026, 3, 5);

// The slug doubles as the name and as the tail of the id and path, so one short word identifies a
// project in the expected lists. Leaving out the date makes it a project that was not opened yet.
WorkspaceProject project(const QString& slug, std::optional<QDateTime> lastOpenedAt = std::nullopt)
{
    WorkspaceProject::Fields fields;
    fields.id = QStringLiteral("id-") + slug;
    fields.name = slug;
    fields.slug = slug;
    fields.localPath = QStringLiteral("/work/alpha/") + slug;
    fields.lastOpenedAt = std::move(lastOpenedAt);
    return WorkspaceProject(fields);
}

// Counts calendar days back from the fixed day: 30 gives 3 February 2026 and 31 gives 2 February,
// which lie on either side of the limit of the "Last 30 days" group.
QDateTime daysAgo(int days)
{
    return QDateTime(today.addDays(-days), QTime(9, 30));
}

// Flattens each group to one line such as "Last 7 days: d7 d1", so that a single comparison covers
// the headings, the order of the groups and the order of the projects inside them.
QStringList describe(const QList<ui::ProjectDateGroup>& groups)
{
    QStringList lines;
    for (const ui::ProjectDateGroup& group : groups) {
        QStringList slugs;
        for (const WorkspaceProject& p : group.projects)
            slugs.append(p.slug());
        lines.append(group.heading + QStringLiteral(": ") + slugs.join(QLatin1Char(' ')));
    }
    return lines;
}

} // namespace

// The metrics, the grouping and the flow of the grid are tested by direct calls. The other tests
// open the whole tab in a ProjectsWorld and set the backend data, the default tool or the view
// override before openProjects(), since the tab is built from them.
class TestProjectsTab : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected values follow from a gap of 12 between cards, a smallest card of 280 and at
    // most four columns. A further column appears as soon as it fits: two need 2 * 280 + 12 = 572,
    // four need 4 * 280 + 3 * 12 = 1156. At 571 the second card is one pixel short, so a single
    // card takes the whole width.
    void gridMetrics_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("cardWidth");
        QTest::newRow("571: one column") << 571.0 << 1 << 571.0;
        QTest::newRow("572: two of 280") << 572.0 << 2 << 280.0;
        QTest::newRow("1156: four of 280") << 1156.0 << 4 << 280.0;
        // Six cards of 280 would fit here (6 * 280 + 5 * 12 = 1740), so this row shows the limit
        // of four. The rest of the width goes into the cards: (2000 - 3 * 12) / 4 = 491.
        QTest::newRow("2000: four of 491") << 2000.0 << 4 << 491.0;
        // Infinity, NaN and zero cannot be divided into columns; for these three the result is one
        // card of the smallest width.
        QTest::newRow("unbounded") << std::numeric_limits<qreal>::infinity() << 1 << 280.0;
        QTest::newRow("not a number") << std::numeric_limits<qreal>::quiet_NaN() << 1 << 280.0;
        QTest::newRow("zero") << 0.0 << 1 << 280.0;
        // Below 280 the single card shrinks with the width instead of sticking out of it.
        QTest::newRow("narrower than a card") << 200.0 << 1 << 200.0;
    }
    void gridMetrics()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(qreal, cardWidth);
        const ui::ProjectOverviewGridMetrics metrics = ui::ProjectOverviewGridMetrics::forWidth(width);
        QCOMPARE(metrics.columns, columns);
        // QCOMPARE compares doubles with a relative tolerance, so rounding in the division does
        // not fail the row.
        QCOMPARE(metrics.cardWidth, cardWidth);
    }

    void grouping_data()
    {
        QTest::addColumn<QList<WorkspaceProject>>("projects");
        QTest::addColumn<QStringList>("groups");
        // Both sides of each limit are present: 0 and 1, 7 and 8, 30 and 31 days. The input runs
        // from the oldest to the newest, and "d7 d1" shows that a group keeps this order rather
        // than sorting by date.
        QTest::newRow("the edges of each group") << QList<WorkspaceProject> { project("never"),
            project("d31", daysAgo(31)), project("d30", daysAgo(30)), project("d8", daysAgo(8)),
            project("d7", daysAgo(7)), project("d1", daysAgo(1)), project("d0", daysAgo(0)) }
                                                 << QStringList { "Today: d0", "Last 7 days: d7 d1",
                                                        "Last 30 days: d30 d8", "Older: d31", "Not opened yet: never" };
        // Neither "b a" nor "z y" is alphabetical, so sorting by name would fail here. Nothing was
        // opened today, and no heading may appear for that group.
        QTest::newRow("snapshot order kept, empty groups left out") << QList<WorkspaceProject> {
            project("b", daysAgo(2)), project("a", daysAgo(3)), project("z"), project("y")
        } << QStringList { "Last 7 days: b a", "Not opened yet: z y" };
        // A date after the given day, as a clock that was set back can leave behind, must still
        // land in a group; it goes to "Today" and does not drop out of the list.
        QTest::newRow("later today and tomorrow count as today")
            << QList<WorkspaceProject> { project("future", QDateTime(today.addDays(1), QTime(8, 0))),
                   project("evening", QDateTime(today, QTime(23, 59))) }
            << QStringList { "Today: future evening" };
        QTest::newRow("none") << QList<WorkspaceProject> {} << QStringList {};
    }
    void grouping()
    {
        QFETCH(QList<WorkspaceProject>, projects);
        QFETCH(QStringList, groups);
        const auto texts = l10n::lookupAppLocalizations(QStringLiteral("en"));
        // The expected headings are English literals, hence the fixed "en" above.
        QCOMPARE(describe(ui::groupProjectsByDate(*texts, projects, today)), groups);
    }

    // Groups do not start rows: with four columns, two of today and three
    // of four days ago fill the first row, the fifth card starts the second.
    void groupsFlowIntoOneGrid()
    {
        const auto texts = l10n::lookupAppLocalizations(QStringLiteral("en"));
        const QList<WorkspaceProject> projects { project("t1", daysAgo(0)), project("t2", daysAgo(0)),
            project("w1", daysAgo(4)), project("w2", daysAgo(4)), project("w3", daysAgo(4)) };
        // The builder returns bare widgets, so the geometry checked below comes from the grid
        // alone and not from the content of a card.
        ui::ProjectOverviewGrid grid(ui::projectGridEntries(ui::groupProjectsByDate(*texts, projects, today)),
            [](const WorkspaceProject&) { return new QWidget; });
        // 1156 is the smallest width with four columns, which makes each card exactly 280 wide.
        grid.resize(1156, grid.heightForWidth(1156));
        grid.show();
        // Delivers the pending layout requests at once; the positions can then be read without
        // running the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        const QList<QWidget*> cells = grid.cells();
        QCOMPARE(cells.size(), 5);
        QStringList headings;
        for (int index = 0; index < cells.size(); ++index)
            headings.append(grid.headingOf(index));
        // Only the first card of a group carries the heading. "Last 7 days" therefore stands at
        // index 2, in the middle of the first row.
        QCOMPARE(headings, (QStringList { "Today", "", "Last 7 days", "", "" }));
        // The step from card to card is 280 + 12 = 292, so the fourth starts at 876 and ends at
        // 1156.
        for (int index = 0; index < 4; ++index) {
            QCOMPARE(cells.at(index)->geometry(), QRect(index * 292, 0, 280, 176));
        }
        QCOMPARE(cells.at(4)->geometry(), QRect(0, 176 + 12, 280, 176));
        // Two rows of 176 and one gap of 12 make 364; there is no gap after the last row.
        QCOMPARE(grid.heightForWidth(1156), 2 * 176 + 12);

        // Fractional card widths still end at the right edge.
        grid.resize(2001, grid.heightForWidth(2001));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Each card is (2001 - 36) / 4 = 491.25 wide. Cutting that to 491 for each card would end
        // the row at 2000, one pixel short. The + 1 is needed because QRect::right() is left +
        // width - 1.
        QCOMPARE(cells.at(3)->geometry().right() + 1, 2001);
        QCOMPARE(cells.at(4)->geometry().left(), 0);
    }

    void noOrganizationEvenWithProjects()
    {
        ProjectsWorld world;
        world.f.backend().setOrganizations({});
        // The snapshot still holds a project.
        world.f.views.projectsTab = [](const ui::MainWindowRoles& window, const ui::MainWindowViews::Snapshot&) {
            // The override ignores the snapshot it is passed and supplies one with a project, so
            // an empty project list cannot be the reason for the state checked below.
            return ui::buildProjectsTab(
                window, workspace::DeveloperWorkspaceSnapshot(QStringLiteral("/work"), {}, { project("kept") }));
        };
        ProjectsTab* tab = world.openProjects();
        QVERIFY(tab);
        QVERIFY(!world.f.session().selectedOrganization());
        // The missing organization takes precedence over the projects in the snapshot, and no grid
        // is built.
        QCOMPARE(tab->shown(), ProjectsTab::Shown::noOrganization);
        QVERIFY(!tab->grid());
        world.shoot(QStringLiteral("projects-no-organization"));
    }

    void noProjectsOffersToCreateOne()
    {
        ProjectsWorld world;
        world.f.backend().setProjects(QStringLiteral("org-a"), {});
        ProjectsTab* tab = world.openProjects();
        QVERIFY(tab);
        QCOMPARE(tab->shown(), ProjectsTab::Shown::noProjects);
        // The window is 720 high: 720 - 220.
        QCOMPARE(tab->noProjectsBox()->height(), 500);
        // The height is the window's less 220, kept between 280 and 560: 400 would give 180 and is
        // raised to 280, 900 would give 680 and is cut to 560.
        QCOMPARE(ProjectsTab::noProjectsHeight(400), 280);
        QCOMPARE(ProjectsTab::noProjectsHeight(900), 560);
        world.shoot(QStringLiteral("projects-no-projects"));

        // It asks first, then opens the wizard.
        world.f.browser().setFollowLinks(false);
        QVERIFY(world.press(QStringLiteral("local-projects-create")));
        auto* confirm = world.f.openDialog<ui::BrowserPageConfirmDialog>();
        QVERIFY(confirm);
        // Counted once the dialog is open, so that the one additional page belongs to the click on
        // its button.
        const qsizetype opened = world.f.browser().openedUrls().size();
        confirm->openButton()->click();
        QTRY_COMPARE(world.f.browser().openedUrls().size(), opened + 1);
        QCOMPARE(world.f.browser().openedUrls().last(),
            QUrl(QStringLiteral("https://app.example.test/projects/new/wizard")));
    }

    void cardsShowTheGroupsAndTheDefaultLauncher()
    {
        ProjectsWorld world;
        // The markup in the first name must come through as plain characters, which the accessible
        // name is compared with below. The second project has no description, for the alignment
        // check at the end.
        world.f.backend().setProjects(QStringLiteral("org-a"),
            { QJsonObject { { "id", "p1" }, { "name", "Shop <b>Frontend</b>" }, { "slug", "shop" },
                  { "description", "  Storefront and checkout for the web shop  " } },
                QJsonObject { { "id", "p2" }, { "name", "Backend" }, { "slug", "backend" } } });
        world.f.services->defaultTool = workspace::ProjectLaunchToolOption::all().at(6); // VS Code
        ProjectsTab* tab = world.openProjects();
        QVERIFY(tab);
        QCOMPARE(tab->shown(), ProjectsTab::Shown::grid);
        QCOMPARE(tab->grid()->cells().size(), 2);
        QCOMPARE(tab->grid()->headingOf(0), world.texts().local_date_not_opened_yet());

        // findChildren() follows the order in which the children were added, so the first card is
        // "shop", as in the backend's list.
        const QList<ui::LocalProjectOverviewCard*> cards = tab->findChildren<ui::LocalProjectOverviewCard*>();
        QCOMPARE(cards.size(), 2);
        ui::LocalProjectOverviewCard* card = cards.first();
        QCOMPARE(card->openButton()->objectName(), QStringLiteral("local-project-shop-open"));
        QCOMPARE(card->detailsButton()->objectName(), QStringLiteral("local-project-shop-details"));
        QCOMPARE(card->openButton()->text(), world.texts().local_action_open());
        QCOMPARE(card->detailsButton()->text(), world.texts().corvane_sidebar_section_more());
        QVERIFY(!card->opensWithFallbackIcon());
        QCOMPARE(card->accessibleName(), QStringLiteral("Shop <b>Frontend</b>"));

        // Hover: the strong border and the larger shadow over 180 ms.
        QVERIFY(!card->isHovered());
        // Sending the event straight to the card makes the test independent of where the real
        // pointer is.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(card, &enter);
        QVERIFY(card->isHovered());
        // The hovered flag switches at once while the progress is animated, so the flag is checked
        // directly and the progress is polled until it arrives.
        QTRY_COMPARE(card->hoverProgress(), 1.0);
        world.shoot(QStringLiteral("projects-grid-hovered"));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(card, &leave);
        QVERIFY(!card->isHovered());
        QTRY_COMPARE(card->hoverProgress(), 0.0);

        // The card without a description keeps its name on the line of its
        // neighbour's.
        const auto nameTop = [](ui::LocalProjectOverviewCard* each) {
            // Finds the label by its text and converts its top edge to the card's own coordinates;
            // tops from different cards can then be compared.
            for (ui::ElidedLabel* label : each->findChildren<ui::ElidedLabel*>()) {
                if (label->text() == each->accessibleName())
                    return label->mapTo(each, QPoint(0, 0)).y();
            }
            return -1;
        };
        QCOMPARE(cards.at(1)->accessibleName(), QStringLiteral("Backend"));
        // Rules out the -1 of a missing label. Without this check, two cards that both lack the
        // label would compare as equal.
        QVERIFY(nameTop(cards.at(0)) >= 0);
        QCOMPARE(nameTop(cards.at(1)), nameTop(cards.at(0)));
    }

    void anUnknownLauncherShowsThePlayIcon()
    {
        ProjectsWorld world;
        // Built by hand instead of taken from all(). Even though it names an icon file, the card
        // has to report the fallback icon.
        world.f.services->defaultTool = workspace::ProjectLaunchToolOption(
            QStringLiteral("Zed"), QStringLiteral("zed"), QStringLiteral("assets/tech-icons/zed.png"));
        QVERIFY(world.openProjects());
        const QList<ui::LocalProjectOverviewCard*> cards = world.tab()->findChildren<ui::LocalProjectOverviewCard*>();
        QVERIFY(!cards.isEmpty());
        QVERIFY(cards.first()->opensWithFallbackIcon());
    }

    void gridScreenshots()
    {
        ProjectsWorld world;
        QJsonArray projects;
        const QStringList names { "Kundenportal", "Lager-App", "Website 2026", "Analytics", "Payments API",
            "Design System" };
        // The slugs are derived from the names: "Payments API" becomes "payments-api".
        for (int index = 0; index < names.size(); ++index)
            projects.append(QJsonObject { { "id", QStringLiteral("p%1").arg(index) }, { "name", names.at(index) },
                { "slug", names.at(index).toLower().replace(QLatin1Char(' '), QLatin1Char('-')) } });
        world.f.backend().setProjects(QStringLiteral("org-a"), projects);
        // Two opened today, one two weeks ago, the rest never.
        world.f.views.projectsTab = [](const ui::MainWindowRoles& window, const ui::MainWindowViews::Snapshot& s) {
            QList<WorkspaceProject> opened;
            for (int index = 0; index < s.projects().size(); ++index) {
                WorkspaceProject::Fields fields = s.projects().at(index).fields();
                // Long descriptions go to the cards 0, 2 and 4, so cards with and without one
                // stand side by side in the picture.
                if (index % 2 == 0)
                    fields.description = QStringLiteral("Ein Projekt mit einer langen Beschreibung, die nicht in "
                                                        "eine Zeile der Karte passt");
                // Indexes 0 and 1 get the current time and index 2 a date 14 days back, past the
                // limit of 7 and within that of 30. Indexes 3 to 5 keep the dates they came with.
                if (index < 2)
                    fields.lastOpenedAt = QDateTime::currentDateTime();
                else if (index == 2)
                    fields.lastOpenedAt = QDateTime::currentDateTime().addDays(-14);
                opened.append(WorkspaceProject(fields));
            }
            return ui::buildProjectsTab(
                window, workspace::DeveloperWorkspaceSnapshot(s.workspaceRoot(), s.tools(), opened));
        };
        ProjectsTab* tab = world.openProjects();
        QVERIFY(tab);
        QCOMPARE(tab->grid()->headingOf(0), world.texts().local_date_today());
        // The second card of "Today" has an empty heading, since its group has already been named
        // on the first.
        QCOMPARE(tab->grid()->headingOf(1), QString());
        QCOMPARE(tab->grid()->headingOf(2), world.texts().local_date_last_30_days());
        QCOMPARE(tab->grid()->headingOf(3), world.texts().local_date_not_opened_yet());
        world.shoot(QStringLiteral("projects-grid"));
    }
};

CORVANE_TEST_MAIN(TestProjectsTab)
#include "tst_projects_tab.moc"
