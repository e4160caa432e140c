// The organization switcher, the quick search and the pictures they show:
// organization logos and project icons.

#include "main_window_fixture.h"

#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "ui/dialogs/organization_switcher_dialog.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/media_image.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/tile_button.h"
#include "ui/main_window/main_scaffold.h"
#include "ui/main_window/main_scaffold_state.h"
#include "ui/main_window/main_shell.h"
#include "ui/main_window/search_dialog.h"
#include "ui/main_window/search_result_leading.h"
#include "ui/main_window/search_target.h"
#include "ui/main_window_roles/section_selection.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "ui/widgets/organization_logo.h"
#include "ui/widgets/project_icons.h"

#include <QLineEdit>
#include <QScrollArea>

using namespace corvane;
using corvane::testing::awaitTask;
using corvane::testing::MainWindowFixture;
using ui::DesktopSection;

namespace {

// Fills four fields and leaves the others at their defaults. The logo test relies on this: its
// "Plain" organization has no logo address.
session::UserOrganization organization(const QString& id, const QString& name, const QString& slug, const QString& role)
{
    session::UserOrganization result;
    result.id = id;
    result.name = name;
    result.slug = slug;
    result.role = role;
    return result;
}

// Clicks the row of a dialog whose accessible name is the text.
bool clickRow(QWidget* dialog, const QString& name)
{
    // Hidden rows do not count, and the name must match in full as plain text, markup characters
    // included. False means that nothing was clicked, which is why the callers wrap the call in
    // QVERIFY.
    for (ui::TileButton* row : dialog->findChildren<ui::TileButton*>())
        if (row->accessibleName() == name && row->isVisible()) {
            // Return right after the click: it can close the dialog that owns the rows still in
            // the list.
            row->click();
            return true;
        }
    return false;
}

} // namespace

// The filter and initials tests call plain functions with data rows, while the others drive a
// signed-in shell through the fixture. A dialog test starts the dialog's task detached, fetches
// the dialog from the fixture, acts on it, and then polls for the effect, since the task goes on
// only when the event loop runs.
class TestSwitcherAndSearch : public QObject {
    Q_OBJECT
private:
    // Made anew by init() for each test function and each data row, so a switched organization or
    // a recorded service call does not leak into the next one.
    std::unique_ptr<MainWindowFixture> f;

    // Looked up on each call and not kept, because screenshots() replaces the fixture in the
    // middle of the test.
    ui::MainScaffoldState& state() const { return f->home()->state(); }

    // Organizations the session should know from the start must be given to the backend before
    // this call. Those set afterwards are seen only once something reloads them.
    void openSignedIn() { QVERIFY(f->openSignedInShell()); }

private Q_SLOTS:
    void init() { f = std::make_unique<MainWindowFixture>(); }
    void cleanup() { f.reset(); }

    void theSwitcherFilters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty") << "" << QStringList { "o1", "o2", "o3", "o4" };
        // Three organizations match, each through another field: o2 by its role "developer", o3 by
        // its name "Developers United" and o4 by its slug "devtools-gmbh".
        QTest::newRow("role by its raw text, any case") << "DEV" << QStringList { "o2", "o3", "o4" };
        // The query is trimmed to "acme" before it is compared. Untrimmed, the blanks would keep
        // it from matching either the name or the slug.
        QTest::newRow("blanks around") << "  acme " << QStringList { "o1" };
        QTest::newRow("slug") << "devtools-gmbh" << QStringList { "o4" };
        // This is the German word for the role of o2. The filter looks at the stored role and not
        // at the label a user sees, so nothing is kept.
        QTest::newRow("translated role label does not match") << "entwickler" << QStringList {};
        QTest::newRow("nothing") << "zzz" << QStringList {};
    }
    void theSwitcherFilters()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        const QList<session::UserOrganization> all {
            organization("o1", "ACME", "acme", "admin"),
            organization("o2", "Beta", "beta", "developer"),
            organization("o3", "Developers United", "united", "admin"),
            organization("o4", "Tools", "devtools-gmbh", "owner"),
        };
        QStringList kept;
        for (const session::UserOrganization& o : ui::OrganizationSwitcherDialog::filter(all, query))
            kept.append(o.id);
        // Comparing the lists also fixes the order: the filter must keep the organizations in the
        // order they came in.
        QCOMPARE(kept, ids);
    }

    void theSwitcherListsReloadedOrganizationsAndSwitches()
    {
        openSignedIn();
        // Set after the sign-in, so the session still holds the earlier list. The new name of
        // org-b can reach the dialog only if opening the switcher loads the organizations again.
        // Its tags check that a name is passed on as plain text.
        f->backend().setOrganizations({
            QJsonObject { { "id", "org-a" }, { "name", "Alpha" }, { "slug", "alpha" }, { "role", "admin" },
                { "projectCount", 2 } },
            QJsonObject { { "id", "org-b" }, { "name", "Beta <b>GmbH</b>" }, { "slug", "beta" },
                { "role", "developer" }, { "projectCount", 1 } },
        });
        // Started without waiting, since the click that answers the dialog comes later in this
        // same test.
        core::spawnDetached(state().showOrganizationSwitcher());
        auto* dialog = f->openDialog<ui::OrganizationSwitcherDialog>();
        QVERIFY(dialog);
        // Reloaded before it opened; the selected one first marked.
        QCOMPARE(dialog->shownOrganizationIds(), (QStringList { "org-a", "org-b" }));
        // The focus may arrive only after some turns of the event loop, so it is polled for before
        // any typing.
        QTRY_VERIFY(dialog->filterField()->hasFocus());
        QTest::keyClicks(dialog->filterField(), QStringLiteral("zzz"));
        QVERIFY(dialog->showsNoResults());
        dialog->filterField()->clear();
        QVERIFY(!dialog->showsNoResults());
        // This also shows that clearing the field brought the rows back, because clickRow() passes
        // over hidden ones.
        QVERIFY(clickRow(dialog, QStringLiteral("Beta <b>GmbH</b>")));
        QTRY_COMPARE(f->session().selectedOrganizationId(), QStringLiteral("org-b"));
        // The whole list is compared: the switch causes one load, for the new organization, and no
        // second one.
        QTRY_COMPARE(f->services->calls, QStringList { "load beta reuse" });
    }

    void pickingTheSelectedOrganizationOrClosingChangesNothing()
    {
        openSignedIn();
        core::spawnDetached(state().showOrganizationSwitcher());
        auto* dialog = f->openDialog<ui::OrganizationSwitcherDialog>();
        // Alpha is the organization already selected. Its row closes the dialog like any other,
        // but no switch may follow.
        QVERIFY(clickRow(dialog, QStringLiteral("Alpha")));
        QTRY_VERIFY(f->navigator()->openDialogs().isEmpty());
        core::spawnDetached(state().showOrganizationSwitcher());
        // The first dialog has closed, so the pointer has to be fetched again before it is used.
        dialog = f->openDialog<ui::OrganizationSwitcherDialog>();
        dialog->closeButton()->click();
        QTRY_VERIFY(f->navigator()->openDialogs().isEmpty());
        // That nothing happens cannot be polled for. The short wait gives a late switch or load
        // time to show up before the checks.
        QTest::qWait(20);
        QCOMPARE(f->session().selectedOrganizationId(), QStringLiteral("org-a"));
        QVERIFY(f->services->calls.isEmpty());
    }

    void aUserWithoutOrganizationsGetsNoDialog()
    {
        // Set before the sign-in, so the session starts with an empty list.
        f->backend().setOrganizations({});
        openSignedIn();
        // Waiting directly works here because no dialog opens and the task ends by itself. With a
        // dialog open, nothing in this test would answer it.
        const std::optional<QString> chosen = awaitTask(ui::showOrganizationSwitcherDialog(f->home(), f->session()));
        QCOMPARE(chosen, std::nullopt);
        QVERIFY(f->navigator()->openDialogs().isEmpty());
    }

    void searchTargetsInTheirOrder()
    {
        openSignedIn();
        const l10n::AppLocalizations& texts = l10n::AppLocalizations::of(f->home());
        // Built from three sources in a fixed order: the five fixed targets, then the snapshot's
        // projects, then the session's organizations. With two projects and two organizations that
        // makes nine.
        QList<ui::SearchTarget> targets = ui::SearchTarget::build(texts, f->session(), state().workspace().snapshot());
        QStringList titles;
        for (const ui::SearchTarget& target : targets)
            titles.append(target.title);
        QCOMPARE(titles,
            (QStringList { texts.local_search_projects_title(), texts.local_search_remote_development_title(),
                texts.local_search_dev_setup_title(), texts.local_search_settings_title(),
                texts.local_docs_page_label(), "Alpha One", "Alpha Two", "Alpha", "Beta" }));
        // Positions follow from that order: 0 to 4 are fixed, 5 and 6 are projects, 7 and 8 are
        // organizations. A new fixed target would shift each index used below.
        QVERIFY(targets.at(4).isDocs);
        QCOMPARE(targets.at(5).subtitle, QStringLiteral("/work/alpha/alpha-one"));
        QCOMPARE(targets.at(8).organizationId, QStringLiteral("org-b"));
        // An organization result carries the settings section as its destination, besides the id
        // to switch to.
        QCOMPARE(targets.at(8).section, DesktopSection::settings);
        // Without a snapshot: the five fixed targets and the organizations.
        QCOMPARE(ui::SearchTarget::build(texts, f->session(), std::nullopt).size(), 7);

        // Their pictures.
        QCOMPARE(ui::SearchResultLeading::glyphFor(targets.at(1)), QStringLiteral("terminal"));
        QCOMPARE(ui::SearchResultLeading::glyphFor(targets.at(4)), QStringLiteral("menu_book"));
        // A project result has no glyph, unlike the fixed targets above.
        QVERIFY(ui::SearchResultLeading::glyphFor(targets.at(5)).isEmpty());
    }

    void theSearchFilters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("empty keeps all") << "" << QStringList { "Projects", "Settings", "Shop", "Acme" };
        // The trimmed "org" is found in the subtitles "Organize things" and "Organization". None
        // of the four titles contains it.
        QTest::newRow("subtitle, any case, blanks around") << "  ORG " << QStringList { "Settings", "Acme" };
        // Only the subtitle holds this path, so the row fails if the filter looks at titles alone.
        QTest::newRow("a folder path, not the name") << "/work/acme/shop-web" << QStringList { "Shop" };
        // A match may start anywhere in a word, not just at its beginning.
        QTest::newRow("inside a word") << "hop" << QStringList { "Shop" };
        QTest::newRow("nothing") << "zzz" << QStringList {};
    }
    void theSearchFilters()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        // Title and subtitle are all the filter needs. The other fields keep their defaults.
        QList<ui::SearchTarget> targets(4);
        targets[0].title = "Projects";
        targets[0].subtitle = "Switch to the projects section";
        targets[1].title = "Settings";
        targets[1].subtitle = "Organize things";
        targets[2].title = "Shop";
        targets[2].subtitle = "/work/acme/shop-web";
        targets[3].title = "Acme";
        targets[3].subtitle = "Organization";
        QStringList kept;
        for (const ui::SearchTarget& target : ui::SearchTarget::filter(targets, query))
            kept.append(target.title);
        QCOMPARE(kept, titles);
    }

    void aLongSubtitleShowsOnTwoLines()
    {
        openSignedIn();
        ui::SearchTarget target;
        target.title = QStringLiteral("Netzkarte");
        // The path has no blanks, so it must be broken inside, and it is long enough that two
        // lines cannot hold it.
        target.subtitle = QStringLiteral(
            "/work/wt/a-rather-long-folder/build/demo/home/Documents/corvane/nordlicht/"
            "netzkarte/and/some/more/folders/below/it/and/even/more/folders/that/do/not/fit/into/two/lines/of/text");
        // With a single target the dialog has one result row, which is what makes the label count
        // below predictable.
        auto* dialog = new ui::SearchDialog(f->session(), { target });
        // The dialog and the navigator are passed as parameters, not captured. The lambda object
        // is gone at the end of this statement while its coroutine goes on waiting; parameters are
        // copied into the coroutine's frame, but captures would die with the lambda.
        core::spawnDetached([](ui::SearchDialog* opened, ui::RouteStack* navigator) -> QCoro::Task<> {
            co_await opened->open(navigator);
        }(dialog, f->navigator()));
        QVERIFY(f->openDialog<ui::SearchDialog>());
        // Gives the layout time to run, since the lines and sizes read below depend on the final
        // width.
        QTest::qWait(20);
        QList<ui::ElidedLabel*> labels = dialog->findChildren<ui::ElidedLabel*>();
        // One label for the title and one for the subtitle, in that order, so index 1 is the
        // subtitle.
        QCOMPARE(labels.size(), 2);
        ui::ElidedLabel* subtitle = labels.at(1);
        QCOMPARE(subtitle->shownLines().size(), 2);
        QVERIFY(subtitle->isElided());
        // The whole row is in view, both lines included.
        auto* scroll = dialog->findChild<QScrollArea*>();
        // The label's rectangle in the viewport's coordinates. The two widgets have different
        // origins, so the label's own position could not be compared directly.
        const QRect inViewport(subtitle->mapTo(scroll->viewport(), QPoint(0, 0)), subtitle->size());
        QVERIFY(scroll->viewport()->rect().contains(inViewport));
        // Two shown lines do not prove that there is room for them, so the height is checked
        // against the font as well.
        QVERIFY(subtitle->height() >= 2 * QFontMetrics(subtitle->font()).height());
        // Closes the dialog so that the detached open() is not left waiting for an answer.
        dialog->dismissWithoutResult();
    }

    void anOrganizationResultSwitchesThenShowsTheSettings()
    {
        openSignedIn();
        core::spawnDetached(state().openSearch(state().workspace().snapshot()));
        auto* dialog = f->openDialog<ui::SearchDialog>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->field()->hasFocus());
        QTest::keyClicks(dialog->field(), QStringLiteral("beta"));
        // The query has to narrow the list to the organization, leaving out the projects and the
        // fixed targets.
        QCOMPARE(dialog->shownTitles(), QStringList { "Beta" });
        QVERIFY(clickRow(dialog, QStringLiteral("Beta")));
        QTRY_COMPARE(state().sections().section(), DesktopSection::settings);
        // Compared without waiting, right after the section has changed. The switch must therefore
        // come first; settings shown earlier would still belong to the old organization.
        QCOMPARE(f->session().selectedOrganizationId(), QStringLiteral("org-b"));
    }

    void sectionResultsCarryOut()
    {
        openSignedIn();
        const l10n::AppLocalizations& texts = l10n::AppLocalizations::of(f->home());
        // Dev setup clears the filter.
        awaitTask(state().activateDevSetupTab(QStringLiteral("p-a1")));
        core::spawnDetached(state().openSearch(state().workspace().snapshot()));
        QVERIFY(clickRow(f->openDialog<ui::SearchDialog>(), texts.local_search_dev_setup_title()));
        // The tab was opened for p-a1 above so that there is a filter to clear. The clearing is
        // what is polled for.
        QTRY_COMPARE(state().sections().projectFilter(), std::nullopt);
        QCOMPARE(state().sections().section(), DesktopSection::devSetup);

        // A project reloads the list and the snapshot quietly first.
        const qsizetype requests = f->backend().projectRequests().size();
        core::spawnDetached(state().openSearch(state().workspace().snapshot()));
        QVERIFY(clickRow(f->openDialog<ui::SearchDialog>(), QStringLiteral("Alpha Two")));
        QTRY_COMPARE(state().sections().section(), DesktopSection::projects);
        // Counted from the number taken before the search opened, so requests made by the sign-in
        // do not matter. One more means that the project list was loaded once.
        QCOMPARE(f->backend().projectRequests().size(), requests + 1);
        // Like the request count, this is read without waiting once the section is shown, so both
        // reloads have to be under way before the section changes.
        QCOMPARE(f->services->calls, QStringList { "load alpha reuse" });

        // Closing by a click outside does nothing.
        core::spawnDetached(state().openSearch(state().workspace().snapshot()));
        f->openDialog<ui::SearchDialog>()->dismissWithoutResult();
        QTRY_VERIFY(f->navigator()->openDialogs().isEmpty());
        // The section is still the one the project result chose.
        QCOMPARE(state().sections().section(), DesktopSection::projects);
    }

    // The rule behind the rows: the text is split at characters that are neither Latin letters nor
    // digits. Two or more parts give the first character of the first two, a single part gives up
    // to two characters, and the result is in capitals.
    void projectInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << "Shop Frontend"
                                   << ""
                                   << "SF";
        // A single part gives its first two letters: "backend" becomes "BA".
        QTest::newRow("one word") << "backend"
                                  << ""
                                  << "BA";
        // One letter stays alone and is not padded to two.
        QTest::newRow("one letter") << "x"
                                    << ""
                                    << "X";
        // The "ü" separates like a hyphen does, so the parts are "ber" and "tool", which give
        // "BT".
        QTest::newRow("letters outside A-Z split") << "über-tool"
                                                   << ""
                                                   << "BT";
        // A name of blanks counts as missing. The slug splits into "crm" and "2", and a digit is
        // as good as a letter: "C2".
        QTest::newRow("blank name, the slug") << "   "
                                              << "crm-2"
                                              << "C2";
        // Neither the name nor the empty slug leaves a usable part, so the fixed letters stand in.
        QTest::newRow("only punctuation") << "--- !!"
                                          << ""
                                          << "CV";
    }
    void projectInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QFETCH(QString, initials);
        QCOMPARE(ui::projectInitials(name, slug), initials);
    }

    void iconsAndLogosFallBack()
    {
        openSignedIn();
        // A copy: the addresses set below do not touch the session, and the lookups are given this
        // list explicitly.
        QList<session::UserProject> projects = f->session().projects();
        projects[0].iconUrl = QStringLiteral(" /media/icons/a1.png ");
        projects[1].iconUrl = QStringLiteral("file:///nowhere/icon.png");
        const QString base = f->session().backendUrl();
        // The blanks around the address are cut off, and a path beginning with a slash is put
        // behind the backend's address.
        QCOMPARE(ui::projectIconUrlForProject(f->session(), "p-a1", projects), base + "/media/icons/a1.png");
        // An address that already has a scheme is passed on as it is.
        QCOMPARE(
            ui::projectIconUrlForProject(f->session(), "p-a2", projects), QStringLiteral("file:///nowhere/icon.png"));
        // An unknown project id gives no address, not an empty one.
        QCOMPARE(ui::projectIconUrlForProject(f->session(), "p-zz", projects), std::nullopt);

        // A file that is not there: the initials tile.
        const workspace::WorkspaceProject project = state().workspace().snapshot()->projects().at(1);
        std::unique_ptr<QWidget> tile(
            ui::buildProjectIconTile(project, QStringLiteral("file:///nowhere/icon.png"), 36));
        auto* image = qobject_cast<ui::MediaImage*>(tile.get());
        QVERIFY(image);
        // The file is found missing only when the image loads, so the fallback is polled for.
        QTRY_VERIFY(image->showsFallback());
        // The fallback tile is a child of the image widget. Index 1 of the snapshot is "Alpha
        // Two", hence "AT".
        QCOMPARE(tile->findChild<ui::IconTile*>()->text(), QStringLiteral("AT"));
        // With neither a project nor an address there is nothing to load, and the function returns
        // the icon tile itself, not an image around it.
        std::unique_ptr<QWidget> none(ui::buildProjectIconTile(std::nullopt, std::nullopt, 36));
        QCOMPARE(qobject_cast<ui::IconTile*>(none.get())->glyph(), QStringLiteral("folder"));

        session::UserOrganization broken = organization("o9", "Broken", "broken", "admin");
        broken.logoUrl = QStringLiteral("file:///nowhere/logo.png");
        ui::OrganizationLogo logo(f->session(), broken, 40);
        // This logo has an address, so it falls back only after its load has failed. The one below
        // has none and must show the fallback from the start.
        QTRY_VERIFY(logo.showsFallback());
        ui::OrganizationLogo plain(f->session(), organization("o8", "Plain", "plain", "admin"), 40);
        QVERIFY(plain.showsFallback());
        QVERIFY(plain.logoUrl().isEmpty());
    }

    // 14 px lie between the filter field and the list (or the empty
    // result) of the switcher and the search.
    void theListSits14PixelsBelowTheField()
    {
        openSignedIn();
        // Both edges are measured in the dialog's coordinates, because the two widgets need not
        // share a parent. A field ending at y = 60 and a list starting at y = 74 give 14.
        const auto gapBelowField = [](ui::FilterListDialog* dialog, QWidget* below) {
            QWidget* field = dialog->filterField();
            const int fieldBottom = field->mapTo(dialog, QPoint(0, field->height())).y();
            return below->mapTo(dialog, QPoint(0, 0)).y() - fieldBottom;
        };
        core::spawnDetached(state().showOrganizationSwitcher());
        auto* switcher = f->openDialog<ui::OrganizationSwitcherDialog>();
        QVERIFY(switcher);
        auto* list = switcher->findChild<QScrollArea*>();
        QVERIFY(list);
        // Polled because the layout may still be settling when the dialog is first found.
        QTRY_COMPARE(gapBelowField(switcher, list), 14);
        switcher->dismissWithoutResult();
        QTRY_VERIFY(f->navigator()->openDialogs().isEmpty());

        core::spawnDetached(state().openSearch(state().workspace().snapshot()));
        auto* search = f->openDialog<ui::SearchDialog>();
        QVERIFY(search);
        QTRY_COMPARE(gapBelowField(search, search->findChild<QScrollArea*>()), 14);
        search->field()->setText(QStringLiteral("nichts dergleichen"));
        // Looked up by its automation id, which does not depend on the language of the shown text.
        QWidget* empty = ui::findByAutomationId(search, QStringLiteral("local-search-no-results"));
        QVERIFY(empty);
        QTRY_COMPARE(gapBelowField(search, empty), 14);
        search->dismissWithoutResult();
        QTRY_VERIFY(f->navigator()->openDialogs().isEmpty());
    }

    void screenshots()
    {
        // Both themes run the same sequence, and the theme's name ends up in the file names, as in
        // "org-switcher-dark".
        for (const bool dark : { false, true }) {
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            // The old fixture is destroyed before the next is built. Assigning directly would
            // create the second while the first still exists.
            f.reset();
            f = std::make_unique<MainWindowFixture>();
            f->backend().setOrganizations({
                QJsonObject { { "id", "org-a" }, { "name", "Alpha" }, { "slug", "alpha" }, { "role", "admin" },
                    { "projectCount", 2 } },
                QJsonObject { { "id", "org-b" }, { "name", "Beta Softwareentwicklung und Beratung GmbH & Co. KG" },
                    { "slug", "beta" }, { "role", "developer" }, { "projectCount", 1 } },
                QJsonObject { { "id", "org-c" }, { "name", "Gamma" }, { "slug", "gamma" }, { "role", "owner" },
                    { "projectCount", 14 } },
            });
            // Chosen before the shell opens, so that its widgets are built in the theme of the
            // picture.
            f->setDark(dark);
            openSignedIn();

            core::spawnDetached(state().showOrganizationSwitcher());
            auto* switcher = f->openDialog<ui::OrganizationSwitcherDialog>();
            QVERIFY(switcher);
            f->saveScreenshot(QStringLiteral("org-switcher-") + theme);

            switcher->dismissWithoutResult();
            // Waits until the switcher is gone, so that it is not in the pictures of the search.
            QTRY_VERIFY(f->navigator()->openDialogs().isEmpty());

            core::spawnDetached(state().openSearch(state().workspace().snapshot()));
            auto* search = f->openDialog<ui::SearchDialog>();
            QVERIFY(search);
            f->saveScreenshot(QStringLiteral("search-results-") + theme);
            // The same dialog is used for both pictures, first with its full list and then with a
            // query that matches nothing.
            search->field()->setText(QStringLiteral("nichts dergleichen"));
            f->saveScreenshot(QStringLiteral("search-no-results-") + theme);
            search->dismissWithoutResult();
            QTRY_VERIFY(f->navigator()->openDialogs().isEmpty());
        }
    }
};

CORVANE_TEST_MAIN(TestSwitcherAndSearch)
#include "tst_switcher_and_search.moc"
