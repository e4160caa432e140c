// The overview page's script in a real browser (Debian's headless
// Chromium): polling and re-rendering, the language choice, start and stop
// with their answers, the two dialogs, names that could break a handler,
// and screenshots of the cards in both colour schemes. The page is served
// from a stand-in of the agent's API, whose answers each test sets; the
// last case runs against the real agent.

#include "agent_test_world.h"
#include "fakes/browser/headless_chromium.h"
#include "fakes/http/answer_gate.h"
#include "fakes/http/fake_http_peer.h"
#include "support/test_environment.h"

#include "remote/agent/workspace_agent_overview_html.h"
#include "remote/agent/workspace_agent_overview_project.h"
#include "remote/agent/workspace_agent_service.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

using namespace corvane;
using namespace corvane::remote;
using namespace corvane::testing;
using net::HttpRequest;
using net::HttpResponse;

namespace {

// The width holds for the screenshots too; saveScreenshot() changes just the height.
const QSize kViewport(1180, 760);

// Leaves description and remoteUrl unset; a test that needs an open link sets the address itself.
WorkspaceAgentOverviewProject overviewProject(const QString& id, const QString& slug, const QString& name,
    const QString& status, bool needsClone = false, const QStringList& missing = {})
{
    WorkspaceAgentOverviewProject project;
    project.projectId = id;
    project.projectSlug = slug;
    project.projectName = name;
    project.status = status;
    project.needsClone = needsClone;
    project.missingDependencies = missing;
    return project;
}

// One card for each state of the buttons: p-shop runs and can be stopped, p-docs can be started,
// p-app has a disabled start button. The tests find the cards by these ids, so a change here
// reaches most of them.
QList<WorkspaceAgentOverviewProject> threeCards()
{
    WorkspaceAgentOverviewProject running = overviewProject(
        QStringLiteral("p-shop"), QStringLiteral("shop"), QStringLiteral("Kundenportal"), QStringLiteral("running"));
    running.description = QStringLiteral("Web-Frontend und API des Kundenportals.");
    running.remoteUrl = QStringLiteral("https://ws-1.gateway.example.test/project/shop/");
    WorkspaceAgentOverviewProject stopped = overviewProject(
        QStringLiteral("p-docs"), QStringLiteral("docs"), QStringLiteral("Dokumentation"), QStringLiteral("stopped"));
    stopped.description = QStringLiteral("Handbuch und Architektur-Notizen.");
    // Needs a clone and lacks tools at once. The missing tools decide: the card shows the disabled
    // button that opens the tools dialog.
    WorkspaceAgentOverviewProject missing
        = overviewProject(QStringLiteral("p-app"), QStringLiteral("mobile-app"), QStringLiteral("Mobile App"),
            QStringLiteral("stopped"), true, { QStringLiteral("Code-Server"), QStringLiteral("Flutter") });
    return { running, stopped, missing };
}

QByteArray listJson(const QList<WorkspaceAgentOverviewProject>& projects)
{
    return WorkspaceAgentOverviewProject::listJson(projects).toJson();
}

// A QJsonDocument holds an array or an object, not a bare string, so the text travels in an array
// of one: a"b becomes ["a\"b"], and cutting the first and last character leaves "a\"b". Quotes,
// backslashes and line breaks are escaped on the way, so any selector or text can be put into a
// script.
QString js(const QString& text)
{
    // A script string literal of the text.
    return QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

class TestOverviewPageScript : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<HeadlessChromium> m_browser;
    std::unique_ptr<FakeHttpPeer> m_site;
    // What the page's HTML is built from. m_projectsAnswer is what later polls bring: a test that
    // sets just one of the two sees its cards replaced at the next poll.
    QList<WorkspaceAgentOverviewProject> m_pageProjects;
    WorkspaceAgentOverviewContext m_context;
    QString m_language = QStringLiteral("de");
    HttpResponse m_projectsAnswer;
    HttpResponse m_actionAnswer = HttpResponse::json(200, QJsonDocument(QJsonObject { { "status", "running" } }));
    // Not owned: it points to a gate on the stack of the running test. Null lets start and stop
    // answer at once, and init() clears it for the next test.
    AnswerGate* m_actionGate = nullptr;

    // The stand-in agent: the page made from m_pageProjects, the project
    // list answer and the start and stop answer the test sets.
    void serve()
    {
        // Replaces the server of the test before, along with the requests it had recorded, so
        // counts start at zero.
        m_site = std::make_unique<FakeHttpPeer>();
        m_site->route("GET", QStringLiteral("/"), [this](HttpRequest) -> QCoro::Task<HttpResponse> {
            co_return HttpResponse::html(200,
                buildWorkspaceAgentOverviewHtml(m_context, QStringLiteral("ws-1.gateway.example.test"), m_language,
                    m_pageProjects, QStringLiteral("ubuntu")));
        });
        m_site->route("GET", QStringLiteral("/api/overview/projects"),
            [this](HttpRequest) -> QCoro::Task<HttpResponse> { co_return m_projectsAnswer; });
        m_site->routePrefix(
            "POST", QStringLiteral("/api/agent/projects/"), [this](HttpRequest) -> QCoro::Task<HttpResponse> {
                // Holds the answer back so that a test can look at the page while its request is
                // under way. The coroutine reads `this` through its closure after the wait, so the
                // stored handler has to live until the answer is out.
                if (m_actionGate)
                    co_await m_actionGate->wait();
                // Read after the wait, so a test may still change the answer until it opens the
                // gate.
                co_return m_actionAnswer;
            });
    }

    // The query includes its question mark. A failed check returns from this helper, not from the
    // calling test, which goes on with the failure recorded.
    void openPage(const QString& query = {}, bool dark = false)
    {
        QVERIFY2(m_browser->open(m_site->url(QStringLiteral("/") + query), kViewport, dark),
            qPrintable(m_browser->errorString()));
    }

    QJsonValue eval(const QString& expression) { return m_browser->evaluate(expression); }
    // A selector that matches nothing gives an empty text in place of a script error, so a failed
    // comparison shows what was expected.
    QString text(const QString& selector)
    {
        return eval(QStringLiteral("(document.querySelector(%1) || {}).textContent || ''").arg(js(selector)))
            .toString();
    }
    // Counts by the beginning of the path, so "/api/agent/" covers the start and stop of every
    // project.
    int requests(const QByteArray& method, const QString& pathStart)
    {
        int count = 0;
        for (const HttpRequest& request : m_site->requests())
            count += request.method == method && request.path.startsWith(pathStart) ? 1 : 0;
        return count;
    }
    void saveScreenshot(const QString& name)
    {
        // The whole page, at its own height.
        const int height = eval(QStringLiteral("document.documentElement.scrollHeight")).toInt();
        // Stretches the viewport to the document's height, so that nothing is cut off: a page 1400
        // pixels high is taken at 1180 by 1400. An almost empty page still gets 200.
        m_browser->command(QStringLiteral("Emulation.setDeviceMetricsOverride"),
            { { "width", kViewport.width() }, { "height", qMax(height, 200) }, { "deviceScaleFactor", 1 },
                { "mobile", false } });
        const QByteArray png = m_browser->screenshot();
        // Decoding proves that the bytes are a whole PNG before they are written.
        QVERIFY(!QImage::fromData(png, "PNG").isNull());
        // Relative to the working directory of the test run.
        QDir().mkpath(QStringLiteral("screenshots"));
        QFile file(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips all the tests of the class. A browser that is installed
        // but does not start is a failure instead, by the check below.
        if (HeadlessChromium::executable().isEmpty())
            QSKIP("Chromium is not installed (scripts/install-deps.sh installs it)");
        m_browser = std::make_unique<HeadlessChromium>();
        QVERIFY2(m_browser->isReady(), qPrintable(m_browser->errorString()));
    }

    // Tests overwrite these members freely, so each is set again here, before serve() makes them
    // reachable.
    void init()
    {
        m_pageProjects = threeCards();
        m_context = { QStringLiteral("Lena Berger"), QStringLiteral("lena@example.test"), {},
            QStringLiteral("Nordlicht GmbH"), {} };
        m_language = QStringLiteral("de");
        // Matches the cards of the page itself, so a poll changes nothing until a test assigns
        // another answer.
        m_projectsAnswer = HttpResponse::json(200, QJsonDocument::fromJson(listJson(m_pageProjects)));
        m_actionAnswer = HttpResponse::json(200, QJsonDocument(QJsonObject { { "status", "running" } }));
        m_actionGate = nullptr;
        // Comes before the clearing of storage, which needs the address of the new server. A
        // browser keeps localStorage by origin, port included, and a port can come back in a later
        // test.
        serve();
        // A fresh page: no language kept from an earlier test.
        if (m_browser)
            m_browser->command(QStringLiteral("Storage.clearDataForOrigin"),
                { { "origin", m_site->baseUrl().toString() }, { "storageTypes", "all" } }, false);
    }

    void cleanup() { m_site.reset(); }

    // Screenshots of the running, stopped and missing-tools cards, light
    // and dark, and of the missing-tools dialog.
    void screenshots()
    {
        for (const bool dark : { false, true }) {
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            openPage({}, dark);
            // All three cards have to be there before the picture is taken.
            QVERIFY(m_browser->waitFor(QStringLiteral("document.querySelectorAll('.card').length === 3")));
            saveScreenshot(QStringLiteral("overview_cards_") + theme);
            m_browser->setDarkMode(dark);
            eval(QStringLiteral("document.querySelector('[data-project-id=\"p-app\"] .btn-disabled').click()"));
            // The dialog is hidden, not absent, before the click, so its hidden property is what
            // tells.
            QVERIFY(m_browser->waitFor(QStringLiteral("!document.getElementById('missing-dialog').hidden")));
            saveScreenshot(QStringLiteral("overview_missing_tools_") + theme);
        }
        // Both sources are emptied: with the old list answer still in place, a poll would bring
        // the three cards back.
        m_pageProjects.clear();
        m_projectsAnswer = HttpResponse::json(200, QJsonDocument(QJsonObject { { "projects", QJsonArray() } }));
        openPage();
        saveScreenshot(QStringLiteral("overview_empty_light"));
    }

    // A poll that brings a new status re-renders the card: text, class,
    // buttons and the open link; the exact word decides the buttons.
    void pollRerendersCards()
    {
        m_pageProjects = { overviewProject(
            QStringLiteral("p-shop"), QStringLiteral("shop"), QStringLiteral("Shop"), QStringLiteral("stopped")) };
        m_projectsAnswer = HttpResponse::json(200, QJsonDocument::fromJson(listJson(m_pageProjects)));
        // The first page shows a stopped project. From here just the list answer changes, and the
        // page is not loaded again, so a changed card can come from nothing but a poll.
        openPage();
        QVERIFY(m_browser->waitFor(QStringLiteral("document.querySelector('.card .btn-success') !== null")));

        WorkspaceAgentOverviewProject running = m_pageProjects.constFirst();
        running.status = QStringLiteral("running");
        running.remoteUrl = QStringLiteral("https://ws.example.test/project/shop/");
        m_projectsAnswer = HttpResponse::json(200, QJsonDocument::fromJson(listJson({ running })));
        // The 6 s have to be longer than the page's pause between two polls, with room for a slow
        // machine.
        QVERIFY(m_browser->waitFor(QStringLiteral("document.querySelector('.card .btn-danger') !== null"), 6000));
        QCOMPARE(text(QStringLiteral(".card [data-role=status]")), QStringLiteral("Läuft"));
        QCOMPARE(eval(QStringLiteral("document.querySelector('.card [data-role=status]').className")).toString(),
            QStringLiteral("status running"));
        // The link has to carry the address from the poll, as the first page had none.
        QCOMPARE(eval(QStringLiteral("document.querySelector('.card a.btn-open').href")).toString(), running.remoteUrl);
        // The opened page gets neither a handle on this one nor its address as referrer.
        QCOMPARE(eval(QStringLiteral("document.querySelector('.card a.btn-open').rel")).toString(),
            QStringLiteral("noopener noreferrer"));

        // "Running": the running class, but a start button; a script address
        // never becomes a link.
        running.status = QStringLiteral("Running");
        running.remoteUrl = QStringLiteral("javascript:alert(1)");
        m_projectsAnswer = HttpResponse::json(200, QJsonDocument::fromJson(listJson({ running })));
        // The return of the start button marks the moment when this answer has been rendered; the
        // two checks after it then read the new card, not the old one.
        QVERIFY(m_browser->waitFor(QStringLiteral("document.querySelector('.card .btn-success') !== null"), 6000));
        // The class is made from the word in lower case, while the choice of button compares the
        // word as it stands: "Running" thus has the class of a running project and the button of a
        // stopped one.
        QCOMPARE(eval(QStringLiteral("document.querySelector('.card [data-role=status]').className")).toString(),
            QStringLiteral("status running"));
        // No link at all, rather than one with an empty or harmless address.
        QCOMPARE(eval(QStringLiteral("document.querySelectorAll('.card a').length")).toInt(), 0);

        // Each poll asks in the page's language, without cache.
        const HttpRequest poll = m_site->requests("GET", QStringLiteral("/api/overview/projects")).constLast();
        QCOMPARE(poll.header("accept-language"), QByteArray("de"));
        // An agent that answers with an error: the offline text.
        m_projectsAnswer = HttpResponse::text(503, QStringLiteral("down"));
        QVERIFY(
            m_browser->waitFor(QStringLiteral("document.getElementById('message').classList.contains('error')"), 6000));
        QVERIFY(text(QStringLiteral("#message")).startsWith(QStringLiteral("Der Workspace-Agent ist offline.")));
    }

    void languageChoice_data()
    {
        QTest::addColumn<QString>("pageLanguage");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("startLabel");
        // The region is cut off: en-GB selects en, over the page's own de.
        QTest::newRow("query") << "de"
                               << "?lang=en-GB"
                               << "en"
                               << "Remote development"
                               << "Start";
        // Neither the query nor the page's fr can lead to de, so this row needs a browser whose
        // language is German.
        QTest::newRow("unknown query: the browser's language before the page's") << "fr"
                                                                                 << "?lang=xx"
                                                                                 << "de"
                                                                                 << "Remote-Entwicklung"
                                                                                 << "Starten";
        QTest::newRow("Polish") << "de"
                                << "?lang=pl"
                                << "pl"
                                << "Zdalny rozwój"
                                << "Uruchom";
        // Names every object inherits are no languages.
        for (const char* name : { "constructor", "toString", "__proto__", "hasOwnProperty" })
            QTest::addRow("%s", name) << "de" << QStringLiteral("?lang=") + QLatin1String(name) << "de"
                                      << "Remote-Entwicklung"
                                      << "Starten";
    }

    // A stored value that is no language of the page (left by an older page
    // or a link) is forgotten: the page shows its own language, and keeps
    // polling; a status named like an inherited property shows as written.
    void aStoredValueThatIsNoLanguage()
    {
        // The odd word serves twice in this test: here as a status, further down as a stored
        // language.
        WorkspaceAgentOverviewProject odd = overviewProject(
            QStringLiteral("p-shop"), QStringLiteral("shop"), QStringLiteral("Shop"), QStringLiteral("constructor"));
        m_pageProjects = { odd };
        m_projectsAnswer = HttpResponse::json(200, QJsonDocument::fromJson(listJson(m_pageProjects)));
        // localStorage belongs to an origin, so the page has to be open once before a value can be
        // planted for it.
        openPage();
        QVERIFY(m_browser->waitFor(QStringLiteral("document.documentElement.lang === 'de'")));
        // Set behind the page's back; the page reads it at the next load.
        eval(QStringLiteral("localStorage.setItem('rd-overview-lang', 'constructor')"));
        openPage();
        QVERIFY(m_browser->waitFor(QStringLiteral("document.documentElement.lang === 'de'")));
        QCOMPARE(eval(QStringLiteral("document.title")).toString(), QStringLiteral("Remote-Entwicklung"));
        // The bad value is not merely passed over but replaced, so it cannot come up again on a
        // later visit.
        QCOMPARE(eval(QStringLiteral("localStorage.getItem('rd-overview-lang')")).toString(), QStringLiteral("de"));
        // A status without a translation is shown word for word. A lookup that also finds
        // inherited properties would show the text of a function here.
        QCOMPARE(text(QStringLiteral(".card [data-role=status]")), QStringLiteral("constructor"));
        // Polling goes on.
        const qsizetype polls = m_site->requests("GET", QStringLiteral("/api/overview/projects")).size();
        QVERIFY(QTest::qWaitFor(
            [&] { return m_site->requests("GET", QStringLiteral("/api/overview/projects")).size() > polls; }, 6000));
    }
    void languageChoice()
    {
        QFETCH(QString, pageLanguage);
        QFETCH(QString, query);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, startLabel);
        m_language = pageLanguage;
        openPage(query);
        // The lang attribute tells that the script has applied its choice; title and labels are
        // read after that.
        QVERIFY(m_browser->waitFor(QStringLiteral("document.documentElement.lang === %1").arg(js(language))));
        QCOMPARE(eval(QStringLiteral("document.title")).toString(), title);
        QCOMPARE(text(QStringLiteral("#page-title")), title);
        // The p-docs card is used because it is the one of the three with a start button that
        // works.
        QCOMPARE(text(QStringLiteral("[data-project-id=p-docs] .btn-success span")), startLabel);
        // The language is stored without a click, simply because the page settled on it. The visit
        // at the end of this test depends on that.
        QCOMPARE(eval(QStringLiteral("localStorage.getItem('rd-overview-lang')")).toString(), language);
        // Only that a label exists is checked, not its wording, so the table needs no column for
        // it.
        QCOMPARE(eval(QStringLiteral("document.getElementById('missing-close').getAttribute('aria-label')"))
                     .toString()
                     .isEmpty(),
            false);
        // A later visit without a query keeps the stored language.
        openPage();
        // In the row "query" the page is made in de, so en can come from the storage alone.
        QVERIFY(m_browser->waitFor(QStringLiteral("document.documentElement.lang === %1").arg(js(language))));
    }

    // Start of a project that needs a clone: the dialog names it and stays
    // until the answer; polling pauses meanwhile; then the page polls at
    // once.
    void startWithClone()
    {
        // Lives on the stack, so it has to be opened before the test ends; the handler that waits
        // on it would be left hanging otherwise.
        AnswerGate gate;
        m_actionGate = &gate;
        // The blank in the slug has to survive a URL. The name holds both kinds of quotes, a line
        // break and a closing script tag, each of which could break out of an inline handler or of
        // data embedded in the page.
        WorkspaceAgentOverviewProject project = overviewProject(QStringLiteral("p-x"), QStringLiteral("my app"),
            QStringLiteral("O'Neil \"Shop\"\n</script><b>"), QStringLiteral("stopped"), true);
        m_pageProjects = { project };
        m_projectsAnswer = HttpResponse::json(200, QJsonDocument::fromJson(listJson(m_pageProjects)));
        openPage();
        QVERIFY(m_browser->waitFor(QStringLiteral("document.querySelector('.card .btn-success') !== null")));
        eval(QStringLiteral("document.querySelector('.card .btn-success').click()"));
        QTRY_COMPARE(gate.waiting(), 1);
        QVERIFY(!eval(QStringLiteral("document.getElementById('loading-dialog').hidden")).toBool());
        QCOMPARE(text(QStringLiteral("#loading-title")), QStringLiteral("Projekt wird geklont"));
        QCOMPARE(text(QStringLiteral("#loading-message")),
            project.projectName
                + QStringLiteral(" wird gerade geklont. Die Remote-Entwicklung startet danach "
                                 "automatisch."));
        // Polls pause during the action, so the last recorded request is the start.
        const HttpRequest start = m_site->requests().constLast();
        // The path names the project by its slug, with the blank as %20; the id travels in the
        // body.
        QCOMPARE(start.target, QByteArray("/api/agent/projects/my%20app/start"));
        QCOMPARE(QJsonDocument::fromJson(start.body).object(), (QJsonObject { { "projectId", "p-x" } }));
        QCOMPARE(start.header("content-type"), QByteArray("application/json"));
        // Taken while the start is pending. An equal count after the wait shows the pause, which
        // holds as proof only while 2.5 s is longer than the time between two polls.
        const int polls = requests("GET", QStringLiteral("/api/overview/projects"));
        QTest::qWait(2500);
        QCOMPARE(requests("GET", QStringLiteral("/api/overview/projects")), polls);
        gate.open();
        QVERIFY(m_browser->waitFor(QStringLiteral("document.getElementById('loading-dialog').hidden")));
        // The limit of 1 s, against 6 s in the other tests, holds the page to a poll at once
        // instead of at its next regular turn.
        QTRY_VERIFY_WITH_TIMEOUT(requests("GET", QStringLiteral("/api/overview/projects")) > polls, 1000);
        QVERIFY(!eval(QStringLiteral("document.getElementById('message').classList.contains('error')")).toBool());
        // The page's structure is as the server made it.
        QCOMPARE(eval(QStringLiteral("document.querySelectorAll('b').length")).toInt(), 0);
    }

    void failedActions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("path");
        // The text of the answer reaches the user as it stands, so the agent can say why it
        // refused.
        QTest::newRow("refused start") << "[data-project-id=p-docs] .btn-success" << 409 << "Es fehlen noch Tools."
                                       << "Es fehlen noch Tools."
                                       << "/api/agent/projects/docs/start";
        // With no text to show, the page falls back to a general message in its own language.
        QTest::newRow("failed start without text") << "[data-project-id=p-docs] .btn-success" << 500 << ""
                                                   << "Aktion fehlgeschlagen. Bitte erneut versuchen."
                                                   << "/api/agent/projects/docs/start";
        // Uses p-shop, the one running card, as a stop button exists nowhere else.
        QTest::newRow("failed stop") << "[data-project-id=p-shop] .btn-danger" << 500 << "Kaputt."
                                     << "Kaputt."
                                     << "/api/agent/projects/shop/stop";
    }
    void failedActions()
    {
        QFETCH(QString, button);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, message);
        QFETCH(QString, path);
        m_actionAnswer = HttpResponse::text(status, body);
        openPage();
        QVERIFY(m_browser->waitFor(QStringLiteral("document.querySelector(%1) !== null").arg(js(button))));
        // The next successful poll clears the message line, which on a slow
        // machine can come before the test looks: the page notes every
        // message it shows.
        eval(QStringLiteral("window.shown = []; new MutationObserver(function () {"
                            "  var line = document.getElementById('message');"
                            "  if (line.textContent !== '')"
                            "    window.shown.push({ text: line.textContent, error: line.classList.contains('error') });"
                            "}).observe(document.getElementById('message'),"
                            "  { childList: true, characterData: true, subtree: true, attributes: true })"));
        eval(QStringLiteral("document.querySelector(%1).click()").arg(js(button)));
        // Waits on the notes of the observer, not on the message line, which may be empty again by
        // now.
        QVERIFY(m_browser->waitFor(QStringLiteral("window.shown.length > 0")));
        // The last entry counts, since one change of the line can be noted more than once, for the
        // text and for the class.
        QCOMPARE(eval(QStringLiteral("window.shown[window.shown.length - 1].text")).toString(), message);
        QVERIFY(eval(QStringLiteral("window.shown[window.shown.length - 1].error")).toBool());
        // Exactly one request: a failed action is not sent again by the page.
        QCOMPARE(m_site->requests("POST", path).size(), 1);
        // One row of the table saves the picture; the others would overwrite the same file.
        if (status == 409)
            saveScreenshot(QStringLiteral("overview_error_light"));
    }

    // The disabled start button lists the missing tools with the install
    // hint; the close button and the backdrop close the dialog.
    void missingToolsDialog()
    {
        // The query pins the language, because the texts below are compared word for word.
        openPage(QStringLiteral("?lang=en"));
        QVERIFY(m_browser->waitFor(QStringLiteral("document.documentElement.lang === 'en'")));
        eval(QStringLiteral("document.querySelector('[data-project-id=p-app] .btn-disabled').click()"));
        QVERIFY(m_browser->waitFor(QStringLiteral("!document.getElementById('missing-dialog').hidden")));
        QCOMPARE(text(QStringLiteral("#missing-title")), QStringLiteral("Missing tools"));
        // Names the project as on its card, so the name has to pass through the translated
        // sentence.
        QCOMPARE(text(QStringLiteral("#missing-body")),
            QStringLiteral("These tools are missing for “Mobile App”. Install them remotely in the Corvane App under "
                           "Devtools on this workspace, then try again."));
        // Joined into one string, so a single comparison covers the number, the order and the
        // names of the tools from threeCards().
        QCOMPARE(eval(QStringLiteral("[...document.querySelectorAll('#missing-list li strong')].map(e => "
                                     "e.textContent).join('|')"))
                     .toString(),
            QStringLiteral("Code-Server|Flutter"));
        QCOMPARE(text(QStringLiteral("#missing-list li .hint")),
            QStringLiteral("Install remotely on this workspace (Corvane App → Devtools)."));
        // The disabled button opens the dialog and must not send a start.
        QCOMPARE(requests("POST", QStringLiteral("/api/agent/")), 0);
        eval(QStringLiteral("document.getElementById('missing-close').click()"));
        // No wait is needed: click() runs the page's handlers before it returns.
        QVERIFY(eval(QStringLiteral("document.getElementById('missing-dialog').hidden")).toBool());
        eval(QStringLiteral("document.querySelector('[data-project-id=p-app] .btn-disabled').click()"));
        // A click sent to the dialog element itself is what a click on the backdrop amounts to, as
        // a click on the box inside would have another target.
        eval(QStringLiteral("document.getElementById('missing-dialog').click()"));
        QVERIFY(eval(QStringLiteral("document.getElementById('missing-dialog').hidden")).toBool());
    }

    // The page of the real agent: start a project, see it running, stop it.
    void againstTheAgent()
    {
        // The false is workspaceMode, the first member of Options; the others keep their defaults.
        // The world then writes no provisioning files and runs without a workspace backend
        // address.
        AgentTestWorld world(AgentTestWorld::Options { false });
        // The project folder with its repository is created by project(), so the card offers a
        // plain start without a clone.
        world.startServing({ world.project(QStringLiteral("p-shop"), QStringLiteral("shop"), QStringLiteral("Shop")) });
        QVERIFY2(m_browser->open(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(world.port)), kViewport, false),
            qPrintable(m_browser->errorString()));
        QVERIFY(m_browser->waitFor(QStringLiteral("document.querySelector('[data-project-id=p-shop] .btn-success') "
                                                  "!== null")));
        eval(QStringLiteral("document.querySelector('[data-project-id=p-shop] .btn-success').click()"));
        // A real start runs a child process and waits for it to answer. The world allows 10 s for
        // that, so the page gets 15 s: a start that fails shows as the agent's own error first.
        QVERIFY(m_browser->waitFor(
            QStringLiteral("document.querySelector('[data-project-id=p-shop] .btn-danger') !== null"), 15000));
        QCOMPARE(text(QStringLiteral("[data-project-id=p-shop] [data-role=status]")), QStringLiteral("Läuft"));
        eval(QStringLiteral("document.querySelector('[data-project-id=p-shop] .btn-danger').click()"));
        // The start button comes back only when the stop has gone through and the card has been
        // rendered again.
        QVERIFY(m_browser->waitFor(
            QStringLiteral("document.querySelector('[data-project-id=p-shop] .btn-success') !== null"), 15000));
        // Covers everything logged since the world was built, so an error that the page did not
        // show still fails the test, with its text.
        QVERIFY2(world.errors().isEmpty(), qPrintable(world.errors().join('\n')));
    }
};

CORVANE_TEST_MAIN(TestOverviewPageScript)
#include "tst_overview_page_script.moc"
