/*
 * Runs the developer tool catalogue against fake executables, folders and shell files and compares
 * the statuses it reports. A test fills a ToolsFixture, calls build() and then inspects either one
 * row through inspectRow() or the whole list through inspectTools(). The whole list passes the
 * Homebrew and asdf gate while a single row does not, so the same missing tool can carry different
 * labels in the two paths. The platform must be set before build(), whereas tools may still be
 * added to the disk afterwards, because lookups happen at inspection.
 */
#include "support/await_task.h"
#include "support/test_environment.h"
#include "tools_fixture.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "workspace/tools/corvane_extension_inspector.h"
#include "workspace/tools/cv_cli_inspector.h"
#include "workspace/tools/git_tool_inspector.h"
#include "workspace/tools/install_prerequisites.h"
#include "workspace/tools/platform_support.h"
#include "workspace/tools/tool_inspection.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace corvane::workspace;
using corvane::testing::awaitTask;
using corvane::testing::FakeTool;
using corvane::testing::FakeToolKit;
using corvane::testing::ToolsFixture;

// QTest::addColumn and QFETCH carry these types through Qt's meta-type system. The macro
// specialises a global template, so the lines have to stay outside the anonymous namespace below.
Q_DECLARE_METATYPE(corvane::workspace::GitIdentity)
Q_DECLARE_METATYPE(std::optional<corvane::workspace::GitIdentity>)
Q_DECLARE_METATYPE(QList<corvane::workspace::EditorExtensionStatus>)

namespace {

// Makes a status by hand for the gate tests, without any inspection. The info text starts out
// equal to the hint, so a test can see whether the gate replaced it or put it back: status("git",
// false) has the label "Nicht gefunden" and the text "hint of git" in both fields.
DeveloperToolStatus status(const QString& id, bool installed, const QString& name = {})
{
    DeveloperToolStatus::Fields fields;
    fields.name = name.isEmpty() ? id : name;
    fields.executable = id;
    fields.installed = installed;
    fields.versionLabel = installed ? QStringLiteral("1.0") : QStringLiteral("Nicht gefunden");
    fields.installHint = QStringLiteral("hint of ") + id;
    fields.infoText = fields.installHint;
    return DeveloperToolStatus(std::move(fields));
}

// The returned reference points into the caller's list, so that list must be a named variable that
// outlives it; a temporary would leave it dangling. An unknown id ends the test program through
// qFatal, which is why no return follows the loop.
const DeveloperToolStatus& find(const QList<DeveloperToolStatus>& tools, const QString& id)
{
    for (const DeveloperToolStatus& tool : tools) {
        if (tool.executable() == id)
            return tool;
    }
    qFatal("no status %s", qPrintable(id));
}

// The status of one catalogue row, inspected alone.
DeveloperToolStatus inspectRow(ToolsFixture& f, const QString& id, std::optional<GitIdentity> expected = {})
{
    // Each call asks for a fresh set of entries, so nothing probed by an earlier inspectRow() is
    // reused: asdfPluginRowStates adds asdf between two calls and sees the label change. The
    // entry's own result comes back without the gate, so a missing Git reads "Nicht installiert"
    // here but "Homebrew fehlt" in the whole list.
    for (const ToolCheckEntry& entry : f.tools().entries(expected)) {
        if (entry.executable() == id)
            return awaitTask(entry.inspect());
    }
    qFatal("no row %s", qPrintable(id));
}

// Counts calls whose argument list matches completely and in order. For asdf, `plugin list` is
// therefore counted apart from `list nodejs`, although both go to the same fake.
int callsWith(const FakeToolKit& kit, const QString& tool, const QStringList& arguments)
{
    int count = 0;
    for (const auto& call : kit.invocations(tool))
        count += call.arguments == arguments ? 1 : 0;
    return count;
}

} // namespace

// The class has no members, so the tests share no state and can run alone or in another order. A
// slot whose name ends in _data fills the table from which the slot of the same name runs once per
// row.
class TestToolInspectors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Pins the order, the fixed texts and the missing state of the whole catalogue on an empty
    // macOS fixture.
    void catalogueRows()
    {
        ToolsFixture f;
        f.build();
        struct Row {
            const char* name;
            const char* id;
            DeveloperToolCategory category;
            bool required;
            const char* label;
            const char* hint;
        };
        using C = DeveloperToolCategory;
        // Order is part of the expectation, because rows are matched to statuses by index. A new
        // catalogue entry has to be added here at its position, in the two counts of 27 and in the
        // label list further down.
        const Row rows[] = {
            { "Git", "git", C::system, true, "Git installieren",
                "Versionsverwaltung, Klonen und Installationen (Git Bash unter Windows inklusive)" },
            { "Homebrew", "brew", C::system, true, "Homebrew installieren",
                "Installiert und aktualisiert lokale Entwickler-Tools" },
            { "asdf", "asdf", C::system, true, "asdf installieren", "Verwaltet Tool-Versionen pro Projekt" },
            { "Corvane CLI", "cv", C::system, true, "cv CLI installieren",
                "Startet lokale Dev-Server (cv run-local), listet Geräte und validiert Commits" },
            { "Node.js Plugin", "asdf-plugin-nodejs", C::asdfPlugin, false, "Node.js Plugin installieren",
                "Wird für Backend-Services, Build-Tools und KI-CLIs benötigt" },
            { "Flutter Plugin", "asdf-plugin-flutter", C::asdfPlugin, false, "Flutter Plugin installieren",
                "Wird für die Entwicklung von Web-, Desktop- und App-Clients benötigt" },
            { "Java Plugin", "asdf-plugin-java", C::asdfPlugin, false, "Java Plugin installieren",
                "Wird für JVM-Tools, Android-Builds und IntelliJ-Projekte benötigt" },
            { "Hugo Plugin", "asdf-plugin-hugo", C::asdfPlugin, false, "Hugo Plugin installieren",
                "Wird für Homepages, Dokumentation und statische Websites benötigt" },
            { "Python Plugin", "asdf-plugin-python", C::asdfPlugin, false, "Python Plugin installieren",
                "Wird für FastAPI-Backends und Python-Tools benötigt" },
            { "PHP Plugin", "asdf-plugin-php", C::asdfPlugin, false, "PHP Plugin installieren",
                "Wird für Laravel-Backends benötigt" },
            { "Ruby Plugin", "asdf-plugin-ruby", C::asdfPlugin, false, "Ruby Plugin installieren",
                "Wird für Ruby-, Rails- und Jekyll-Projekte benötigt" },
            { "Docker Desktop", "docker", C::system, false, "Docker Desktop installieren",
                "Startet lokale Container und Projekt-Services" },
            { "Google Chrome", "chrome", C::system, false, "Google Chrome installieren",
                "Browser für Flutter-Web, Expo-Web und lokale Web-Entwicklung" },
            { "Claude Code CLI", "claude", C::aiTerminal, false, "Claude Code CLI installieren",
                "KI-Agent für Terminal-Workflows und Code-Aufgaben" },
            { "Codex CLI", "codex", C::aiTerminal, false, "Codex CLI installieren",
                "KI-Agent für Code- und Automatisierungsaufgaben im Terminal" },
            { "Claude Code Desktop", "claude-desktop", C::aiApp, false, "Claude Code Desktop installieren",
                "Claude-Desktop-App mit grafischer Code-Oberfläche (macOS und Windows)" },
            { "ChatGPT Desktop", "codex-desktop", C::aiApp, false, "ChatGPT Desktop installieren",
                "OpenAI-ChatGPT-Desktop-App mit Codex für parallele Agenten und Worktrees" },
            { "Cursor", "cursor", C::aiApp, false, "Cursor installieren",
                "Editor mit integrierten KI-Entwicklungsfunktionen" },
            { "Antigravity", "antigravity", C::aiApp, false, "Antigravity installieren",
                "Google Antigravity IDE mit integrierten KI-Agenten" },
            { "VS Code", "code", C::ide, false, "VS Code installieren",
                "Editor für Web-, Backend- und Script-Projekte" },
            { "Code-Server", "code-server", C::ide, false, "Code-Server installieren",
                "Startet VS Code im Browser für die lokale Remote-Entwicklung pro Projekt" },
            { "IntelliJ IDEA Ultimate Edition", "idea", C::ide, false, "IntelliJ IDEA Ultimate Edition installieren",
                "IDE für JVM-, Backend- und komplexe Projektstrukturen" },
            { "Corvane Extension", "corvane-extension", C::ide, false, "Extension installieren",
                "VS-Code-Extension für VS Code, Cursor, Antigravity und Code-Server (Projekt-Workflows, Services "
                "starten)" },
            { "Android SDK", "android-sdk", C::mobile, false, "Android SDK installieren",
                "Android SDK, Emulator und Build-Tools für Flutter- und Expo-Apps" },
            { "Xcode Command Line Tools", "xcode-clt", C::mobile, true, "Xcode Command Line Tools installieren",
                "Grundlage für Git, Homebrew, Compiler und alle weiteren Entwicklertools unter macOS" },
            { "Xcode", "xcode", C::mobile, false, "Xcode installieren",
                "Xcode, iOS-Simulatoren und CocoaPods für Flutter- und Expo-iOS-Builds" },
            { "CocoaPods", "pod", C::mobile, false, "CocoaPods installieren",
                "Verwaltet iOS- und macOS-Abhängigkeiten für Flutter- und native Apple-Projekte" },
        };
        // Nothing is installed: every inspector gives its missing state, in
        // catalogue order, and the statuses carry the rows' fields.
        const QList<DeveloperToolStatus> tools = awaitTask(f.tools().inspection().inspectTools(std::nullopt));
        // Has to come before the loop: a failed QCOMPARE returns from the test, so the index
        // access below is not reached with a list of another length.
        QCOMPARE(tools.size(), 27);
        for (int i = 0; i < 27; ++i) {
            const Row& row = rows[i];
            const DeveloperToolStatus& tool = tools.at(i);
            QCOMPARE(tool.name(), QString::fromUtf8(row.name));
            QCOMPARE(tool.executable(), QString::fromUtf8(row.id));
            QCOMPARE(tool.category(), row.category);
            QCOMPARE(tool.required(), row.required);
            QCOMPARE(tool.installLabel(), QString::fromUtf8(row.label));
            // The expected texts are UTF-8 source literals with umlauts, such as "Geräte", so they
            // are decoded explicitly before the comparison.
            QCOMPARE(tool.installHint(), QString::fromUtf8(row.hint));
            QVERIFY(!tool.installed());
        }
        // Labels are collected into one list so that a single comparison shows which position
        // differs, instead of one check per row.
        QStringList labels;
        for (const DeveloperToolStatus& tool : tools)
            labels << tool.versionLabel();
        const QString brewMissing = QStringLiteral("Homebrew fehlt");
        const QString notFound = QStringLiteral("Nicht gefunden");
        // With no Homebrew on the fixture, the gate overwrites the label of the rows that depend
        // on it. Five rows keep what their inspector said: brew (index 1), cv (3), code-server
        // (20), corvane-extension (22) and xcode-clt (24). asdf at index 2 is itself gated, as it
        // is installed through Homebrew.
        QCOMPARE(labels,
            (QStringList { brewMissing, notFound, brewMissing, notFound, brewMissing, brewMissing, brewMissing,
                brewMissing, brewMissing, brewMissing, brewMissing, brewMissing, brewMissing, brewMissing, brewMissing,
                brewMissing, brewMissing, brewMissing, brewMissing, brewMissing, notFound, brewMissing,
                QStringLiteral("Keine Editoren gefunden"), brewMissing, QStringLiteral("Nicht installiert"),
                brewMissing, brewMissing }));
        // The list was persisted.
        QCOMPARE(f.cache.load()->size(), 27);
    }

    // Covers which tools wait for which prerequisite. Homebrew is looked at before asdf, so a tool
    // that needs both names Homebrew while both are missing and asdf once Homebrew is there.
    void installGate_data()
    {
        QTest::addColumn<bool>("homebrew");
        QTest::addColumn<bool>("asdf");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("label");
        const QString brewGate = QStringLiteral("Homebrew fehlt");
        const QString asdfGate = QStringLiteral("asdf fehlt");
        const QString own = QStringLiteral("Nicht gefunden");
        QTest::newRow("no Homebrew: git") << false << false << "git" << false << brewGate;
        QTest::newRow("no Homebrew: plug-in") << false << false << "asdf-plugin-ruby" << false << brewGate;
        QTest::newRow("no Homebrew: claude, Homebrew wins") << false << false << "claude" << false << brewGate;
        // From here on come tools that are missing but depend on neither prerequisite, so their
        // own label has to survive even on an empty machine. brew belongs to them, since it cannot
        // wait for itself.
        QTest::newRow("no Homebrew: cv") << false << false << "cv" << false << own;
        QTest::newRow("no Homebrew: code-server") << false << false << "code-server" << false << own;
        QTest::newRow("no Homebrew: extension") << false << false << "corvane-extension" << false << own;
        QTest::newRow("no Homebrew: xcode-clt") << false << false << "xcode-clt" << false << own;
        QTest::newRow("no Homebrew: brew") << false << false << "brew" << false << own;
        // An installed tool is left alone even when its prerequisite is gone: the gate is about
        // installing, and the version label "1.0" must not be lost.
        QTest::newRow("no Homebrew: installed git") << false << false << "git" << true << QStringLiteral("1.0");
        QTest::newRow("no asdf: plug-in") << true << false << "asdf-plugin-nodejs" << false << asdfGate;
        QTest::newRow("no asdf: codex") << true << false << "codex" << false << asdfGate;
        // android-sdk needs both prerequisites under the gate's default platform.
        // androidSdkNeedsHomebrewOnMacOsOnly shows that Homebrew drops out elsewhere.
        QTest::newRow("no asdf: android-sdk") << true << false << "android-sdk" << false << asdfGate;
        QTest::newRow("no asdf: git") << true << false << "git" << false << own;
        QTest::newRow("no asdf: installed claude") << true << false << "claude" << true << QStringLiteral("1.0");
        QTest::newRow("both: plug-in") << true << true << "asdf-plugin-nodejs" << false << own;
    }
    void installGate()
    {
        QFETCH(bool, homebrew);
        QFETCH(bool, asdf);
        QFETCH(QString, id);
        QFETCH(bool, installed);
        QFETCH(QString, label);
        // The display name differs from the id on purpose, so the sentence checked below proves
        // that the gate inserts the name and not the id.
        const DeveloperToolStatus tool = status(id, installed, QStringLiteral("Tool X"));
        // The parameters take asdf first and Homebrew second, the reverse of the column order.
        // Both are bools, so a swap would compile and show up only as wrong labels.
        const DeveloperToolStatus gated = InstallPrerequisites::applyGate(tool, asdf, homebrew);
        QCOMPARE(gated.versionLabel(), label);
        if (label == QLatin1String("Homebrew fehlt") || label == QLatin1String("asdf fehlt")) {
            QVERIFY(!gated.installEnabled());
            // Takes the word before the first blank, so "Homebrew fehlt" gives "Homebrew" and the
            // expected text becomes "Installiere zuerst Homebrew. Danach kann Tool X eingerichtet
            // werden."
            const QString prerequisite = label.section(QLatin1Char(' '), 0, 0);
            QCOMPARE(gated.infoText(),
                std::optional(QStringLiteral("Installiere zuerst %1. Danach kann Tool X eingerichtet werden.")
                                  .arg(prerequisite)));
        } else {
            // A status that is not gated must keep its info text, and its action must stay
            // enabled. The raw fields are compared, so the stored value itself has to be the same.
            QCOMPARE(gated.fields().infoText, tool.fields().infoText);
            QVERIFY(gated.installEnabled());
        }
        // Hint and installed flag are the same on both paths: the gate changes the label, the info
        // text and the action, but not what is known about the tool.
        QCOMPARE(gated.installHint(), tool.installHint());
        QCOMPARE(gated.installed(), installed);
    }

    // The Android SDK's Linux steps take no Homebrew cask: there only asdf
    // must be present first.
    void androidSdkNeedsHomebrewOnMacOsOnly()
    {
        // The tool is missing and both prerequisites are absent in the first two checks, so only
        // the platform can make the labels differ. In the third check asdf is present and Homebrew
        // still is not, which on Linux is enough to let the tool through.
        const DeveloperToolStatus tool = status(QStringLiteral("android-sdk"), false, QStringLiteral("Android SDK"));
        QCOMPARE(InstallPrerequisites::applyGate(tool, false, false, ProcessContext::Platform::macOs).versionLabel(),
            QStringLiteral("Homebrew fehlt"));
        QCOMPARE(
            InstallPrerequisites::applyGate(tool, false, false, ProcessContext::Platform::otherUnix).versionLabel(),
            QStringLiteral("asdf fehlt"));
        QCOMPARE(InstallPrerequisites::applyGate(tool, true, false, ProcessContext::Platform::otherUnix).versionLabel(),
            tool.versionLabel());
    }

    // The gate asks the disk only when the list has no installed Homebrew
    // or asdf; a list gated before Homebrew came is released once it is seen.
    void gateOfAListReleasesWhenHomebrewAppears()
    {
        ToolsFixture f;
        f.build();
        const InstallPrerequisites& gate = f.tools().prerequisites();
        // The list itself says that brew is missing and holds no asdf entry, so the gate has to
        // look at the fixture's disk, where neither exists yet.
        const QList<DeveloperToolStatus> gated = awaitTask(gate.apply({ status(QStringLiteral("brew"), false),
            status(QStringLiteral("git"), false, QStringLiteral("Git")), status(QStringLiteral("claude"), false) }));
        QCOMPARE(gated.at(1).versionLabel(), QStringLiteral("Homebrew fehlt"));
        QCOMPARE(gated.at(2).versionLabel(), QStringLiteral("Homebrew fehlt"));

        // Added after build() and not reflected in the list, whose brew entry still reads as
        // missing. Only a fresh look at the disk can release the other rows.
        f.addSystemTool(QStringLiteral("/opt/homebrew/bin/brew"));
        const QList<DeveloperToolStatus> released = awaitTask(gate.apply(gated));
        // The input here is the already gated list, so the gate must be able to undo its own work:
        // "Homebrew fehlt" goes back to "Nicht gefunden", and the info text returns to the tool's
        // hint. Without that a row would stay blocked until it was inspected again.
        QCOMPARE(released.at(1).versionLabel(), QStringLiteral("Nicht gefunden"));
        QVERIFY(released.at(1).installEnabled());
        QCOMPARE(released.at(1).infoText(), std::optional(QStringLiteral("hint of git")));
        // claude still waits for asdf.
        QCOMPARE(released.at(2).versionLabel(), QStringLiteral("asdf fehlt"));
        QVERIFY(!released.at(2).installEnabled());
    }

    // Covers the tools that need no inspector with rules of their own: found at a fixed path, then
    // labelled with the first line of their version output or with "Installiert" where there is
    // none.
    void genericInspectors()
    {
        ToolsFixture f;
        // Two lines of output, of which the label may show only the first, "Homebrew 4.3.1".
        f.addSystemTool(QStringLiteral("/opt/homebrew/bin/brew"))
            .answersTo({ "--version" }, 0, "Homebrew 4.3.1\nHomebrew/homebrew-core (git revision 1)\n");
        // No answer is scripted, so the fake succeeds silently. That separates a tool that is
        // present but says nothing from one that is missing.
        f.addSystemTool(QStringLiteral("/usr/local/bin/claude"));
        // A plain executable file and not a recording fake: this row is recognised by its path
        // inside the app bundle.
        const QString idea = f.kit.makeFile(
            QStringLiteral("/Applications/IntelliJ IDEA.app/Contents/MacOS/idea"), "#!/bin/sh\n", true);
        // For the desktop apps the bundle folder itself is enough, and that folder is also the
        // path the status reports.
        const QString claudeApp = f.kit.makeFolder(QStringLiteral("/Applications/Claude.app"));
        const QString chrome = f.kit.makeFolder(QStringLiteral("/Applications/Google Chrome.app"));
        f.build();

        const DeveloperToolStatus brew = inspectRow(f, QStringLiteral("brew"));
        QVERIFY(brew.installed());
        QCOMPARE(brew.versionLabel(), QStringLiteral("Homebrew 4.3.1"));
        // kit.path() translates the system path into the fixture's root, so the test does not
        // depend on a Homebrew installed on the machine that runs it.
        QCOMPARE(brew.executablePath(), std::optional(f.kit.path(QStringLiteral("/opt/homebrew/bin/brew"))));
        QCOMPARE(brew.infoText(), std::optional(brew.installHint()));
        // Exit 0 without output.
        QCOMPARE(inspectRow(f, QStringLiteral("claude")).versionLabel(), QStringLiteral("Installiert"));
        // No version probe for IntelliJ IDEA and the desktop apps.
        const DeveloperToolStatus ideaStatus = inspectRow(f, QStringLiteral("idea"));
        QCOMPARE(ideaStatus.versionLabel(), QStringLiteral("Installiert"));
        QCOMPARE(ideaStatus.executablePath(), std::optional(idea));
        const DeveloperToolStatus desktop = inspectRow(f, QStringLiteral("claude-desktop"));
        QCOMPARE(desktop.versionLabel(), QStringLiteral("Installiert"));
        QCOMPARE(desktop.executablePath(), std::optional(claudeApp));
        QCOMPARE(desktop.category(), DeveloperToolCategory::aiApp);
        const DeveloperToolStatus chromeStatus = inspectRow(f, QStringLiteral("chrome"));
        QVERIFY(chromeStatus.installed());
        QCOMPARE(chromeStatus.executablePath(), std::optional(chrome));
        // The counterpart to the app bundles above: with no folder for it, the row reports its own
        // missing label, because inspectRow() applies no gate.
        QCOMPARE(inspectRow(f, QStringLiteral("codex-desktop")).versionLabel(), QStringLiteral("Nicht gefunden"));
    }

    // Fixes how the workspace identity is compared with the expected one. Blanks around either
    // value are ignored, the e-mail is compared without regard to case, and the name must match
    // exactly, including its case and inner spaces.
    void gitIdentity_data()
    {
        QTest::addColumn<GitIdentity>("workspace");
        QTest::addColumn<std::optional<GitIdentity>>("expected");
        QTest::addColumn<bool>("needsAttention");
        const GitIdentity ada(QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.test"));
        using Expected = std::optional<GitIdentity>;
        QTest::newRow("same") << ada << Expected(ada) << false;
        QTest::newRow("e-mail in other case, blanks around")
            << ada << Expected(GitIdentity(QStringLiteral(" Ada Lovelace "), QStringLiteral("ADA@Example.test ")))
            << false;
        QTest::newRow("name in other case")
            << ada << Expected(GitIdentity(QStringLiteral("ada lovelace"), QStringLiteral("ada@example.test"))) << true;
        QTest::newRow("inner spaces") << ada
                                      << Expected(GitIdentity(
                                             QStringLiteral("Ada  Lovelace"), QStringLiteral("ada@example.test")))
                                      << true;
        QTest::newRow("other e-mail") << ada
                                      << Expected(GitIdentity(
                                             QStringLiteral("Ada Lovelace"), QStringLiteral("ada@other.test")))
                                      << true;
        // Without an expected identity there is nothing to compare with, so a configured workspace
        // is fine whatever its values are.
        QTest::newRow("no expected identity") << ada << Expected() << false;
        // An expected identity with a blank e-mail counts as incomplete and is ignored. The name
        // "Bob" would otherwise clash with "Ada Lovelace" and ask for attention.
        QTest::newRow("expected without e-mail")
            << ada << Expected(GitIdentity(QStringLiteral("Bob"), QStringLiteral(" "))) << false;
        // A missing or incomplete workspace identity needs attention by itself, even when no
        // identity is expected.
        QTest::newRow("no workspace identity") << GitIdentity() << Expected() << true;
        QTest::newRow("workspace e-mail missing")
            << GitIdentity(QStringLiteral("Ada"), QString()) << Expected(ada) << true;
    }
    void gitIdentity()
    {
        QFETCH(GitIdentity, workspace);
        QFETCH(std::optional<GitIdentity>, expected);
        QFETCH(bool, needsAttention);
        ToolsFixture f;
        // No version answer is scripted, because the label of the Git row comes from the identity
        // and not from `git --version`.
        const QString git = f.addSystemTool(QStringLiteral("/usr/local/bin/git")).path();
        f.workspaceIdentity = workspace;
        f.build();
        const DeveloperToolStatus status = inspectRow(f, QStringLiteral("git"), expected);
        QVERIFY(status.installed());
        QCOMPARE(status.needsAttention(), needsAttention);
        // The action of an installed Git is to configure it, and it stays so in the rows that need
        // no attention.
        QCOMPARE(status.installLabel(), QStringLiteral("Konfigurieren"));
        QCOMPARE(status.executablePath(), std::optional(git));
        QCOMPARE(status.versionLabel(),
            workspace.isConfigured() ? workspace.name() + " <" + workspace.email() + ">"
                                     : QStringLiteral("Name und E-Mail fehlen"));
    }

    // Found on the search path: the real Git of this machine.
    void realGitIsFound()
    {
        ToolsFixture f;
        // The fixture's PATH has no `which` by default, so a lookup on the search path finds
        // nothing. Linking it together with Git opens that second route, while no fake stands at a
        // fixed path.
        f.kit.linkRealTools({ QStringLiteral("which"), QStringLiteral("git") });
        f.build();
        const DeveloperToolStatus status = inspectRow(f, QStringLiteral("git"));
        QVERIFY(status.installed());
        // The expected path is the link in the kit's bin folder, so the status reports where Git
        // was found and not where the link leads.
        QCOMPARE(status.executablePath(), std::optional(f.kit.binFolder() + QStringLiteral("/git")));
        // The fixture's identity is empty by default, and the label must follow it even though a
        // real Git, which may have a global identity of its own, was found.
        QCOMPARE(status.versionLabel(), QStringLiteral("Name und E-Mail fehlen"));
    }

    void gitMissing()
    {
        ToolsFixture f;
        f.build();
        const DeveloperToolStatus status = inspectRow(f, QStringLiteral("git"));
        QVERIFY(!status.installed());
        // The inspector's own label, as the row is inspected alone. In the whole list the gate
        // would turn it into "Homebrew fehlt".
        QCOMPARE(status.versionLabel(), QStringLiteral("Nicht installiert"));
        QCOMPARE(status.installLabel(), QStringLiteral("Git installieren"));
        // With no Git there is nothing to configure, so the identity must not even be read.
        QCOMPARE(f.identityReads, 0);
    }

    // Decides when asdf counts as set up in the shell: the startup file that belongs to $SHELL has
    // to put the shims folder on the PATH. The right text in another file does not count.
    void asdfShellPath_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("configured");
        // Comment and export line together form the accepted block; the next row keeps the comment
        // and changes the export.
        QTest::newRow("zsh with the block")
            << "/bin/zsh"
            << ".zshrc"
            << QByteArray("# asdf shims (Corvane)\nexport PATH=\"${ASDF_DATA_DIR:-$HOME/.asdf}/shims:$PATH\"\n")
            << true;
        // The marker comment alone proves nothing, because the line after it could have been
        // edited. `export PATH=x` does not mention the shims folder, so the row must still ask for
        // attention.
        QTest::newRow("zsh, the block's marker before another line")
            << "/bin/zsh"
            << ".zshrc" << QByteArray("# asdf shims (Corvane)\nexport PATH=x\n") << false;
        // A login shell of bash does not read ~/.bashrc here.
        QTest::newRow("bash, ~/.bashrc only") << "/bin/bash"
                                              << ".bashrc" << QByteArray("PATH=~/.asdf/shims:$PATH\n") << false;
        // The text would match, but it stands in a file that zsh does not read, so the search has
        // to follow $SHELL and not try each known file.
        QTest::newRow("zsh, file of bash") << "/bin/zsh"
                                           << ".bashrc" << QByteArray(".asdf/shims") << false;
        QTest::newRow("nothing") << "/bin/zsh"
                                 << ".zshrc" << QByteArray("export PATH=/usr/bin\n") << false;
    }
    void asdfShellPath()
    {
        QFETCH(QString, shell);
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(bool, configured);
        ToolsFixture f;
        f.kit.setEnvironmentValue(QStringLiteral("SHELL"), shell);
        f.kit.makeFile(f.kit.home() + QLatin1Char('/') + file, contents);
        // asdf is found in its folder below HOME although that is not on the fixture's PATH. It
        // therefore counts as installed in each row, and the shell file decides only about
        // attention, label and action.
        const QString asdf = f.kit.addTool(f.kit.home() + QStringLiteral("/.asdf/bin/asdf"))
                                 .answersTo({ "--version" }, 0, "v0.16.7\n")
                                 .path();
        f.build();
        const DeveloperToolStatus status = inspectRow(f, QStringLiteral("asdf"));
        QVERIFY(status.installed());
        QCOMPARE(status.executablePath(), std::optional(asdf));
        QCOMPARE(status.needsAttention(), !configured);
        // A missing PATH entry takes the place of the version, so "v0.16.7" is shown only once the
        // setup is complete.
        QCOMPARE(status.versionLabel(), configured ? QStringLiteral("v0.16.7") : QStringLiteral("Shell-PATH fehlt"));
        QCOMPARE(
            status.installLabel(), configured ? QStringLiteral("asdf installieren") : QStringLiteral("Konfigurieren"));
    }

    // The seven plug-in rows of one catalogue share one asdf probe.
    void asdfPluginRows()
    {
        ToolsFixture f;
        FakeTool& asdf = f.kit.addTool(f.kit.home() + QStringLiteral("/.asdf/bin/asdf"));
        // Three shapes of version list: several lines, a single one and none. Each line counts as
        // one version and the `*` in front of 22.14.0 does not disturb the count, so nodejs gives
        // "3 Versionen installiert".
        asdf.answersTo({ "plugin", "list" }, 0, "nodejs\nruby\njava\n")
            .answersTo({ "list", "nodejs" }, 0, "18.0.0\n20.0.0\n*22.14.0\n")
            .answersTo({ "list", "java" }, 0, "temurin-17\n")
            .answersTo({ "list", "ruby" }, 0, "");
        f.build();
        const QList<DeveloperToolStatus> tools = awaitTask(f.tools().inspection().inspectTools(std::nullopt));
        // Guards the cost of a full inspection: if each plug-in row asked for itself, this count
        // would be 7.
        QCOMPARE(callsWith(f.kit, asdf.name(), { "plugin", "list" }), 1);
        QCOMPARE(find(tools, "asdf-plugin-nodejs").versionLabel(), QStringLiteral("3 Versionen installiert"));
        QCOMPARE(find(tools, "asdf-plugin-java").versionLabel(), QStringLiteral("1 Version installiert"));
        const DeveloperToolStatus& ruby = find(tools, "asdf-plugin-ruby");
        // A plug-in without any version still counts as installed. Its label names the plug-in,
        // since a count of zero would read like a fault.
        QVERIFY(ruby.installed());
        QCOMPARE(ruby.versionLabel(), QStringLiteral("Plugin installiert"));
        QCOMPARE(ruby.metadata(), (QMap<QString, QString> { { "pluginName", "ruby" }, { "manager", "asdf" } }));
        // A plug-in has no executable of its own, so its row reports the path of asdf.
        QCOMPARE(ruby.executablePath(), std::optional(asdf.path()));
        // Homebrew is missing: the gate covers the missing plug-in's own label.
        const DeveloperToolStatus& hugo = find(tools, "asdf-plugin-hugo");
        QCOMPARE(hugo.versionLabel(), QStringLiteral("Homebrew fehlt"));

        // A new catalogue probes anew.
        awaitTask(f.tools().inspection().inspectTools(std::nullopt));
        QCOMPARE(callsWith(f.kit, asdf.name(), { "plugin", "list" }), 2);
    }

    // Inspects one plug-in row alone, so the labels here are those of the inspector and not of the
    // gate.
    void asdfPluginRowStates()
    {
        ToolsFixture f;
        f.build();
        // "asdf fehlt" is the inspector's own finding here. The gate would have put "Homebrew
        // fehlt" over it, as asdfPluginRows shows for hugo.
        const DeveloperToolStatus noAsdf = inspectRow(f, QStringLiteral("asdf-plugin-php"));
        QCOMPARE(noAsdf.versionLabel(), QStringLiteral("asdf fehlt"));
        QVERIFY(!noAsdf.installEnabled());
        QCOMPARE(noAsdf.infoText(),
            std::optional(
                QStringLiteral("Installiere zuerst asdf. Danach kann das PHP Plugin-Plugin eingerichtet werden.")));

        // Added after build(), which works because asdf is looked up at each inspection. It lists
        // ruby alone, so php moves from "asdf fehlt" to "Plugin fehlt" and its action becomes
        // available.
        f.kit.addTool(f.kit.home() + QStringLiteral("/.asdf/bin/asdf")).answersTo({ "plugin", "list" }, 0, "ruby\n");
        const DeveloperToolStatus missing = inspectRow(f, QStringLiteral("asdf-plugin-php"));
        QCOMPARE(missing.versionLabel(), QStringLiteral("Plugin fehlt"));
        QVERIFY(missing.installEnabled());
        QVERIFY(!missing.installed());
        // The sentence uses the plug-in's technical name "php", taken from the id, and not the
        // display name "PHP Plugin".
        QCOMPARE(missing.infoText(),
            std::optional(QStringLiteral(
                "Dieses asdf Plugin wird benötigt, um Tool-Versionen für php zu installieren und zu verwalten.")));
    }

    // `asked` is the version handed to the update check, cut out of the first output line: "cv
    // 1.4.2-17 (build abc)" gives "1.4.2-17". The label, in contrast, shows that first line in
    // full when nothing else is wrong.
    void cvCli_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("pathBlock");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("installed");
        QTest::newRow("ready") << QByteArray("cv 1.4.2-17 (build abc)\nmore\n") << false << true << "1.4.2-17"
                               << "cv 1.4.2-17 (build abc)" << true;
        QTest::newRow("shell PATH missing") << QByteArray("cv 1.4.2\n") << false << false << "1.4.2"
                                            << "Shell-PATH fehlt" << true;
        // An available update outranks the missing PATH entry in the label. It also turns
        // installed() to false although the program is there and answered, so code that reads the
        // flag must not take it as proof that cv is absent.
        QTest::newRow("update hides the missing PATH")
            << QByteArray("cv 1.4.2-17 (build abc)\n") << true << false << "1.4.2-17"
            << "Update verfügbar (1.4.2-17 → 1.5.0-3)" << false;
        // With no version number in the output the whole text "dev" is passed on, so the update
        // check is still asked and can decide for itself.
        QTest::newRow("no version in the output") << QByteArray("dev\n") << false << true << "dev"
                                                  << "dev" << true;
    }
    void cvCli()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, update);
        QFETCH(bool, pathBlock);
        QFETCH(QString, asked);
        QFETCH(QString, label);
        QFETCH(bool, installed);
        ToolsFixture f;
        const QString cv = f.kit.addTool(f.kit.home() + QStringLiteral("/.local/bin/cv")).answers(0, output).path();
        // bash's login file and ~/.bashrc alike.
        for (const char* file : { "/.bash_profile", "/.bashrc" }) {
            // Both files exist in either case. Without the block they still set a PATH, but to
            // ~/bin, so the test shows that the contents are read and not just the presence of a
            // file.
            f.kit.makeFile(f.kit.home() + QLatin1String(file),
                pathBlock ? QByteArray("export PATH=\"$HOME/.local/bin:$PATH\"\n") : QByteArray("export PATH=~/bin\n"));
        }
        if (update)
            f.cvUpdates->result = CvCliVersionCheckResult { asked, QStringLiteral("1.5.0-3") };
        f.build();
        const DeveloperToolStatus status = inspectRow(f, QStringLiteral("cv"));
        // Comparing the whole list also proves that one inspection asks the update check exactly
        // once.
        QCOMPARE(f.cvUpdates->asked, QList<std::optional<QString>> { asked });
        QCOMPARE(status.versionLabel(), label);
        QCOMPARE(status.installed(), installed);
        // The path is reported in each row, also where an update makes installed() false.
        QCOMPARE(status.executablePath(), std::optional(cv));
        // Either reason is enough for attention. In the row with both, the label names just the
        // update, while the flag would stay set after updating until the PATH is fixed.
        QCOMPARE(status.needsAttention(), update || !pathBlock);
        QCOMPARE(status.hasUpdateAvailable(), update);
        if (update) {
            QCOMPARE(status.installLabel(), QStringLiteral("cv CLI aktualisieren"));
            QCOMPARE(status.metadata().value("cv_local_version"), asked);
            QCOMPARE(status.metadata().value("cv_remote_version"), QStringLiteral("1.5.0-3"));
        } else {
            // The two version entries exist only together with an update, so their absence can be
            // relied on to mean that there is none.
            QVERIFY(status.metadata().isEmpty());
        }
    }

    void cvCliMissing()
    {
        ToolsFixture f;
        // The file is there but its version call exits with 1, which counts as missing. The text
        // "broken" must not end up as a label.
        f.kit.addTool(f.kit.home() + QStringLiteral("/.local/bin/cv")).answers(1, "broken\n");
        f.build();
        const DeveloperToolStatus status = inspectRow(f, QStringLiteral("cv"));
        QVERIFY(!status.installed());
        QCOMPARE(status.versionLabel(), QStringLiteral("Nicht gefunden"));
        // Without a working cv there is no version to compare, so the update check must stay
        // untouched.
        QVERIFY(f.cvUpdates->asked.isEmpty());
    }

    // Combines the app bundle, the command line tool and the state of the engine. An engine that
    // answers is enough by itself; otherwise the app bundle decides between "not started" and "not
    // installed".
    void docker_data()
    {
        QTest::addColumn<bool>("app");
        QTest::addColumn<bool>("cli");
        QTest::addColumn<int>("engine"); // 0 answers, 1 fails, 2 hangs
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("attention");
        // There is no Docker.app in this row: a running engine counts as installed wherever it
        // comes from, and the label is the client's version line.
        QTest::newRow("running") << false << true << 0 << true << "Docker version 27.0.1, build abc" << false;
        QTest::newRow("engine hangs, app there")
            << true << true << 2 << true << "Docker Desktop nicht gestartet" << true;
        // The engine value has no effect without a command line tool, since no fake is created
        // that could be asked.
        QTest::newRow("app only") << true << false << 1 << true << "Docker Desktop nicht gestartet" << true;
        // The client alone cannot run containers, so the row is not installed. It still needs
        // attention, which sets it apart from a machine with no Docker at all.
        QTest::newRow("Homebrew CLI only") << false << true << 1 << false << "Nur Docker-CLI installiert" << true;
        QTest::newRow("nothing") << false << false << 1 << false << "Nicht installiert" << false;
    }
    void docker()
    {
        QFETCH(bool, app);
        QFETCH(bool, cli);
        QFETCH(int, engine);
        QFETCH(bool, installed);
        QFETCH(QString, label);
        QFETCH(bool, attention);
        ToolsFixture f;
        if (app)
            f.kit.makeFolder(QStringLiteral("/Applications/Docker.app"));
        if (cli) {
            FakeTool& docker = f.addSystemTool(QStringLiteral("/usr/local/bin/docker"));
            docker.answersTo({ "--version" }, 0, "Docker version 27.0.1, build abc\n");
            if (engine == 0)
                docker.answersTo({ "info", "--format", "{{.ServerVersion}}" }, 0, "27.0.1\n");
            else if (engine == 1)
                docker.answersTo({ "info", "--format", "{{.ServerVersion}}" }, 1);
            else
                docker.delayedBy(std::chrono::seconds(30)).answers(0, "27.0.1\n");
        }
        // Only where the engine hangs is the daemon probe's limit the
        // subject: short there, far from the fake's 30 s; an engine that
        // answers or fails is waited for (the default limit, 8 s).
        const bool hangs = engine == 2;
        if (hangs)
            f.build(std::chrono::seconds(15), std::chrono::milliseconds(300));
        else
            f.build();
        QElapsedTimer clock;
        clock.start();
        const DeveloperToolStatus status = inspectRow(f, QStringLiteral("docker"));
        // Proves that the 300 ms limit ended the probe and not the fake's own 30 s. The bound lies
        // far above the limit, so a slow machine does not fail the test.
        if (hangs)
            QVERIFY(clock.elapsed() < 20000);
        QCOMPARE(status.installed(), installed);
        QCOMPARE(status.versionLabel(), label);
        QCOMPARE(status.needsAttention(), attention);
        // The path is given only when the engine answers. Hanging with app and client both present
        // therefore gives no path, even though the client was found.
        QCOMPARE(status.executablePath().has_value(), engine == 0 && cli);
        // Where the app is there but its engine is not reached, the action changes from installing
        // to starting.
        if (label == QLatin1String("Docker Desktop nicht gestartet"))
            QCOMPARE(status.installLabel(), QStringLiteral("Docker Desktop starten"));
    }

    // Docker on Linux: the engine of the system's packages, read as the user
    // (fake docker, id and package managers).
    void dockerOnLinux_data()
    {
        QTest::addColumn<QString>("engine"); // none, answers, denied, stopped, hangs
        QTest::addColumn<QString>("groups");
        QTest::addColumn<bool>("packageManager");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("attention");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("action");
        // The engine answers and the user is in the docker group, so the row shows the client's
        // version line and nothing is left to do.
        QTest::newRow("answers") << "answers"
                                 << "corvane-test docker" << true << true
                                 << "Docker version 26.1.5+dfsg1, build a72d7cd" << false << true
                                 << "Docker installieren";
        // This row and the next get the same refusal from the engine and differ only in the
        // groups. An account outside the docker group can be given access, so the action is
        // enabled.
        QTest::newRow("refuses the user") << "denied"
                                          << "corvane-test" << true << true << "Kein Zugriff auf Docker" << true << true
                                          << "Docker-Zugriff einrichten";
        // The account is already in the docker group but the engine still refuses, because a
        // running session keeps the groups it logged in with. Only a new login helps, so the
        // action is disabled.
        QTest::newRow("refuses the user until the next login")
            << "denied"
            << "corvane-test docker" << true << true << "Neue Anmeldung nötig" << true << false << "Neu anmelden";
        QTest::newRow("not running") << "stopped"
                                     << "corvane-test" << true << true << "Docker-Dienst läuft nicht" << true << true
                                     << "Docker starten";
        // An engine that does not answer within the limit is treated like one that is stopped,
        // with the same label and the same action.
        QTest::newRow("engine hangs") << "hangs"
                                      << "corvane-test" << true << true << "Docker-Dienst läuft nicht" << true << true
                                      << "Docker starten";
        QTest::newRow("nothing, installable")
            << "none"
            << "corvane-test" << true << false << "Nicht installiert" << false << true << "Docker installieren";
        // Without a package manager there is no way to install the engine, so the action is
        // switched off and the label says so instead of "Nicht installiert".
        QTest::newRow("nothing, no package manager") << "none"
                                                     << "corvane-test" << false << false << "Hier nicht installierbar"
                                                     << false << false << "Docker installieren";
    }
    void dockerOnLinux()
    {
        QFETCH(QString, engine);
        QFETCH(QString, groups);
        QFETCH(bool, packageManager);
        QFETCH(bool, installed);
        QFETCH(QString, label);
        QFETCH(bool, attention);
        QFETCH(bool, enabled);
        QFETCH(QString, action);
        ToolsFixture f;
        f.platform = ProcessContext::Platform::otherUnix;
        f.kit.linkRealTools({ QStringLiteral("timeout") });
        // The probe names the account by its user id, not by USER.
        f.kit.setUser(QStringLiteral("#0"));
        // Two steps: `-un` gives the account name and `-nG` then gives the groups of exactly that
        // name. Asking for the groups with another name, for instance the "#0" set above, would
        // miss this answer.
        f.addSystemTool(QStringLiteral("/usr/bin/id"))
            .answersTo({ QStringLiteral("-un") }, 0, "corvane-test\n")
            .answersTo({ QStringLiteral("-nG"), QStringLiteral("corvane-test") }, 0, groups.toUtf8() + '\n');
        // The presence of this fake is what makes the engine installable; it has no scripted
        // answers. The name without a path puts it into the kit's bin folder, which is on the
        // PATH.
        if (packageManager)
            f.kit.addTool(QStringLiteral("apt-get"));
        QString docker;
        if (engine != QLatin1String("none")) {
            FakeTool& fake = f.addSystemTool(QStringLiteral("/usr/bin/docker"));
            docker = fake.path();
            fake.answersTo({ "--version" }, 0, "Docker version 26.1.5+dfsg1, build a72d7cd\n");
            // The refused and the stopped engine both exit with 1 and differ only in their
            // message. Since the groups are the same in the rows "refuses the user" and "not
            // running", their different labels have to come from that text.
            const QStringList info { "info", "--format", "{{.ServerVersion}}" };
            if (engine == QLatin1String("answers"))
                fake.answersTo(info, 0, "26.1.5\n");
            else if (engine == QLatin1String("denied"))
                fake.answersTo(info, 1, {},
                    "permission denied while trying to connect to the Docker daemon socket at "
                    "unix:///var/run/docker.sock: connect: permission denied\n");
            else if (engine == QLatin1String("stopped"))
                fake.answersTo(info, 1, {}, "Cannot connect to the Docker daemon at unix:///var/run/docker.sock.\n");
            else
                fake.delayedBy(std::chrono::minutes(10)).answers(0, "26.1.5\n");
        }
        // The engine's limit decides only the row whose engine never answers.
        const bool hangs = engine == QLatin1String("hangs");
        // One second stands far below the fake's ten minutes, so the hanging row ends soon. The
        // other rows get 30 s, so a slow machine cannot turn an answer into a timeout and thus
        // into "Docker-Dienst läuft nicht".
        f.build(std::chrono::seconds(15), hangs ? std::chrono::seconds(1) : std::chrono::seconds(30));
        const DeveloperToolStatus status = inspectRow(f, QStringLiteral("docker"));
        // The engine, not Docker Desktop: in the row and in the tool check.
        QCOMPARE(status.name(), QStringLiteral("Docker"));
        // The name is set in two places, the status and the catalogue entry, and both have to
        // change with the platform, since other code may show the entry before any inspection has
        // run.
        for (const ToolCheckEntry& entry : f.tools().entries({})) {
            if (entry.executable() == QLatin1String("docker"))
                QCOMPARE(entry.name(), QStringLiteral("Docker"));
        }
        QCOMPARE(status.installed(), installed);
        QCOMPARE(status.versionLabel(), label);
        QCOMPARE(status.needsAttention(), attention);
        QCOMPARE(status.installEnabled(), enabled);
        QCOMPARE(status.installLabel(), action);
        // Unlike Docker Desktop in docker(), the path is reported as soon as the engine's package
        // is there, also when the engine is stopped or refuses the user.
        QCOMPARE(status.executablePath(), installed ? std::optional(docker) : std::nullopt);
        // The Linux route does not use Homebrew, so no state may send the user there.
        QVERIFY(!status.infoText().value_or(QString()).contains(QLatin1String("Homebrew")));
        // The screens have a text of their own for every state.
        const auto english = corvane::l10n::lookupAppLocalizations(QStringLiteral("en"));
        // If the German text came back unchanged, the lookup would have no entry for this state.
        // Dereferencing the info text also means that each state in the table has to supply one.
        QVERIFY(corvane::l10n::LocalClientMessages::localizedToolInfoText(*english, status) != *status.infoText());
        // The running engine is left out because its label is Docker's own version line, which
        // reads the same in each language.
        if (engine != QLatin1String("answers"))
            QVERIFY(corvane::l10n::LocalClientMessages::localizedToolVersionLabel(*english, status) != label);
        // No Homebrew gate over the engine: its route takes none.
        QCOMPARE(
            InstallPrerequisites::applyGate(status, false, false, ProcessContext::Platform::otherUnix).versionLabel(),
            label);
    }

    // The desktop apps that the app installs only on macOS, as casks: off
    // macOS a row not found says so with a download page; one found reads as
    // everywhere.
    void desktopAppsOffMacOs_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("macOs");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("page");
        QTest::newRow("Cursor, Linux") << "cursor" << false << false << "Installation nur unter macOS"
                                       << "https://cursor.com/downloads";
        QTest::newRow("Chrome, Linux") << "chrome" << false << false << "Installation nur unter macOS"
                                       << "https://www.google.com/chrome/";
        QTest::newRow("ChatGPT, Linux") << "codex-desktop" << false << false << "Installation nur unter macOS"
                                        << "https://openai.com/chatgpt/download/";
        // An app that is present is treated as on macOS: the version is its label and no page is
        // offered, so the platform matters only for what is missing.
        QTest::newRow("VS Code there, Linux") << "code" << false << true << "1.96.0"
                                              << "";
        // The same id as in the first row but on macOS, where the app can be installed directly.
        // The row keeps its normal missing label and has no download page.
        QTest::newRow("Cursor, macOS") << "cursor" << true << false << "Nicht gefunden"
                                       << "";
        // A command line tool and not a desktop app: it stays installable on Linux, so it must not
        // get the notice for macOS.
        QTest::newRow("Claude Code CLI, Linux") << "claude" << false << false << "Nicht gefunden"
                                                << "";
    }
    void desktopAppsOffMacOs()
    {
        QFETCH(QString, id);
        QFETCH(bool, macOs);
        QFETCH(bool, present);
        QFETCH(QString, label);
        QFETCH(QString, page);
        ToolsFixture f;
        f.platform = macOs ? ProcessContext::Platform::macOs : ProcessContext::Platform::otherUnix;
        if (present)
            f.addSystemTool(QStringLiteral("/usr/bin/") + id).answersTo({ "--version" }, 0, "1.96.0\n");
        f.build();
        const DeveloperToolStatus status = inspectRow(f, id);
        QCOMPARE(status.installed(), present);
        QCOMPARE(status.versionLabel(), label);
        // The action stays enabled in each row. Where the app cannot be installed, it opens the
        // download page instead.
        QVERIFY(status.installEnabled());
        // An empty `page` stands for no page at all, so the neutral state and the download link
        // must appear together or not at all.
        QCOMPARE(PlatformSupport::isNeutral(status), !page.isEmpty());
        QCOMPARE(PlatformSupport::downloadPage(status), page.isEmpty() ? std::nullopt : std::optional(QUrl(page)));
        if (!page.isEmpty()) {
            QCOMPARE(status.infoText(),
                std::optional(QStringLiteral("Die Corvane App installiert %1 nur unter macOS. Hier öffnet die Aktion "
                                             "die Download-Seite.")
                                  .arg(status.name())));
            // No Homebrew gate: nothing would install it here.
            const DeveloperToolStatus gated
                = InstallPrerequisites::applyGate(status, false, false, ProcessContext::Platform::otherUnix);
            QCOMPARE(gated.versionLabel(), label);
            // Both prerequisites are passed as missing, so an ordinary Homebrew app would be
            // blocked here. This row has to keep its label and its link.
            QVERIFY(gated.installEnabled());
        }
    }

    // The SDK is complete when one folder holds adb and, next to it, either a platform folder or
    // an sdkmanager. Anything less is "SDK unvollständig", and the path is that of adb wherever it
    // was found.
    void androidSdk_data()
    {
        QTest::addColumn<QStringList>("files"); // below HOME; "A:" below ANDROID_HOME
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("adb"); // below HOME, empty: none
        QTest::newRow("adb and a platform")
            << QStringList { "Library/Android/sdk/platform-tools/adb", "Library/Android/sdk/platforms/android-34/" }
            << "Android Debug Bridge version 1.0.41"
            << "Library/Android/sdk/platform-tools/adb";
        // No platform is there, so the sdkmanager must make the SDK complete. It stands below
        // "9.0", which shows that the version folder is searched and not only "latest".
        QTest::newRow("adb and sdkmanager of a versioned folder")
            << QStringList { "Android/Sdk/platform-tools/adb", "Android/Sdk/cmdline-tools/9.0/bin/sdkmanager" }
            << "Android Debug Bridge version 1.0.41"
            << "Android/Sdk/platform-tools/adb";
        QTest::newRow("adb only") << QStringList { "Library/Android/sdk/platform-tools/adb" } << "SDK unvollständig"
                                  << "Library/Android/sdk/platform-tools/adb";
        // Tools without adb are still a trace of an SDK, so the row reads incomplete and not
        // missing. It has no path, as there is no adb to name.
        QTest::newRow("sdkmanager only") << QStringList { "Android/Sdk/cmdline-tools/latest/bin/sdkmanager" }
                                         << "SDK unvollständig"
                                         << "";
        // Differs from the first row only by the missing slash at the end, which makes android-34
        // a file. A platform counts only as a folder, so complete turns into incomplete.
        QTest::newRow("platform folder is a file")
            << QStringList { "Library/Android/sdk/platform-tools/adb", "Library/Android/sdk/platforms/android-34" }
            << "SDK unvollständig"
            << "Library/Android/sdk/platform-tools/adb";
        // ANDROID_HOME is looked at first but has a platform and no adb. The search must go on to
        // Android/Sdk, which is complete by itself with its sdkmanager in the older tools/bin
        // place.
        QTest::newRow("first folder without adb, second with it") << QStringList { "A:platforms/android-33/",
            "Android/Sdk/platform-tools/adb", "Android/Sdk/tools/bin/sdkmanager" }
                                                                  << "Android Debug Bridge version 1.0.41"
                                                                  << "Android/Sdk/platform-tools/adb";
        QTest::newRow("nothing") << QStringList {} << "Nicht installiert"
                                 << "";
    }
    void androidSdk()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, label);
        QFETCH(QString, adb);
        ToolsFixture f;
        // The variable is set in each row, but the folder is created only where a file starts with
        // "A:". In the others it names a folder that does not exist, and the search must fall back
        // to the usual places.
        const QString androidHome = f.kit.home() + QStringLiteral("/custom-sdk");
        f.kit.setEnvironmentValue(QStringLiteral("ANDROID_HOME"), androidHome);
        for (const QString& file : files) {
            // The prefix selects the base folder: "A:platforms/android-33/" becomes
            // custom-sdk/platforms/android-33/ below HOME, while an entry without it is placed
            // directly below HOME.
            const QString path = file.startsWith(QLatin1String("A:")) ? androidHome + QLatin1Char('/') + file.mid(2)
                                                                      : f.kit.home() + QLatin1Char('/') + file;
            // The end of the path decides what is made: a slash gives a folder, "/adb" a fake that
            // answers `version`, and anything else an executable file. The slash must be tested
            // first, because it is the only sign that a folder is meant.
            if (path.endsWith(QLatin1Char('/')))
                f.kit.makeFolder(path);
            else if (path.endsWith(QLatin1String("/adb")))
                f.kit.addTool(path).answersTo({ "version" }, 0, "Android Debug Bridge version 1.0.41\nVersion 35\n");
            else
                f.kit.makeFile(path, "#!/bin/sh\n", true);
        }
        f.build();
        const DeveloperToolStatus status = inspectRow(f, QStringLiteral("android-sdk"));
        QCOMPARE(status.versionLabel(), label);
        // Derived from the label: only a complete SDK shows adb's version line, so the incomplete
        // rows count as not installed even where adb exists.
        QCOMPARE(status.installed(), label.startsWith(QLatin1String("Android Debug")));
        QCOMPARE(status.executablePath(),
            adb.isEmpty() ? std::nullopt : std::optional(f.kit.home() + QLatin1Char('/') + adb));
    }

    void xcode()
    {
        ToolsFixture f;
        f.build();
        QCOMPARE(inspectRow(f, QStringLiteral("xcode")).versionLabel(), QStringLiteral("Nicht installiert"));
        QCOMPARE(inspectRow(f, QStringLiteral("xcode-clt")).versionLabel(), QStringLiteral("Nicht installiert"));

        // The bundle alone is prepared here; the three tools added next supply the version, the
        // selected developer folder and the path that the row reports.
        const QString developer = f.kit.makeFolder(QStringLiteral("/Applications/Xcode.app/Contents/Developer"));
        FakeTool& xcodebuild = f.addSystemTool(QStringLiteral("/usr/bin/xcodebuild"));
        xcodebuild.answersTo({ "-version" }, 0, "Xcode 26.5\nBuild version 17A1\n");
        // Points at the Command Line Tools although a full Xcode is present. This is the case in
        // which xcodebuild finds Xcode only when it is told where to look.
        f.addSystemTool(QStringLiteral("/usr/bin/xcode-select"))
            .answersTo({ "-p" }, 0, "/Library/Developer/CommandLineTools\n");
        const QString xcodes = f.addSystemTool(QStringLiteral("/opt/homebrew/bin/xcodes")).path();

        const DeveloperToolStatus full = inspectRow(f, QStringLiteral("xcode"));
        QVERIFY(full.installed());
        QCOMPARE(full.versionLabel(), QStringLiteral("Xcode 26.5"));
        // The path of the Xcode row is that of the `xcodes` tool, neither the app bundle nor
        // xcodebuild.
        QCOMPARE(full.executablePath(), std::optional(xcodes));
        // Proves that the probe passes the bundle's developer folder along instead of relying on
        // xcode-select. The check stands before the next inspection because last() means the most
        // recent call, and that inspection may add another.
        QCOMPARE(xcodebuild.invocations().last().environment.value(QStringLiteral("DEVELOPER_DIR")), developer);

        const DeveloperToolStatus clt = inspectRow(f, QStringLiteral("xcode-clt"));
        QVERIFY(clt.installed());
        QCOMPARE(clt.versionLabel(), QStringLiteral("Xcode 26.5"));
        // The path is taken as xcode-select printed it and is not translated into the fixture's
        // root, so kit.path() must not be used in this comparison.
        QCOMPARE(clt.executablePath(), std::optional(QStringLiteral("/Library/Developer/CommandLineTools")));
    }

    // Off macOS the Xcode rows say that this system has no Xcode, with the
    // install action off and no Homebrew gate over them; nothing is probed.
    void xcodeRowsOffMacOs()
    {
        ToolsFixture f;
        f.platform = ProcessContext::Platform::otherUnix;
        // Present only as a trap: a probe that ran on this platform would find it and leave a
        // call, which the last check of the test would report.
        FakeTool& xcodeSelect = f.addSystemTool(QStringLiteral("/usr/bin/xcode-select"));
        f.build();
        for (const QString& id : { QStringLiteral("xcode"), QStringLiteral("xcode-clt") }) {
            const DeveloperToolStatus row = inspectRow(f, id);
            QVERIFY(!row.installed());
            QVERIFY(!row.installEnabled());
            // xcode-clt is required on macOS, as catalogueRows shows. Off macOS it must not be, or
            // a required row could never be fulfilled.
            QVERIFY(!row.required());
            QCOMPARE(row.versionLabel(), QStringLiteral("Auf diesem System nicht verfügbar"));
            QCOMPARE(row.infoText(), std::optional<QString>(QStringLiteral("Xcode gibt es nur unter macOS.")));
            // Both prerequisites are passed as missing. The notice has to survive, because
            // "Homebrew fehlt" would suggest that Xcode could be installed here after all.
            const DeveloperToolStatus gated
                = InstallPrerequisites::applyGate(row, false, false, ProcessContext::Platform::otherUnix);
            QCOMPARE(gated.versionLabel(), row.versionLabel());
            QCOMPARE(gated.infoText(), row.infoText());
        }
        QVERIFY(xcodeSelect.invocations().isEmpty());
    }

    // Finds code-server in ~/.local/bin although that folder is not on the fixture's PATH, and
    // uses its version line in full, including the part about the bundled Code.
    void codeServer()
    {
        ToolsFixture f;
        const QString path = f.kit.addTool(f.kit.home() + QStringLiteral("/.local/bin/code-server"))
                                 .answersTo({ "--version" }, 0, "4.96.4 abc with Code 1.96.4\n")
                                 .path();
        f.build();
        const DeveloperToolStatus status = inspectRow(f, QStringLiteral("code-server"));
        QVERIFY(status.installed());
        QCOMPARE(status.versionLabel(), QStringLiteral("4.96.4 abc with Code 1.96.4"));
        QCOMPARE(status.executablePath(), std::optional(path));
        QCOMPARE(status.infoText(), std::optional(status.installHint()));
    }

    // Defines the states of the extension row from the editors found. The four values are the
    // editor's id, whether the editor is present, whether it has the extension, and its path;
    // editors that are not present do not count in the totals.
    void extension_data()
    {
        QTest::addColumn<QList<EditorExtensionStatus>>("editors");
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("attention");
        const EditorExtensionStatus codeWith { "code", true, true, QStringLiteral("/usr/local/bin/code") };
        // The blanks around the path are deliberate, as is the blank path further down: such
        // values must not change the outcome of a row.
        const EditorExtensionStatus cursorWithout { "cursor", true, false, QStringLiteral(" /usr/local/bin/cursor ") };
        const EditorExtensionStatus cursorWith { "cursor", true, true, QStringLiteral("/usr/local/bin/cursor") };
        const EditorExtensionStatus antigravityGone { "antigravity", false, false, std::nullopt };
        const EditorExtensionStatus codeServerGone { "code-server", false, false, QStringLiteral("  ") };
        using Editors = QList<EditorExtensionStatus>;
        // With no editor there is nothing to install into, so the action is off and no attention
        // is asked for.
        QTest::newRow("no editors") << Editors { antigravityGone, codeServerGone } << false << "Keine Editoren gefunden"
                                    << false << false << false;
        // One of two editors lacks the extension, which alone would read "Teilweise installiert
        // (1/2)". The update takes precedence in the label and, as with cv, makes installed()
        // false.
        QTest::newRow("update") << Editors { codeWith, cursorWithout } << true << "Update verfügbar (1.4.2 → 1.5.0)"
                                << false << true << true;
        QTest::newRow("all") << Editors { codeWith, cursorWith, antigravityGone } << false
                             << "In allen Editoren installiert (v1.4.2)" << true << true << false;
        // An editor is present and none has the extension. That is an ordinary missing tool, so
        // the action is enabled but no attention is needed; a partial installation does need it.
        QTest::newRow("none") << Editors { cursorWithout, antigravityGone } << false << "Nicht installiert" << false
                              << true << false;
        // Four editors are given but two are not present, so the label counts 1 of 2 and not 1 of
        // 4.
        QTest::newRow("partial") << Editors { codeWith, cursorWithout, antigravityGone, codeServerGone } << false
                                 << "Teilweise installiert (1/2)" << false << true << true;
    }
    void extension()
    {
        QFETCH(QList<EditorExtensionStatus>, editors);
        QFETCH(bool, update);
        QFETCH(QString, label);
        QFETCH(bool, installed);
        QFETCH(bool, enabled);
        QFETCH(bool, attention);
        ToolsFixture f;
        f.extensions->editors = editors;
        // Set in each row, yet shown without an update only where all editors have the extension,
        // as "(v1.4.2)".
        f.extensions->highestVersion = QStringLiteral("1.4.2");
        if (update)
            f.extensionUpdates->result = VscodePluginVersionCheckResult { "1.4.2", "1.5.0" };
        f.build();
        const DeveloperToolStatus status = inspectRow(f, QStringLiteral("corvane-extension"));
        QCOMPARE(status.versionLabel(), label);
        QCOMPARE(status.installed(), installed);
        QCOMPARE(status.installEnabled(), enabled);
        QCOMPARE(status.needsAttention(), attention);
        QCOMPARE(status.hasUpdateAvailable(), update);
        // The extension lives in several editors, so the row names no path of its own; the
        // editors' paths are in the metadata.
        QCOMPARE(status.executablePath(), std::nullopt);
        // The expected value comes from the same function that the inspector offers, so this
        // checks only that it is stored. Its exact format is pinned in
        // extensionMetadataAndMigration.
        QCOMPARE(status.metadata().value(QStringLiteral("extension_editors")),
            CorvaneExtensionInspector::extensionEditorMetadata(editors));
        // The label follows the update alone: a partial installation still says "installieren".
        QCOMPARE(status.installLabel(),
            update ? QStringLiteral("Extension aktualisieren") : QStringLiteral("Extension installieren"));
        if (update)
            QCOMPARE(status.metadata().value(QStringLiteral("extension_remote_version")), QStringLiteral("1.5.0"));
    }

    void extensionMetadataAndMigration()
    {
        // Fixes the stored text, which other code may take apart: entries are joined by ";" in the
        // order given, as id=state, with "|" and the path added for an editor that is present. An
        // editor that is not present ends after "unavailable".
        QCOMPARE(CorvaneExtensionInspector::extensionEditorMetadata({ { "code", true, true,
                                                                          QStringLiteral("/usr/local/bin/code") },
                     { "cursor", true, false, QStringLiteral("/usr/local/bin/cursor") },
                     { "antigravity", false, false, std::nullopt }, { "code-server", false, false, std::nullopt } }),
            QStringLiteral("code=installed|/usr/local/bin/code;cursor=missing|/usr/local/bin/cursor;"
                           "antigravity=unavailable;code-server=unavailable"));
        ToolsFixture f;
        f.build();
        const DeveloperToolStatus status = inspectRow(f, QStringLiteral("corvane-extension"));
        // The fixture lists no editors by default. The key is then left out altogether, so a
        // reader must handle its absence and not expect an empty text.
        QVERIFY(!status.metadata().contains(QStringLiteral("extension_editors")));
        // The second inspection asks for fresh entries on the same DeveloperTools, so the note
        // that the migration has run must outlive a single set of entries.
        inspectRow(f, QStringLiteral("corvane-extension"));
        // The move into the shared folder runs before the first inspection
        // only, not at every snapshot load.
        QCOMPARE(f.extensions->migrations, 1);
    }
};

CORVANE_TEST_MAIN(TestToolInspectors)
#include "tst_tool_inspectors.moc"
