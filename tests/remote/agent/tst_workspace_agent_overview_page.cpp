// The overview page as the agent renders it: texts, escaping, initials, the
// cards' buttons and the session panel. Its script is tested in a browser
// (tst_overview_page_script).

#include "support/test_environment.h"

#include "remote/agent/overview_labels.h"
#include "remote/agent/overview_markup.h"
#include "remote/agent/workspace_agent_overview_html.h"
#include "remote/agent/workspace_agent_overview_project.h"

#include <QRegularExpression>
#include <QtTest>

using namespace corvane;
using namespace corvane::remote;

namespace {

// Builds a project with a fixed id, slug and name, which the handler texts expected in cardButtons
// rely on: overviewStop('shop', 'p-1') comes from these values. The default remoteUrl is a plain
// https address, so a running project gets its open link unless a test passes something else.
WorkspaceAgentOverviewProject makeProject(const QString& status, bool needsClone = false,
    const QStringList& missing = {}, const QString& remoteUrl = QStringLiteral("https://ws.example.test/project/shop/"))
{
    WorkspaceAgentOverviewProject project;
    project.projectId = QStringLiteral("p-1");
    project.projectSlug = QStringLiteral("shop");
    project.projectName = QStringLiteral("Shop");
    project.status = status;
    project.remoteUrl = remoteUrl;
    project.needsClone = needsClone;
    project.missingDependencies = missing;
    return project;
}

// Renders with German texts and the operating system "debian" unless a test says otherwise. The
// expected labels "Stoppen" and "Starten" depend on that language default, and the data-os "linux"
// in sessionPanel depends on the fixed "debian".
QString page(const QList<WorkspaceAgentOverviewProject>& projects, const QString& language = QStringLiteral("de"),
    const WorkspaceAgentOverviewContext& context = {}, const QString& host = QStringLiteral("ws-host"))
{
    return buildWorkspaceAgentOverviewHtml(context, host, language, projects, QStringLiteral("debian"));
}

// The markup of the first card.
QString card(const QString& html)
{
    // Cutting the page down to one card keeps a check from being met, or broken, by the same text
    // elsewhere, for instance in the project list embedded as JSON. The result stops before the
    // closing tag.
    const qsizetype start = html.indexOf(QLatin1String("<article class=\"card\""));
    const qsizetype end = html.indexOf(QLatin1String("</article>"), start);
    // With no card on the page the result is an empty string, so a contains() check on it fails
    // instead of matching other markup.
    return start < 0 ? QString() : html.mid(start, end - start);
}

// The HTML of the page without the script elements and the style sheet.
QString body(const QString& html)
{
    // The lazy .*? stops at the first closing tag, so two scripts are removed one by one and the
    // markup between them stays. Without DotMatchesEverythingOption the dot would stop at a line
    // break and a script of several lines would be left in.
    static const QRegularExpression scripts(
        QStringLiteral("<script[^>]*>.*?</script>|<style>.*?</style>"), QRegularExpression::DotMatchesEverythingOption);
    // remove() changes the string in place, so it works on a copy.
    QString text = html;
    return text.remove(scripts);
}

} // namespace

// Qt Test calls the private slots as test functions. One with a partner ending in _data runs once
// per row of it, with QFETCH reading the columns by name, so a column's name and type must agree
// in both.
class TestOverviewPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two words give one letter each, a single word gives its first two, and the result is in
    // upper case. The fallback is used when the text is empty or blank.
    void initials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << "Acme Corp"
                                   << ""
                                   << "AC";
        QTest::newRow("one word") << "acme"
                                  << ""
                                  << "AC";
        // An underscore parts words as a space does: "my_app" gives M and A, not MY.
        QTest::newRow("underscore slug") << ""
                                         << "my_app"
                                         << "MA";
        QTest::newRow("one letter") << "x"
                                    << ""
                                    << "X";
        // A text of blanks alone counts as empty, so the initials come from "org".
        QTest::newRow("blank organization") << "  "
                                            << "org"
                                            << "OR";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "?";
        // Separators alone are not the same as nothing: the result is a single "-", not the "?" of
        // the row before.
        QTest::newRow("only separators") << "--"
                                         << ""
                                         << "-";
        // The first character takes two QChars in UTF-16. Taking one QChar as the initial would
        // cut it in half, so the initials must be counted in whole code points.
        QTest::newRow("outside the basic plane")
            << QString::fromUtf8("\xF0\x9F\x9A\x80 Rocket") << "" << QString::fromUtf8("\xF0\x9F\x9A\x80R");
    }
    void initials()
    {
        QFETCH(QString, text);
        QFETCH(QString, fallback);
        QFETCH(QString, initials);
        QCOMPARE(OverviewMarkup::projectInitials(text, fallback), initials);
    }

    // The rows cover case, outer blanks and a blank inside the name. "darwin" contains "win", so a
    // plain substring search for Windows must not get to it first. A system outside the known
    // families becomes "other", even a Unix like freebsd.
    void operatingSystems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("darwin") << "Darwin"
                                << "macos";
        QTest::newRow("mac os") << " mac os "
                                << "macos";
        QTest::newRow("win32") << "win32"
                               << "windows";
        QTest::newRow("debian") << "debian"
                                << "linux";
        QTest::newRow("freebsd") << "freebsd"
                                 << "other";
    }
    void operatingSystems()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(OverviewMarkup::normalizeOperatingSystem(name), key);
    }

    void scriptStringsKeepEveryName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        // The input holds one apostrophe and one backslash, and each gets exactly one backslash in
        // front. Escaping the apostrophe first and the backslashes afterwards would double the new
        // backslash and let the apostrophe end the script string.
        QTest::newRow("quote and backslash") << "it's a\\b"
                                             << "it\\'s a\\\\b";
        QTest::newRow("line breaks") << "a\nb\r\xe2\x80\xa8"
                                     << "a\\nb\\r\\u2028";
    }
    void scriptStringsKeepEveryName()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(OverviewMarkup::jsString(text), escaped);
        // The ampersand has to be replaced first, or in a single pass: otherwise the &lt; made
        // from "<" would turn into &amp;lt;. The input is the same for each row.
        QCOMPARE(OverviewMarkup::escapeHtml(QStringLiteral("<a href=\"x\">&</a>")),
            QStringLiteral("&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"));
    }

    void projectJson()
    {
        WorkspaceAgentOverviewProject project = makeProject(QStringLiteral("running"), true, { QStringLiteral("Git") });
        // The comparison is byte for byte, so it pins the order of the keys as well as their
        // values. An empty description is still written, while an unset icon URL leaves its key
        // out.
        QCOMPARE(project.toJson().toJson(),
            QByteArray("{\"projectId\":\"p-1\",\"projectSlug\":\"shop\",\"projectName\":\"Shop\",\"description\":\"\","
                       "\"status\":\"running\",\"remoteUrl\":\"https://ws.example.test/project/shop/\","
                       "\"needsClone\":true,\"missingDependencies\":[\"Git\"]}"));
        project.iconUrl = QStringLiteral("https://api.example.test/i.png");
        // indexOf gives -1 for a missing key, and the right side is at least 0, so the check also
        // fails when iconUrl is not written at all.
        QVERIFY(project.toJson().keys().indexOf(QStringLiteral("iconUrl"))
            == project.toJson().keys().indexOf(QStringLiteral("needsClone")) + 1);
    }

    // The action area of a card: which button, which icon, which link.
    void cardButtons_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("needsClone");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("remoteUrl");
        QTest::addColumn<QString>("button"); // class of the left button
        QTest::addColumn<QString>("call"); // start of its handler
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("openLink");
        QTest::addColumn<QString>("statusClass");
        const QString url = QStringLiteral("https://ws.example.test/project/shop/");
        // The stop handler gets slug and id but no name. The open link needs both the exact status
        // "running" and a usable URL, as the next two rows show.
        QTest::newRow("running") << "running" << false << QStringList() << url << "btn-danger"
                                 << "overviewStop('shop', 'p-1')"
                                 << "Stoppen" << true << "status running";
        // Without a URL the open link goes, but the project can still be stopped.
        QTest::newRow("running without a URL") << "running" << false << QStringList() << ""
                                               << "btn-danger"
                                               << "overviewStop("
                                               << "Stoppen" << false << "status running";
        // A link with this URL would run script in the page when clicked. The card must treat it
        // like a missing URL, and cardButtons checks that the text "javascript:" does not appear
        // in the card.
        QTest::newRow("running with a script URL") << "running" << false << QStringList() << "javascript:alert(1)"
                                                   << "btn-danger"
                                                   << "overviewStop("
                                                   << "Stoppen" << false << "status running";
        // The third argument of overviewStart carries needsClone; compare the true in the next
        // row. A stopped project gets no open link even though its URL is valid.
        QTest::newRow("stopped") << "stopped" << false << QStringList() << url << "btn-success"
                                 << "overviewStart('shop', 'p-1', false, 'Shop')"
                                 << "Starten" << false << "status";
        QTest::newRow("needs a clone") << "stopped" << true << QStringList() << url << "btn-success"
                                       << "overviewStart('shop', 'p-1', true, 'Shop')"
                                       << "Projekt klonen" << false << "status";
        // Missing tools win over the clone: the button is btn-disabled and its handler lists the
        // tools instead of starting. The label still follows needsClone. The blank entry is
        // dropped, so the list passed on is ['Code-Server'] with one element.
        QTest::newRow("missing tools and a clone")
            << "stopped" << true << QStringList { QStringLiteral("Code-Server"), QStringLiteral(" ") } << url
            << "btn-disabled"
            << "overviewShowMissing('Shop', ['Code-Server'])"
            << "Projekt klonen" << false << "status";
        // Buttons and status class compare the status exactly, so "Running" gets the start button
        // and the plain class. The label lookup ignores case and still shows "Läuft", which
        // cardButtons checks separately.
        QTest::newRow("capitalized Running") << "Running" << false << QStringList() << url << "btn-success"
                                             << "overviewStart("
                                             << "Starten" << false << "status";
        // "starting" has a status class of its own but shares the start button with "stopped".
        QTest::newRow("starting") << "starting" << false << QStringList() << url << "btn-success"
                                  << "overviewStart("
                                  << "Starten" << false << "status starting";
    }
    void cardButtons()
    {
        QFETCH(QString, status);
        QFETCH(bool, needsClone);
        QFETCH(QStringList, missing);
        QFETCH(QString, remoteUrl);
        QFETCH(QString, button);
        QFETCH(QString, call);
        QFETCH(QString, label);
        QFETCH(bool, openLink);
        QFETCH(QString, statusClass);
        const QString html = card(page({ makeProject(status, needsClone, missing, remoteUrl) }));
        QVERIFY2(html.contains(QStringLiteral("class=\"btn %1\"").arg(button)), qPrintable(html));
        // The handler is matched from its opening quote but not to its end, so a row may give only
        // the start of the call, such as "overviewStop(".
        QVERIFY2(html.contains(QStringLiteral("onclick=\"") + call), qPrintable(html));
        QVERIFY(html.contains(QStringLiteral("<span>%1</span>").arg(label)));
        // Comparing with the flag checks both directions: the link is there when expected and
        // absent when not.
        QCOMPARE(html.contains(QLatin1String("class=\"btn btn-open\"")), openLink);
        QVERIFY(!html.contains(QLatin1String("javascript:")));
        QVERIFY2(
            html.contains(QStringLiteral("<p class=\"%1\" data-role=\"status\">").arg(statusClass)), qPrintable(html));
        if (status == QLatin1String("Running"))
            QVERIFY(html.contains(QStringLiteral(">Läuft</p>")));
    }

    // A name with an apostrophe, a double quote, a line break and
    // "</script>" leaves the page's structure as it is, and every handler
    // holds the exact name.
    void hostileNames()
    {
        const QString name = QStringLiteral("O'Neil \"Shop\"\n</script><b>x</b>");
        // Stopped on purpose: the start handler carries the project name, while the stop handler
        // takes only slug and id and would not test it.
        WorkspaceAgentOverviewProject running = makeProject(QStringLiteral("stopped"));
        running.projectName = name;
        // The same text serves as project name and as missing tool, so it has to survive both as a
        // plain argument and as an element of the list in overviewShowMissing.
        WorkspaceAgentOverviewProject missing = makeProject(QStringLiteral("stopped"), false, { name });
        missing.projectId = QStringLiteral("p-2");
        missing.projectName = name;
        // The text also goes in as user name, organization and host, so the session panel has to
        // escape it too.
        const QString html = page(
            { running, missing }, QStringLiteral("en"), { name, QStringLiteral("e@example.test"), {}, name, {} }, name);
        QCOMPARE(html.count(QLatin1String("</script>")), 3); // the head, data and page scripts
        // Together with the count above this shows that no name opened or closed a script element:
        // an unescaped "</script>" from any of the places would raise the first count above 3.
        QCOMPARE(html.count(QLatin1String("<script")), 3);
        QVERIFY(!body(html).contains(QLatin1String("<b>")));
        // The name is escaped twice, first as a script string and then for the HTML attribute. The
        // apostrophe becomes \' and the line break \n, then the double quotes and angle brackets
        // become entities. The browser undoes this in reverse: it decodes the attribute first and
        // then parses the script.
        const QString handlerName = QStringLiteral("O\\'Neil &quot;Shop&quot;\\n&lt;/script&gt;&lt;b&gt;x&lt;/b&gt;");
        // The name is the last argument and the attribute's closing quote follows at once, so a
        // name that ended the attribute early would not match.
        QVERIFY2(html.contains(QStringLiteral("false, '%1')\"").arg(handlerName)), qPrintable(card(html)));
        // arg() replaces both %1 markers with the same text.
        QVERIFY(html.contains(QStringLiteral("overviewShowMissing('%1', ['%1'])").arg(handlerName)));
        QVERIFY(!html.contains(QLatin1String("\n</script><b>")));
    }

    // Only the language part of a tag counts, so "pl-PL" gives "pl". An unknown or empty language
    // falls back to German, and the lang attribute then says "de" rather than the language asked
    // for.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("documentLanguage");
        QTest::addColumn<QString>("title");
        QTest::newRow("German") << "de"
                                << "de"
                                << "Remote-Entwicklung";
        QTest::newRow("Polish region") << "pl-PL"
                                       << "pl"
                                       << "Zdalny rozwój";
        QTest::newRow("unsupported") << "ja"
                                     << "de"
                                     << "Remote-Entwicklung";
        QTest::newRow("none") << ""
                              << "de"
                              << "Remote-Entwicklung";
    }
    void languages()
    {
        QFETCH(QString, language);
        QFETCH(QString, documentLanguage);
        QFETCH(QString, title);
        const QString html = page({}, language);
        // The doctype has to be the very first text, since browsers switch to quirks mode when
        // they find none at the start.
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\">").arg(documentLanguage)));
        QVERIFY(html.contains(QStringLiteral("<title>%1</title>").arg(title)));
        // No projects: only the empty text in the grid.
        QVERIFY(html.contains(QLatin1String("<section id=\"project-grid\" class=\"grid\"><p class=\"empty\" "
                                            "data-i18n=\"emptyProjects\">")));
        // Every language's texts travel with the page.
        for (const char* code : { "de", "en", "es", "fr", "it", "nl", "pl" })
            QVERIFY(html.contains(QStringLiteral("\"%1\":{\"title\":").arg(QLatin1String(code))));
        QVERIFY(html.contains(QStringLiteral("\"title\":\"Développement à distance\"")));
    }

    void labelsOfEveryLanguage()
    {
        const OverviewLabels english = OverviewLabels::forLanguage(QStringLiteral("en"));
        // The status is trimmed and compared without regard to case, but an unknown one comes back
        // unchanged, as "paused" does below.
        QCOMPARE(english.statusLabel(QStringLiteral(" RUNNING ")), QStringLiteral("Running"));
        QCOMPARE(english.statusLabel(QStringLiteral("paused")), QStringLiteral("paused"));
        // The label belongs to the normalised key, not to the system's own name: "debian" becomes
        // "linux" and is therefore shown as "Ubuntu".
        QCOMPARE(english.osLabel(QStringLiteral("linux")), QStringLiteral("Ubuntu"));
        QCOMPARE(english.osLabel(QStringLiteral("other")), QStringLiteral("Unknown OS"));
        // The text still contains the {project} marker; action() does not fill it in.
        QCOMPARE(english.action(QStringLiteral("missingDependenciesBody")),
            QStringLiteral("These tools are missing for “{project}”. Install them remotely in the Corvane App under "
                           "Devtools on this workspace, then try again."));
        QCOMPARE(OverviewLabels::forLanguage(QStringLiteral("nl")).clone, QStringLiteral("Kloon-project"));
        QCOMPARE(OverviewLabels::forLanguage(QStringLiteral("fr")).osLabel(QStringLiteral("other")),
            QStringLiteral("OS inconnu"));
    }

    // The blocks are listed in page order, with the host between user and organization.
    void sessionPanel_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("organization");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("panel"); // "" for none
        QTest::addColumn<QStringList>("blocks");
        QTest::newRow("everything") << "Lena Berger"
                                    << "Nordlicht"
                                    << "ws-host"
                                    << "session-panel" << QStringList { "user", "host", "organization" };
        // The class host-only is added when the host is the one block shown; with an organization
        // beside it, as in the next row, it is absent.
        QTest::newRow("only a host") << ""
                                     << ""
                                     << "ws-host"
                                     << "session-panel host-only" << QStringList { "host" };
        // sessionPanel passes an e-mail address in each row, so this row shows that an address
        // without a name makes no user block.
        QTest::newRow("e-mail without a name") << ""
                                               << "Nordlicht"
                                               << "ws-host"
                                               << "session-panel" << QStringList { "host", "organization" };
        // A host of blanks counts as none. With no block left the whole section is missing, not
        // just empty.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << " "
                                 << "" << QStringList();
    }
    void sessionPanel()
    {
        QFETCH(QString, userName);
        QFETCH(QString, organization);
        QFETCH(QString, host);
        QFETCH(QString, panel);
        QFETCH(QStringList, blocks);
        const QString html = page(
            {}, QStringLiteral("de"), { userName, QStringLiteral("lena@example.test"), {}, organization, {} }, host);
        // Style sheet and scripts are taken out first, so that text in them cannot pass for a
        // panel.
        const QString text = body(html);
        // The class is left open at the end, so this finds the panel with or without host-only;
        // the next check then compares the whole class.
        QCOMPARE(text.contains(QLatin1String("<section class=\"session-panel")), !panel.isEmpty());
        if (!panel.isEmpty())
            QVERIFY(text.contains(QStringLiteral("<section class=\"%1\">").arg(panel)));
        QStringList found;
        static const QRegularExpression block(QStringLiteral("<div class=\"session-block (\\w+)\""));
        for (const QRegularExpressionMatch& match : block.globalMatch(text))
            found.append(match.captured(1));
        // The matches come in document order, so this compares order and number of the blocks as
        // well as their names. A block shown twice would fail.
        QCOMPARE(found, blocks);
        if (blocks.contains(QLatin1String("host")))
            QVERIFY(text.contains(QLatin1String("data-os=\"linux\"")) && text.contains(QLatin1String("Ubuntu")));
        // A two-word user name gives one letter of each word, the rule tested in initials.
        if (blocks.contains(QLatin1String("user")))
            QVERIFY(text.contains(QLatin1String("<span class=\"initials\">LB</span>")));
    }

    // The project list the page was made from travels as JSON that cannot
    // end its script element.
    void embeddedProjectList()
    {
        WorkspaceAgentOverviewProject project = makeProject(QStringLiteral("stopped"));
        project.description = QStringLiteral("</script><script>alert(1)</script>");
        const QString html = page({ project });
        QVERIFY(html.contains(QLatin1String("\\u003c/script>\\u003cscript>alert(1)\\u003c/script>")));
        // The same description in the card needs the other escaping, HTML entities, because there
        // it is markup text and not JSON.
        QVERIFY(html.contains(QLatin1String("<p class=\"description\">&lt;/script&gt;")));
    }
};

// moc's output for a Q_OBJECT class defined in a .cpp file has to be included in that file, after
// the class, as the next line does.
CORVANE_TEST_MAIN(TestOverviewPage)
#include "tst_workspace_agent_overview_page.moc"
