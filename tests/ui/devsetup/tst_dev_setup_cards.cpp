/*
 * Checks the development-setup widgets and the logic under them without opening the main window:
 * card widths, grouping of tools, the project filter, action bars, cards, queue badges and the
 * fade of project rows. Small builders turn a ToolSpec into the DeveloperToolStatus that the code
 * under test takes, and the tests compare what that code reports or shows. linuxRows() feeds three
 * of the tests, which address its entries by index, so its order matters as much as its content.
 * Most widgets are built directly from a status, with empty callbacks where no click is tested;
 * only the card with a job needs a real install queue.
 */
#include "ui_test_fixture.h"

#include "l10n/app_localizations.h"
#include "ui/devsetup/action_bar_surface.h"
#include "ui/devsetup/dev_setup_categories.h"
#include "ui/devsetup/dev_setup_project_chip.h"
#include "ui/devsetup/dev_setup_project_filter_dialog.h"
#include "ui/devsetup/dev_setup_tool_grid_metrics.h"
#include "ui/devsetup/setup_queue_status_badge.h"
#include "ui/devsetup/setup_tool_action_bar.h"
#include "ui/devsetup/setup_tool_card.h"
#include "ui/devsetup/tool_check_row.h"
#include "ui/kit/color_transition.h"
#include "ui/kit/icon_button.h"
#include "ui/theme/app_colors.h"
#include "ui/tools/asset_or_icon.h"
#include "workspace/progress/tool_check_item.h"
#include "workspace/queue/tool_install_queue_service.h"
#include "workspace/tools/docker_inspector.h"
#include "workspace/tools/platform_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace corvane;
using namespace corvane::ui;
using workspace::DeveloperToolCategory;
using workspace::DeveloperToolStatus;
using State = SetupToolActionBar::State;

// Lets the enum be a column of the data tables, through QTest::addColumn and QFETCH. The macro has
// to stand outside every namespace.
Q_DECLARE_METATYPE(SetupToolActionBar::State)

namespace {

const l10n::AppLocalizations& english()
{
    // Looked up once and kept for the whole run, so the returned reference stays valid for every
    // widget built from it.
    static const auto texts = l10n::lookupAppLocalizations(QStringLiteral("en"));
    return *texts;
}

// The defaults describe a Docker Desktop that is missing but can be installed. A test changes only
// the fields it is about, either by assignment or with a designated initializer.
struct ToolSpec {
    QString executable = QStringLiteral("docker");
    QString name = QStringLiteral("Docker Desktop");
    DeveloperToolCategory category = DeveloperToolCategory::system;
    bool installed = false;
    bool installEnabled = true;
    bool needsAttention = false;
    bool update = false;
    QString installLabel = QStringLiteral("Installieren");
    QString versionLabel = QStringLiteral("Nicht installiert");
};

DeveloperToolStatus make(const ToolSpec& spec)
{
    DeveloperToolStatus::Fields fields;
    fields.executable = spec.executable;
    fields.name = spec.name;
    fields.category = spec.category;
    fields.installed = spec.installed;
    fields.installEnabled = spec.installEnabled;
    fields.needsAttention = spec.needsAttention;
    fields.installLabel = spec.installLabel;
    fields.versionLabel = spec.versionLabel;
    // An available update is not a field of its own but a metadata entry with the text "true".
    // Without an update the key is left out altogether, not set to "false".
    if (spec.update)
        fields.metadata.insert(DeveloperToolStatus::cvUpdateKey, QStringLiteral("true"));
    return DeveloperToolStatus(fields);
}

// For tests that look only at grouping and order: everything besides these three values keeps the
// ToolSpec defaults, so the tool counts as not installed.
DeveloperToolStatus named(const QString& executable, const QString& name, DeveloperToolCategory category)
{
    ToolSpec spec;
    spec.executable = executable;
    spec.name = name;
    spec.category = category;
    return make(spec);
}

// The rows of Linux that the app does not set up as on macOS: Docker's
// engine in each state, a desktop app that installs only on macOS, and Xcode.
QList<DeveloperToolStatus> linuxRows()
{
    using Inspector = workspace::DockerInspector;
    // The executable and the category stay at the ToolSpec defaults, so all five Docker rows share
    // the id "docker" and differ only in their flags and texts.
    const auto docker = [](bool installed, bool attention, bool enabled, const char* action, const QString& label) {
        ToolSpec spec;
        spec.name = QStringLiteral("Docker");
        spec.installed = installed;
        spec.needsAttention = attention;
        spec.installEnabled = enabled;
        spec.installLabel = QString::fromUtf8(action);
        spec.versionLabel = label;
        return make(spec);
    };
    // Starts as an ordinary description with a download address; onlyOnMacOs() below turns it into
    // the status of a row. theLinuxRowsActions() expects that row to offer the download page
    // rather than an installation.
    workspace::ToolDescription cursor { QStringLiteral("Cursor"), QStringLiteral("cursor"),
        DeveloperToolCategory::aiApp, QStringLiteral("Cursor installieren"), QStringLiteral("Editor"), false,
        QStringLiteral("https://downloads.test/cursor") };
    ToolSpec xcode;
    xcode.executable = QStringLiteral("xcode");
    xcode.name = QStringLiteral("Xcode");
    xcode.category = DeveloperToolCategory::mobile;
    xcode.installEnabled = false;
    xcode.versionLabel = workspace::PlatformSupport::unavailableLabel;
    // The order is fixed by the tests that use it: 0 to 4 are the Docker states, 5 is Cursor and 6
    // is Xcode. A new row belongs at the end, or the indexes in theLinuxRowsActions_data() have to
    // move with it.
    return {
        docker(true, true, true, "Docker-Zugriff einrichten", Inspector::noAccessLabel),
        docker(true, true, false, "Neu anmelden", Inspector::loginNeededLabel),
        docker(true, true, true, "Docker starten", Inspector::engineNotRunningLabel),
        docker(false, false, true, "Docker installieren", QStringLiteral("Nicht installiert")),
        docker(false, false, false, "Docker installieren", Inspector::cannotInstallLabel),
        workspace::PlatformSupport::onlyOnMacOs(cursor),
        make(xcode),
    };
}

// Reduces a list to its executables in the same order, so one comparison checks both which tools
// are there and how they are sorted.
QStringList idsOf(const QList<DeveloperToolStatus>& tools)
{
    QStringList ids;
    for (const DeveloperToolStatus& tool : tools)
        ids.append(tool.executable());
    return ids;
}

workspace::WorkspaceProject project(const QString& id, const QString& name, const QString& slug)
{
    workspace::WorkspaceProject::Fields fields;
    fields.id = id;
    fields.name = name;
    fields.slug = slug;
    return workspace::WorkspaceProject(fields);
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once for each row.
class TestDevSetupCards : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and again before every data row, so a theme or platform setting from
    // one does not carry over to the next.
    void init() { testing::resetToLightDesktop(); }

    void gridCardWidths_data()
    {
        // The cards and the gaps of 12 between them fill the width exactly once there is more than
        // one column: 400 is 2 × 194 + 12, and 1000 is 5 × 190.4 + 4 × 12.
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("cardWidth");
        QTest::addColumn<int>("columns");
        // Even a width of zero counts as one column, so a grid that has no size yet still gets a
        // usable column count.
        QTest::newRow("0") << 0.0 << 0.0 << 1;
        QTest::newRow("240") << 240.0 << 240.0 << 1;
        QTest::newRow("300") << 300.0 << 300.0 << 1;
        QTest::newRow("400") << 400.0 << 194.0 << 2;
        QTest::newRow("600") << 600.0 << 192.0 << 3;
        // 750 and 760 lie on either side of a column change. Four cards in 750 would be (750 - 36)
        // / 4 = 178.5 wide, so three of 242 are expected; at 760 four of 181 fit.
        QTest::newRow("750") << 750.0 << 242.0 << 3;
        QTest::newRow("760") << 760.0 << 181.0 << 4;
        QTest::newRow("1000") << 1000.0 << 190.4 << 5;
        QTest::newRow("1500") << 1500.0 << 240.0 << 6;
    }
    void gridCardWidths()
    {
        QFETCH(double, width);
        QFETCH(double, cardWidth);
        QFETCH(int, columns);
        const DevSetupToolGridMetrics metrics = DevSetupToolGridMetrics::forWidth(width);
        // Compared with a tolerance because widths such as 190.4 have no exact binary form. On
        // failure the message prints the width that was calculated.
        QVERIFY2(qAbs(metrics.cardWidth - cardWidth) < 1e-9, qPrintable(QString::number(metrics.cardWidth)));
        QCOMPARE(metrics.columnsIn(width), columns);
    }

    void categoriesKeepTheirOrderAndSortTheIdes()
    {
        // The input mixes the categories and lists the IDEs out of order, so the result cannot
        // come out right by merely copying the list.
        const QList<DeveloperToolStatus> tools {
            named(QStringLiteral("code"), QStringLiteral("VS Code"), DeveloperToolCategory::ide),
            named(QStringLiteral("git"), QStringLiteral("Git"), DeveloperToolCategory::system),
            named(QStringLiteral("idea"), QStringLiteral("IntelliJ IDEA Ultimate Edition"), DeveloperToolCategory::ide),
            named(QStringLiteral("asdf-plugin-java"), QStringLiteral("Java"), DeveloperToolCategory::asdfPlugin),
            named(QStringLiteral("code-server"), QStringLiteral("Code-Server"), DeveloperToolCategory::ide),
            named(QStringLiteral("corvane-extension"), QStringLiteral("Zz Extension"), DeveloperToolCategory::ide),
            named(QStringLiteral("brew"), QStringLiteral("Homebrew"), DeveloperToolCategory::system),
            named(QStringLiteral("fvm"), QStringLiteral("FVM"), DeveloperToolCategory::versionManager),
            // Code units, not the locale: upper case before lower case.
            named(QStringLiteral("aide"), QStringLiteral("aide"), DeveloperToolCategory::ide),
        };
        const QList<DevSetupCategory> categories = DevSetupCategories::build(tools, std::nullopt);
        // All seven categories come back although these tools fill only three of them. The fixed
        // positions are what lets the checks below use at(0), at(1) and at(5).
        QCOMPARE(categories.size(), 7);
        QStringList headingIds;
        for (const DevSetupCategory& category : categories)
            headingIds.append(category.automationId);
        QCOMPARE(headingIds,
            QStringList({ "local-dev-setup-category-system", "local-dev-setup-category-dev-tools",
                "local-dev-setup-category-mobile", "local-dev-setup-category-ai-apps",
                "local-dev-setup-category-ai-terminal", "local-dev-setup-category-ide",
                "local-dev-setup-category-remote-development" }));
        // The heading is a pointer to a member function of the localizations, so a category holds
        // no text itself and is called on the language at hand.
        QCOMPARE((english().*categories.at(5).heading)(), QStringLiteral("IDEs"));
        QCOMPARE(idsOf(categories.at(0).tools), QStringList({ "git", "brew" }));
        // asdf plugins and version managers share one category. Java stays ahead of FVM as in the
        // input, though F comes before J, so this category is not sorted by name.
        QCOMPARE(idsOf(categories.at(1).tools), QStringList({ "asdf-plugin-java", "fvm" }));
        // The extension comes first in spite of its name, "Zz Extension". The others follow by
        // name: Code-Server, IntelliJ, VS Code, and then "aide", because a lower-case a has a
        // higher code unit than any capital letter.
        QCOMPARE(
            idsOf(categories.at(5).tools), QStringList({ "corvane-extension", "code-server", "idea", "code", "aide" }));
        QVERIFY(categories.at(6).tools.isEmpty());
    }

    void aProjectKeepsItsToolsAndTheIdeOrder()
    {
        const QList<DeveloperToolStatus> tools {
            named(QStringLiteral("docker"), QStringLiteral("Docker"), DeveloperToolCategory::system),
            named(QStringLiteral("code"), QStringLiteral("VS Code"), DeveloperToolCategory::ide),
            named(QStringLiteral("git"), QStringLiteral("Git"), DeveloperToolCategory::system),
            named(QStringLiteral("corvane-extension"), QStringLiteral("Zz"), DeveloperToolCategory::ide),
        };
        // A project without components needs Git, cv, Homebrew, asdf and
        // Flutter, and recommends Chrome and the extension.
        const QList<DevSetupCategory> categories
            = DevSetupCategories::build(tools, project(QStringLiteral("p"), QStringLiteral("P"), QStringLiteral("p")));
        // Docker and VS Code drop out because this project neither needs nor recommends them. The
        // categories keep their positions under a project filter, so 0 and 5 still mean system and
        // IDEs.
        QCOMPARE(idsOf(categories.at(0).tools), QStringList({ "git" }));
        QCOMPARE(idsOf(categories.at(5).tools), QStringList({ "corvane-extension" }));
    }

    void theSelectedProjectIsTheFirstWithTheFilterId()
    {
        const workspace::DeveloperWorkspaceSnapshot snapshot(QStringLiteral("/work"), {},
            { project(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a")),
                project(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("b")) });
        QCOMPARE(DevSetupCategories::selectedProject(snapshot, QStringLiteral("b"))->name(), QStringLiteral("B"));
        // An id that no project has, an empty id and no id at all each give no project, so a
        // filter left over from a removed project selects nothing.
        QVERIFY(!DevSetupCategories::selectedProject(snapshot, QStringLiteral("gone")));
        QVERIFY(!DevSetupCategories::selectedProject(snapshot, QString()));
        QVERIFY(!DevSetupCategories::selectedProject(snapshot, std::nullopt));
    }

    void lastCheckedIsLocalDayMonthYearHourMinute()
    {
        // Built without a time zone, so Qt takes it as local time. The 42 seconds are there to
        // show that they are cut off and not rounded up to 09:08.
        const QDateTime savedAt(QDate(2026, 3, 5), QTime(9, 7, 42));
        QCOMPARE(english().local_tool_check_last_checked(DevSetupCategories::lastCheckedTime(savedAt)),
            QStringLiteral("Last checked: 05.03.2026 09:07"));
        // A time stored in UTC shows in local time.
        QCOMPARE(DevSetupCategories::lastCheckedTime(savedAt.toUTC()), QStringLiteral("05.03.2026 09:07"));
    }

    void theFilterMatchesNameOrSlugInAnyCase()
    {
        const QList<workspace::WorkspaceProject> projects {
            project(QStringLiteral("1"), QStringLiteral("Kundenportal"), QStringLiteral("portal-api")),
            project(QStringLiteral("2"), QStringLiteral("API Gateway"), QStringLiteral("gateway")),
            project(QStringLiteral("3"), QStringLiteral("Website"), QStringLiteral("site")),
        };
        // Returns the ids of the matches in the order the dialog would list them, so the checks
        // cover the order as well.
        const auto ids = [&](const QString& query) {
            QStringList found;
            for (const workspace::WorkspaceProject& each : DevSetupProjectFilterDialog::matching(projects, query))
                found.append(each.id());
            return found;
        };
        // The spaces around the query are ignored. "api" is found in the slug "portal-api" of the
        // first project and in the name "API Gateway" of the second.
        QCOMPARE(ids(QStringLiteral("  API ")), QStringList({ "1", "2" }));
        // The hyphen makes this a match on the slug alone: "Kundenportal" contains "portal" but no
        // hyphen.
        QCOMPARE(ids(QStringLiteral("PORTAL-")), QStringList({ "1" }));
        // An empty query filters nothing out.
        QCOMPARE(ids(QString()), QStringList({ "1", "2", "3" }));
        QVERIFY(ids(QStringLiteral("nothing")).isEmpty());
    }

    void actionBarStates_data()
    {
        // The first five columns are the tool's input, the other five what the bar must report. An
        // empty id means that no install button may exist.
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("installEnabled");
        QTest::addColumn<bool>("needsAttention");
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("installLabel");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<bool>("clickable");
        QTest::addColumn<QString>("id");
        const QString install = QStringLiteral("local-dev-setup-tool-pod-install");
        // The tool is installed, needs attention and has an update all at once; the update wins.
        QTest::newRow("update over attention")
            << true << true << true << true << "Installieren" << State::update << "Update"
            << "system_update" << true << install;
        QTest::newRow("attention") << true << true << true << false << "Konfigurieren" << State::attention
                                   << "Configure"
                                   << "link" << true << install;
        // Same flags as the row above. Only the install label differs, and "Starten" in it changes
        // the text to "Start" and the glyph to play_arrow.
        QTest::newRow("attention to start") << true << true << true << false << "Starten" << State::attention << "Start"
                                            << "play_arrow" << true << install;
        // Without installEnabled the state stays attention and keeps its text and glyph, but the
        // bar takes no click and has no install button.
        QTest::newRow("attention, locked")
            << true << false << true << false << "Konfigurieren" << State::attention << "Configure"
            << "link" << false << "";
        // The installed pill has an id of its own, and it is found under that id instead of the
        // install id.
        QTest::newRow("installed") << true << true << false << false << "Installieren" << State::installed
                                   << "Installed"
                                   << "check_circle" << false << "local-dev-setup-tool-pod-status-installed";
        QTest::newRow("install") << false << true << false << false << "Installieren" << State::install << "Install"
                                 << "download" << true << install;
        QTest::newRow("install to start") << false << true << false << false << "Starten" << State::install << "Start"
                                          << "play_arrow" << true << install;
        // A locked tool stays clickable, unlike the locked attention row above. Its text matches
        // the version label "Homebrew fehlt", which the test gives to every row and which does not
        // show in the other states.
        QTest::newRow("locked") << false << false << false << false << "Installieren" << State::locked
                                << "Requires Homebrew"
                                << "lock" << true << install;
    }
    void actionBarStates()
    {
        QFETCH(bool, installed);
        QFETCH(bool, installEnabled);
        QFETCH(bool, needsAttention);
        QFETCH(bool, update);
        QFETCH(QString, installLabel);
        QFETCH(State, state);
        QFETCH(QString, label);
        QFETCH(QString, glyph);
        QFETCH(bool, clickable);
        QFETCH(QString, id);
        ToolSpec spec;
        spec.executable = QStringLiteral("pod");
        spec.name = QStringLiteral("CocoaPods");
        spec.installed = installed;
        spec.installEnabled = installEnabled;
        spec.needsAttention = needsAttention;
        spec.update = update;
        spec.installLabel = installLabel;
        spec.versionLabel = QStringLiteral("Homebrew fehlt");
        // Declared before the bar, whose callback writes to it by reference, so the list outlives
        // the bar.
        QList<DeveloperToolStatus> clicked;
        SetupToolActionBar bar(english(), make(spec), [&](const DeveloperToolStatus& tool) { clicked.append(tool); });
        bar.resize(220, ActionBarSurface_height());
        QCOMPARE(bar.state(), state);
        QCOMPARE(bar.label(), label);
        QCOMPARE(bar.glyph(), glyph);
        QCOMPARE(bar.isClickable(), clickable);
        // The height must still be 34 for every state, so cards in a row line up whatever their
        // tools need.
        QCOMPARE(bar.height(), 34);
        if (!id.isEmpty())
            QVERIFY(bar.findChild<QWidget*>(id));
        else
            QVERIFY(!bar.findChild<QWidget*>(QStringLiteral("local-dev-setup-tool-pod-install")));
        // A click anywhere on a button calls the install action; the bar
        // and the pill take none.
        QWidget* surface = bar.findChildren<QWidget*>().value(0);
        // The bar was resized while hidden, and Qt delivers such a resize when the widget is
        // shown. Only after that is the centre of the surface taken for the click.
        bar.show();
        QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
        QCOMPARE(clicked.size(), clickable ? 1 : 0);
        if (clickable)
            QCOMPARE(clicked.first().executable(), QStringLiteral("pod"));
    }

    // The longest state texts of a card, the rows of tools that Linux does not
    // set up as macOS does, show whole on the narrowest card in every
    // language: they wrap inside the card, below the tool's name.
    void theLinuxLabelsShowWholeOnTheNarrowestCard_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("row");
        // Every language is combined with every row. The table carries the index and not the
        // status, and the test calls linuxRows() again, so both calls must give the same order.
        const QList<DeveloperToolStatus> rows = linuxRows();
        for (const QString& language : l10n::AppLocalizations::supportedLanguages()) {
            for (int row = 0; row < rows.size(); ++row)
                QTest::addRow("%s, %s %s", qPrintable(language), qPrintable(rows.at(row).executable()),
                    qPrintable(rows.at(row).versionLabel()))
                    << language << row;
        }
    }
    void theLinuxLabelsShowWholeOnTheNarrowestCard()
    {
        QFETCH(QString, language);
        QFETCH(int, row);
        const auto texts = l10n::lookupAppLocalizations(language);
        // The narrowest card is searched for instead of written down, so the test follows a change
        // of the grid. The conversion to int rounds down, to the harder case. A width of 760 alone
        // gives 181, so the start value of 1000 never survives.
        int narrowest = 1000;
        for (int width = 200; width <= 2000; ++width)
            narrowest = std::min(narrowest, int(DevSetupToolGridMetrics::forWidth(width).cardWidth));
        // No job is passed, so the card has an action bar; with a job it would show a queue badge
        // instead.
        SetupToolCard card(*texts, linuxRows().at(row), {}, {}, nullptr);
        card.resize(narrowest, DevSetupToolGridMetrics::cardHeight);
        card.show();
        // The lines and boxes below depend on the final layout, so the card has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&card));

        SetupToolActionBar* bar = card.actionBar();
        auto* surface = bar->findChild<ActionBarSurface*>();
        const QStringList lines = surface->labelLines(surface->width());
        // Joining the wrapped lines with spaces must give back the whole label. A shortened text
        // fails here, and so does a word broken in the middle, because the join would put a space
        // into it.
        QCOMPARE(lines.join(QLatin1Char(' ')), bar->label());
        // All lines may be there and still be cut off, so the surface must also be at least as
        // high as the wrapped text needs.
        QVERIFY(surface->size().height() >= surface->heightForWidth(surface->width()));
        // Both boxes are mapped to the card, because positions inside different parents cannot be
        // compared directly. The settings button stands for the area of the tool's name.
        const QRect barBox(bar->mapTo(&card, QPoint(0, 0)), bar->size());
        const QRect nameBox(card.settingsButton()->mapTo(&card, QPoint(0, 0)), card.settingsButton()->size());
        // QRect::bottom() is the last row inside the box, so the bar may start directly below the
        // name but not share a row with it.
        QVERIFY2(barBox.top() > nameBox.bottom(), qPrintable(QString::number(barBox.top())));
        // Leaves at least 8 free rows below the bar: in a card of height 100 the last row of the
        // bar may be 91 at most, and 92 to 99 stay empty.
        QVERIFY2(barBox.bottom() < card.height() - 8, qPrintable(QString::number(barBox.bottom())));
    }

    // What the Linux rows offer: the engine's own action in each state, the
    // download page of a desktop app, nothing for Xcode.
    void theLinuxRowsActions_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<bool>("clickable");
        // The numbers in the first column are positions in linuxRows().
        QTest::newRow("Docker, no access") << 0 << State::attention << "Configure"
                                           << "link" << true;
        // Attention without installEnabled: the bar names what the user has to do but offers no
        // click for it.
        QTest::newRow("Docker, new login needed") << 1 << State::attention << "Log in again"
                                                  << "link" << false;
        QTest::newRow("Docker, not running") << 2 << State::attention << "Start"
                                             << "play_arrow" << true;
        QTest::newRow("Docker, nothing") << 3 << State::install << "Install"
                                         << "download" << true;
        // Locked as in actionBarStates(): the reason shows as the label, and the bar still counts
        // as clickable.
        QTest::newRow("Docker, cannot install here") << 4 << State::locked << "Cannot be installed here"
                                                     << "lock" << true;
        QTest::newRow("Cursor, macOS only") << 5 << State::install << "Download page"
                                            << "open_in_new" << true;
        QTest::newRow("Xcode") << 6 << State::locked << "Not available on this system"
                               << "lock" << true;
    }
    void theLinuxRowsActions()
    {
        QFETCH(int, row);
        QFETCH(State, state);
        QFETCH(QString, label);
        QFETCH(QString, glyph);
        QFETCH(bool, clickable);
        // The action is empty and yet most rows expect a clickable bar, so clickability follows
        // from the tool's status and not from whether a callback was given.
        SetupToolActionBar bar(english(), linuxRows().at(row), {});
        QCOMPARE(bar.state(), state);
        QCOMPARE(bar.label(), label);
        QCOMPARE(bar.glyph(), glyph);
        QCOMPARE(bar.isClickable(), clickable);
    }

    // The Linux rows as cards and as tool check rows, in German and English,
    // light and dark: screenshots/linux_rows_<language>_<brightness>.png.
    void linuxRowsScreenshots()
    {
        const QList<DeveloperToolStatus> rows = linuxRows();
        for (const QString& language : { QStringLiteral("de"), QStringLiteral("en") }) {
            // Held in a variable for the whole loop body and declared before the page, so the
            // texts are released only after the widgets built from them.
            const auto texts = l10n::lookupAppLocalizations(language);
            for (const Brightness brightness : { Brightness::light, Brightness::dark }) {
                QWidget page;
                AppColors::setThemeBrightness(&page, brightness);
                page.setAutoFillBackground(true);
                QPalette palette = page.palette();
                // With autoFillBackground Qt paints the page in the palette's Window colour.
                // Without this the dark widgets would stand on the default background of the
                // desktop.
                palette.setColor(QPalette::Window, AppColorPalette::of(brightness).background);
                page.setPalette(palette);
                auto* grid = new QGridLayout(&page);
                grid->setSpacing(12);
                // Created without a parent; adding it to the grid further down makes it a child of
                // the page, which then deletes it. The same goes for each card and check row.
                auto* check = new QWidget;
                auto* checkRows = new QVBoxLayout(check);
                for (int index = 0; index < rows.size(); ++index) {
                    auto* card = new SetupToolCard(*texts, rows.at(index), {}, {}, nullptr);
                    // The width for 760 is 181, the size at which four cards fit side by side, as
                    // in the grid laid out here.
                    card->setFixedSize(
                        int(DevSetupToolGridMetrics::forWidth(760).cardWidth), DevSetupToolGridMetrics::cardHeight);
                    grid->addWidget(card, index / 4, index % 4);
                    // The item starts as being checked and then receives its result, so the row
                    // shows what that transition makes of the status and no status is set by hand.
                    const workspace::ToolCheckItem item = workspace::ToolCheckItem(
                        rows.at(index).name(), rows.at(index).executable(), workspace::ToolCheckItemStatus::checking)
                                                              .withResult(rows.at(index));
                    // The last argument is true for rows 0 to 5 and false for row 6, the last one.
                    checkRows->addWidget(new ToolCheckRow(*texts, item, index + 1 < rows.size()));
                }
                check->setFixedWidth(560);
                grid->addWidget(check, 2, 0, 1, 4);
                page.show();
                QVERIFY(QTest::qWaitForWindowExposed(&page));
                // The path is relative to the working directory of the test run. mkpath() also
                // succeeds when the folder exists, so each of the four passes can call it.
                QDir().mkpath(QStringLiteral("screenshots"));
                QVERIFY(page.grab().save(
                    QStringLiteral("screenshots/linux_rows_%1_%2.png")
                        .arg(language,
                            brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            }
        }
    }

    void aProjectRowFadesFromTheRowItReplaces()
    {
        const AppColorPalette& colors = AppColorPalette::light();
        const DevSetupProjectChip selected(QStringLiteral("Alpha"), std::nullopt, std::nullopt, true);
        // Taken from a selected row, to serve as the starting colours of the unselected row that
        // replaces it.
        const DevSetupProjectChip::Colors before = selected.shownColors();
        QCOMPARE(before.fill, colors.primarySoft);
        QCOMPARE(before.outline, colors.primary);
        // A row built fresh shows its colours at once.
        DevSetupProjectChip plain(QStringLiteral("Alpha"), std::nullopt, std::nullopt, false);
        QCOMPARE(plain.shownColors().fill, colors.surfaceMuted);
        // An unselected row has a fully transparent outline, so its alpha is compared and not its
        // colour.
        QCOMPARE(plain.shownColors().outline.alpha(), 0);

        // Started before the fade, so the time measured at the end covers all of it.
        QElapsedTimer clock;
        clock.start();
        plain.fadeFrom(before);
        // No event loop has run since fadeFrom(), so the row must show the old colours at once; a
        // first frame in the new colours would be seen as a flicker.
        QCOMPARE(plain.shownColors().fill, before.fill);
        QCOMPARE(plain.shownColors().outline, before.outline);
        // Runs the event loop until the fill has arrived. The outline is then checked without
        // waiting, so both have to finish together.
        QTRY_COMPARE(plain.shownColors().fill, colors.surfaceMuted);
        QCOMPARE(plain.shownColors().outline.alpha(), 0);
        // Proves that the colours faded and did not jump to the end. The 20 ms allow for timers
        // that fire a little early.
        QVERIFY(clock.elapsed() >= ColorTransition::defaultMs - 20);
    }

    void badgeTextsAndSpinnerColours()
    {
        ToolSpec spec;
        const DeveloperToolStatus docker = make(spec);
        // The status made above is a separate value, so changing the spec here leaves it as a
        // missing Docker that has to be installed.
        spec.installed = true;
        spec.installLabel = QStringLiteral("Docker Desktop starten");
        const DeveloperToolStatus dockerToStart = make(spec);
        const AppColorPalette& colors = AppColorPalette::light();

        SetupQueueStatusBadge queued(english(), docker, workspace::ToolInstallTaskStatus::queued);
        QCOMPARE(queued.text(), QStringLiteral("Queued"));
        QCOMPARE(queued.spinnerColor(), colors.textSecondary);
        SetupQueueStatusBadge running(english(), docker, workspace::ToolInstallTaskStatus::running);
        QCOMPARE(running.text(), QStringLiteral("Installing…"));
        QCOMPARE(running.spinnerColor(), colors.primary);
        // The same running status as for the badge above. The text comes from the tool: one that
        // is installed and has a label ending in "starten" is being started, not installed.
        SetupQueueStatusBadge starting(english(), dockerToStart, workspace::ToolInstallTaskStatus::running);
        QCOMPARE(starting.text(), QStringLiteral("Starting…"));
    }

    void aCardWithAJobShowsItsBadgeAndKeepsItsSettings()
    {
        workspace::ToolInstallQueueService queue;
        ToolSpec spec;
        const DeveloperToolStatus docker = make(spec);
        std::optional<workspace::ToolInstallReporter> held;
        // Every run stores its reporter in `held` and replaces the one before. In this test only
        // the Git job gets to run, so `held` belongs to Git.
        const auto runner = [&held] {
            auto [session, reporter] = workspace::ToolInstallSession::create(QStringLiteral("Abgebrochen."));
            held = reporter;
            return session;
        };
        // Git's session stays open until the test ends it, so the queue is kept busy and the
        // Docker job behind it remains queued for the checks below.
        queue.enqueue(QStringLiteral("Git"), runner, make(ToolSpec { .executable = QStringLiteral("git") }));
        const auto task = queue.enqueue(QStringLiteral("Docker"), runner, docker);
        QCOMPARE(task->status(), workspace::ToolInstallTaskStatus::queued);

        QList<QString> calls;
        SetupToolCard card(
            english(), docker, [&](const DeveloperToolStatus&) { calls.append(QStringLiteral("install")); },
            [&](const DeveloperToolStatus&) { calls.append(QStringLiteral("settings")); }, task);
        QCOMPARE(card.objectName(), QStringLiteral("local-dev-setup-tool-docker"));
        // The badge takes the place of the action bar while a job exists, so the tool cannot be
        // installed a second time from its card.
        QVERIFY(!card.actionBar());
        QCOMPARE(card.queueBadge()->text(), QStringLiteral("Queued"));
        card.settingsButton()->click();
        // One entry in the list shows both that the settings still open and that the install
        // action was not called along with them.
        QCOMPARE(calls, QList<QString>({ QStringLiteral("settings") }));
        // Missing: grey; present: green, amber when it needs attention.
        QCOMPARE(card.icon()->glyphColor(), AppColorPalette::light().textSecondary);
        spec.installed = true;
        spec.needsAttention = true;
        SetupToolCard warned(english(), make(spec), {}, {}, nullptr);
        QCOMPARE(warned.icon()->glyphColor(), AppColorPalette::light().warning);
        // Docker has a picture of its own, so the icon does not fall back to a glyph.
        QVERIFY(warned.icon()->showsImage());
        // Docker is cancelled before Git ends. The other way round the queue could move on to
        // Docker and open a new session that nothing here would finish.
        queue.cancel(task);
        held->fail(QStringLiteral("-"));
        // Waits for the queue to come to rest, because `held` and the queue are local and go out
        // of scope right after this.
        QTRY_VERIFY(!queue.isDraining());
    }

private:
    // Has to agree with the height that actionBarStates() compares after building the bar.
    static int ActionBarSurface_height() { return 34; }
};

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestDevSetupCards)
#include "tst_dev_setup_cards.moc"
