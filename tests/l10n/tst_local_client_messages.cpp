// The mapping of the workspace service's German tool texts, tool ids, token
// validity and roles to messages.

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "support/test_environment.h"

#include <QSet>
#include <QtTest>

#include <chrono>

using namespace corvane::l10n;
using namespace std::chrono_literals;
using LCM = LocalClientMessages;

namespace {

// Metadata written as "key=value" entries.
QMap<QString, QString> metadataOf(const QStringList& entries)
{
    // The key ends at the first equals sign and the rest is the value, further equals signs
    // included. "pluginName=" gives an empty value, and a repeated key keeps its last value.
    QMap<QString, QString> metadata;
    for (const QString& entry : entries)
        metadata.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    return metadata;
}

// Builds a status whose texts show their origin in a result: for "zed" the name is "Display zed"
// and the hint "Deutscher Hinweis zu zed". A test that finds the German hint in English output
// knows that no translation was found. The fields installed and infoText keep their defaults, and
// callers set them where a case depends on them.
ToolStatusTexts tool(const QString& id, const QString& versionLabel = {}, const QStringList& metadata = {})
{
    ToolStatusTexts status;
    status.name = QStringLiteral("Display ") + id;
    status.executable = id;
    status.versionLabel = versionLabel;
    status.installLabel = id + QStringLiteral(" installieren");
    status.installHint = QStringLiteral("Deutscher Hinweis zu ") + id;
    status.metadata = metadataOf(metadata);
    return status;
}

// One row for each language of the app.
void addLanguageRows()
{
    // The rows come from the list of supported languages, so a language added to the app is tested
    // without a change here.
    QTest::addColumn<QString>("language");
    for (const QString& language : AppLocalizations::supportedLanguages())
        QTest::newRow(qPrintable(language)) << language;
}

} // namespace

// The service sends German texts, and the mapping recognises them and returns the message of a
// given table. Most checks use the English table, where a text that was not recognised stands out
// because it stays German.
class TestLocalClientMessages : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppLocalizations> m_english = lookupAppLocalizations(QStringLiteral("en"));
    std::unique_ptr<AppLocalizations> m_german = lookupAppLocalizations(QStringLiteral("de"));

private Q_SLOTS:
    void versionLabel_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("metadata");
        QTest::addColumn<QString>("expected");

        const QString arrow = QStringLiteral(" \u2192 ");
        // The label alone would give "Not installed", but the update flag in the metadata is
        // looked at first.
        QTest::newRow("extension update before the label")
            << "corvane-extension"
            << "Nicht installiert"
            << QStringList { "extension_update=true", "extension_local_version=1.0.0",
                   "extension_remote_version=1.2.0" }
            << QStringLiteral("Update available (1.0.0") + arrow + QStringLiteral("1.2.0)");
        QTest::newRow("extension update without installed version")
            << "corvane-extension"
            << "1.0.0" << QStringList { "extension_update=true", "extension_remote_version=2.1.0" }
            << QStringLiteral("Update available (") + arrow + QStringLiteral("2.1.0)");
        // "TRUE" does not count as the flag, so the label is translated as if there were no
        // update.
        QTest::newRow("update flag must be exactly true")
            << "corvane-extension"
            << "Nicht installiert" << QStringList { "extension_update=TRUE" } << "Not installed";
        // The cv CLI has metadata keys of its own, with the prefix cv_ in place of extension_.
        QTest::newRow("cv update") << "cv"
                                   << "0.9.0"
                                   << QStringList { "cv_update=true", "cv_local_version=0.9.0",
                                          "cv_remote_version=1.0.0" }
                                   << QStringLiteral("Update available (0.9.0") + arrow + QStringLiteral("1.0.0)");

        // Labels that are matched as a whole. Each runs with the id of an asdf plugin, even those
        // about Docker or Git, which shows that their translation does not depend on the tool.
        const struct {
            const char* label;
            const char* english;
        } fixed[] = {
            { "Nicht installiert", "Not installed" },
            { "asdf fehlt", "Requires asdf" },
            { "Shell-PATH fehlt", "Shell PATH missing" },
            { "Homebrew fehlt", "Requires Homebrew" },
            { "Git Bash fehlt", "Git Bash missing" },
            { "Name und E-Mail fehlen", "Name and email missing" },
            { "Plugin installiert", "Plugin installed" },
            { "Plugin fehlt", "Plugin missing" },
            { "Nicht gefunden", "Not found" },
            { "SDK unvollst\u00e4ndig", "SDK incomplete" },
            { "Docker Desktop nicht gestartet", "Docker Desktop not running" },
            { "Nur Docker-CLI installiert", "Docker CLI only" },
            { "Docker-Dienst l\u00e4uft nicht", "Docker service not running" },
            { "Kein Zugriff auf Docker", "No access to Docker" },
            { "Neue Anmeldung n\u00f6tig", "New login needed" },
            { "Hier nicht installierbar", "Cannot be installed here" },
            { "Installation nur unter macOS", "Installs on macOS only" },
            { "In allen Editoren installiert", "Installed in all editors" },
            { "Keine Editoren gefunden", "No editors found" },
            { "Versionen verwalten", "Manage versions" },
            { "Version installiert, nicht aktiv", "Version installed, not active" },
            { "1 Version installiert", "1 version installed" },
            { "Installiert", "Installed" },
        };
        for (const auto& row : fixed)
            QTest::newRow(row.label) << "asdf-plugin-nodejs" << QString::fromUtf8(row.label) << QStringList {}
                                     << QString::fromUtf8(row.english);
        QTest::newRow("shell path of the cv CLI") << "cv"
                                                  << "Shell-PATH fehlt" << QStringList {} << "Shell PATH missing";

        QTest::newRow("3 versions") << "fvm"
                                    << "3 Versionen installiert" << QStringList {} << "3 versions installed";
        // The number decides between singular and plural, not the German word: "1 Versionen" still
        // becomes "1 version". Zero takes the plural in English, as the next row shows.
        QTest::newRow("1 in plural form") << "fvm"
                                          << "1 Versionen installiert" << QStringList {} << "1 version installed";
        QTest::newRow("0 versions") << "fvm"
                                    << "0 Versionen installiert" << QStringList {} << "0 versions installed";
        // The pattern has to match from the first character, so a leading space leaves the label
        // untranslated.
        QTest::newRow("leading space") << "fvm"
                                       << " 3 Versionen installiert" << QStringList {} << " 3 Versionen installiert";
        // 99999999999 is beyond the 32-bit range, which ends at 2147483647. Such a label is passed
        // on unchanged rather than shown with a wrapped number.
        QTest::newRow("count too large") << "fvm"
                                         << "99999999999 Versionen installiert" << QStringList {}
                                         << "99999999999 Versionen installiert";
        // Both numbers are taken over into the translated text.
        QTest::newRow("partial") << "corvane-extension"
                                 << "Teilweise installiert (2/4)" << QStringList {} << "Partially installed (2/4)";
        QTest::newRow("version number") << "git"
                                        << "3.12.1" << QStringList {} << "3.12.1";
        // "installiert" in lower case is not the fixed label "Installiert", so it is passed on
        // like a version number.
        QTest::newRow("case matters") << "git"
                                      << "installiert" << QStringList {} << "installiert";
        QTest::newRow("empty") << "git"
                               << "" << QStringList {} << "";
    }
    void versionLabel()
    {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QStringList, metadata);
        QFETCH(QString, expected);
        QCOMPARE(LCM::localizedToolVersionLabel(*m_english, tool(id, label, metadata)), expected);
    }

    // With the German table the result has to read like the service's own text, so a German user
    // sees no difference between a label that was mapped and one that was passed on.
    void versionLabelInGerman()
    {
        QCOMPARE(LCM::localizedToolVersionLabel(*m_german,
                     tool(QStringLiteral("corvane-extension"), QStringLiteral("Teilweise installiert (2/4)"))),
            QStringLiteral("Teilweise installiert (2/4)"));
        QCOMPARE(LCM::localizedToolVersionLabel(
                     *m_german, tool(QStringLiteral("fvm"), QStringLiteral("3 Versionen installiert"))),
            QStringLiteral("3 Versionen installiert"));
    }

    void infoText_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QVariant>("info"); // a QString, or none
        QTest::addColumn<QStringList>("metadata");
        QTest::addColumn<QString>("expected");

        // An invalid QVariant stands for a status without an info text, which differs from an
        // empty string; infoText() then leaves the field unset.
        const QVariant none;
        // The label decides before the info text, so "Text" does not show up. The non-empty plugin
        // name selects the sentence that speaks of a plugin.
        QTest::newRow("asdf missing for a plugin")
            << "asdf-plugin-nodejs"
            << "asdf fehlt" << QVariant(QStringLiteral("Text")) << QStringList { "pluginName=nodejs" }
            << "Install asdf first. Then the Display asdf-plugin-nodejs plugin can be set up.";
        // An empty plugin name counts as none, so the sentence for an ordinary tool is used.
        QTest::newRow("asdf missing, empty plugin name") << "flutter"
                                                         << "asdf fehlt" << none << QStringList { "pluginName=" }
                                                         << "Install asdf first. Then Display flutter can be set up.";
        // The same label leads to different texts by tool: cv speaks of the directory of the CLI,
        // asdf in the next row of its shims directory.
        QTest::newRow("shell path of the cv CLI")
            << "cv"
            << "Shell-PATH fehlt" << none << QStringList {}
            << "The cv CLI is installed, but its directory is not on PATH in the default shell (bash/zsh). The "
               "Corvane adds that PATH entry to the shell configuration.";
        QTest::newRow("shell path of asdf")
            << "asdf"
            << "Shell-PATH fehlt" << none << QStringList {}
            << "asdf is installed, but the shims directory is not on PATH in the default shell (bash/zsh). The "
               "Corvane adds the PATH line from the asdf getting-started guide to that shell configuration.";
        QTest::newRow("Homebrew missing") << "docker"
                                          << "Homebrew fehlt" << QVariant(QStringLiteral("x")) << QStringList {}
                                          << "Install Homebrew first. Then Display docker can be set up.";
        // Without an info text the install hint steps in: the translated one for a known tool such
        // as brew, and the German one from the status for zed, which has no translation.
        QTest::newRow("no info: the hint")
            << "brew"
            << "4.2.0" << none << QStringList {} << "Installs and updates local developer tools";
        QTest::newRow("no info, unknown tool") << "zed"
                                               << "1.0" << none << QStringList {} << "Deutscher Hinweis zu zed";
        // Info texts are recognised by a part of them; the rest of the sentence, cut short here,
        // does not matter.
        QTest::newRow("Git missing") << "git"
                                     << "Nicht installiert"
                                     << QVariant(QStringLiteral("Git muss installiert werden, bevor ..."))
                                     << QStringList {}
                                     << "Git must be installed before projects can be cloned or configured.";
        QTest::newRow("Git ready") << "git"
                                   << "2.44.0"
                                   << QVariant(QStringLiteral("Mit Konfigurieren legst du Name und E-Mail fest."))
                                   << QStringList {} << "Use Configure to set your name and email for commits.";
        // A text that is not recognised is shown as the service sent it, even for a known tool.
        QTest::newRow("other Git text") << "git"
                                        << "2.44.0" << QVariant(QStringLiteral("Etwas anderes")) << QStringList {}
                                        << "Etwas anderes";
        // Takes both a text about an asdf plugin and a plugin name. The name in the result is the
        // metadata's "nodejs", not the "Node.js" of the German sentence.
        QTest::newRow("plugin text names the plugin")
            << "asdf-plugin-nodejs"
            << "20.1.0" << QVariant(QStringLiteral("Das asdf Plugin für Node.js"))
            << QStringList { "pluginName=nodejs" }
            << "This asdf plugin is required to install and manage tool versions for nodejs.";
        // The plugin name alone is not enough: an info text about something else stays as it is.
        // The last row has the reverse case, a plugin text without a name.
        QTest::newRow("plugin without plugin text")
            << "asdf-plugin-nodejs"
            << "20.1.0" << QVariant(QStringLiteral("Sonstiges")) << QStringList { "pluginName=nodejs" } << "Sonstiges";
        // Here the info text is what counts, since the label "Nicht installiert" says nothing
        // about how Docker would be installed.
        const QVariant engine(QStringLiteral(
            "Installiert die Docker Engine mit dem Paketmanager des Systems und startet den Docker-Dienst."));
        QTest::newRow("Docker engine") << "docker"
                                       << "Nicht installiert" << engine << QStringList {}
                                       << "Installs Docker Engine with the system's package manager and starts the "
                                          "Docker service.";
        // In this row and the next ones the label picks the message, and the info text "x" is
        // there to show that it is not used.
        QTest::newRow("Docker engine refuses the user")
            << "docker"
            << "Kein Zugriff auf Docker" << QVariant(QStringLiteral("x")) << QStringList {}
            << "Docker Engine is running but refuses access to your user. The action adds your user to the docker "
               "group; this takes effect at your next login.";
        QTest::newRow("Docker, new login")
            << "docker"
            << "Neue Anmeldung n\u00f6tig" << QVariant(QStringLiteral("x")) << QStringList {}
            << "Your user is in the docker group. This takes effect at your next "
               "login: log out and log in again.";
        QTest::newRow("Docker engine not running")
            << "docker"
            << "Docker-Dienst l\u00e4uft nicht" << QVariant(QStringLiteral("x")) << QStringList {}
            << "Docker is installed, but the Docker service is not running. The action starts it (systemctl start "
               "docker).";
        QTest::newRow("Docker, no package manager")
            << "docker"
            << "Hier nicht installierbar" << QVariant(QStringLiteral("x")) << QStringList {}
            << "No supported package manager found (apt-get, dnf, zypper or pacman). Install Docker Engine yourself.";
        // The message takes the tool's display name, hence "Display cursor" and not the id.
        QTest::newRow("installs only on macOS")
            << "cursor"
            << "Installation nur unter macOS" << QVariant(QStringLiteral("x")) << QStringList {}
            << "Corvane App installs Display cursor on macOS only. Here the action opens the download page.";
        QTest::newRow("plugin text without plugin name")
            << "asdf-plugin-x"
            << "1.0" << QVariant(QStringLiteral("asdf Plugin")) << QStringList {} << "asdf Plugin";
    }
    void infoText()
    {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QVariant, info);
        QFETCH(QStringList, metadata);
        QFETCH(QString, expected);
        ToolStatusTexts status = tool(id, label, metadata);
        if (info.isValid())
            status.infoText = info.toString();
        QCOMPARE(LCM::localizedToolInfoText(*m_english, status), expected);
    }

    void gitInfoTextsOfWindows()
    {
        // Windows has two Git messages of its own: one for a missing Git for Windows and one for
        // Git together with Git Bash.
        ToolStatusTexts git = tool(QStringLiteral("git"), QStringLiteral("Nicht installiert"));
        // "Git for Windows" is tested before "Git muss installiert".
        git.infoText = QStringLiteral("Git for Windows fehlt. Git muss installiert werden.");
        QCOMPARE(LCM::localizedToolInfoText(*m_english, git), m_english->local_tool_info_git_windows_missing());
        git.infoText = QStringLiteral("Git und Git Bash sind installiert. Konfigurieren ...");
        QCOMPARE(LCM::localizedToolInfoText(*m_english, git), m_english->local_tool_info_git_ready_windows());
    }

    void installHint_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("expected");
        // Each row runs with an id such as asdf-plugin-nodejs and the bare plugin name in the
        // metadata, the pair that a plugin's status carries in these tests.
        const struct {
            const char* plugin;
            const char* english;
        } plugins[] = {
            { "nodejs", "Required for backend services, build tools and AI CLIs" },
            { "flutter", "Required for web, desktop and app client development" },
            { "java", "Required for JVM tools, Android builds and IntelliJ projects" },
            { "hugo", "Required for homepages, documentation and static websites" },
            { "python", "Required for FastAPI backends and Python tools" },
            { "php", "Required for Laravel backends" },
            { "ruby", "Required for Ruby, Rails and Jekyll projects" },
        };
        for (const auto& row : plugins)
            QTest::newRow(row.plugin) << QStringLiteral("asdf-plugin-") + QLatin1String(row.plugin)
                                      << QString::fromLatin1(row.plugin) << QString::fromLatin1(row.english);
        const struct {
            const char* id;
            const char* english;
        } tools[] = {
            { "git", "Version control, cloning and installations (including Git Bash on Windows)" },
            { "brew", "Installs and updates local developer tools" },
            { "asdf", "Manages tool versions per project" },
            { "docker", "Runs local containers and project services" },
            { "claude", "AI agent for terminal workflows and coding tasks" },
            { "claude-desktop", "Claude desktop app with a graphical Code interface" },
            { "codex", "AI agent for code and automation tasks in the terminal" },
            { "codex-desktop", "OpenAI ChatGPT desktop app with Codex for parallel agents and worktrees" },
            { "cursor", "Editor with integrated AI development features" },
            { "antigravity", "Google Antigravity IDE with integrated AI agents" },
            { "code", "Editor for web, backend and script projects" },
            { "idea", "IDE for JVM, backend and complex project structures" },
            { "fvm", "Installs the Flutter Version Manager (FVM). Configure Flutter versions per project later." },
            { "nvm", "Node Version Manager for Node.js and npm-based AI tools" },
            { "hvm", "Installs the Hugo Version Manager (HVM). Configure Hugo versions per project later." },
            { "android-sdk",
                "Android SDK, emulator, and build tools for Flutter and Expo apps on Windows, macOS, and Linux" },
            { "xcode-clt", "Required foundation for Git, Homebrew, compilers, and all other developer tools on macOS" },
            { "xcode", "Xcode via xcodes, iOS simulators, and CocoaPods for Flutter and Expo iOS builds" },
            { "pod", "Manages iOS and macOS dependencies for Flutter and native Apple projects" },
            { "corvane-extension",
                "VS Code extension for VS Code, Cursor, and Antigravity (project workflows, start services)" },
            { "cv", "Starts local dev servers (cv run-local), lists devices, and validates commits" },
        };
        // An empty plugin column means no pluginName entry at all, so the hint is found by the
        // tool id.
        for (const auto& row : tools)
            QTest::newRow(row.id) << QString::fromLatin1(row.id) << QString() << QString::fromLatin1(row.english);
        // The plugin name is tried first. As golang has no hint, the id decides, and git brings
        // its own.
        QTest::newRow("unknown plugin goes by tool id") << "git"
                                                        << "golang"
                                                        << "Version control, cloning and installations (including "
                                                           "Git Bash on Windows)";
        // When neither the plugin nor the id is known, the German hint of the status is the last
        // resort.
        QTest::newRow("unknown plugin and tool") << "asdf-plugin-golang"
                                                 << "golang"
                                                 << "Deutscher Hinweis zu asdf-plugin-golang";
        QTest::newRow("code-server keeps its text") << "code-server"
                                                    << ""
                                                    << "Deutscher Hinweis zu code-server";
    }
    void installHint()
    {
        QFETCH(QString, id);
        QFETCH(QString, plugin);
        QFETCH(QString, expected);
        // Turns the column into metadata: "nodejs" becomes "pluginName=nodejs", while an empty
        // string gives an empty list and not an entry with an empty value.
        const QStringList metadata
            = plugin.isEmpty() ? QStringList {} : QStringList { QStringLiteral("pluginName=") + plugin };
        QCOMPARE(LCM::localizedToolInstallHint(*m_english, tool(id, {}, metadata)), expected);
    }

    void installLabel_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("installLabel");
        QTest::addColumn<QStringList>("metadata");
        QTest::addColumn<QString>("expected");
        // Whether the action counts as starting something, which toolIsStartAction() reports apart
        // from the label text.
        QTest::addColumn<bool>("start");

        // For git the installed state decides and the German label is ignored: "Git installieren"
        // gives Configure when git is there, and "Git konfigurieren" gives Install when it is
        // missing.
        QTest::newRow("git installed") << "git" << true << "Git installieren" << QStringList {} << "Configure" << false;
        QTest::newRow("git missing") << "git" << false << "Git konfigurieren" << QStringList {} << "Install" << false;
        QTest::newRow("docker start") << "docker" << true << "Docker Desktop starten" << QStringList {} << "Start"
                                      << true;
        QTest::newRow("docker engine start")
            << "docker" << true << "Docker starten" << QStringList {} << "Start" << true;
        QTest::newRow("docker access") << "docker" << true << "Docker-Zugriff einrichten" << QStringList {}
                                       << "Configure" << false;
        QTest::newRow("docker, new login")
            << "docker" << true << "Neu anmelden" << QStringList {} << "Log in again" << false;
        // Docker's labels are compared exactly, so lower case falls through to Install. The
        // general rule for other tools ignores case: "STARTEN" further down is a start.
        QTest::newRow("docker test is exact")
            << "docker" << true << "docker desktop starten" << QStringList {} << "Install" << false;
        // The extension goes by its update flag first and then by its installed state; the label
        // "x" has no say. Without an update that makes Install or Reinstall.
        QTest::newRow("extension update")
            << "corvane-extension" << true << "x" << QStringList { "extension_update=true" } << "Update" << false;
        QTest::newRow("extension missing")
            << "corvane-extension" << false << "x" << QStringList {} << "Install" << false;
        QTest::newRow("extension installed")
            << "corvane-extension" << true << "x" << QStringList {} << "Reinstall" << false;
        QTest::newRow("cv update") << "cv" << true << "x" << QStringList { "cv_update=true" } << "Update" << false;
        // The label speaks of an update, but cv believes its metadata alone, and without cv_update
        // the result is Install. For nvm in the next row the same German word is enough for
        // Update.
        QTest::newRow("cv installed") << "cv" << true << "cv aktualisieren" << QStringList {} << "Install" << false;
        QTest::newRow("update by label") << "nvm" << true << "Node.js aktualisieren" << QStringList {} << "Update"
                                         << false;
        QTest::newRow("start by label") << "code-server" << true << "Server starten" << QStringList {} << "Start"
                                        << true;
        QTest::newRow("start in capitals") << "code-server" << true << "STARTEN" << QStringList {} << "Start" << true;
        // "starten" must stand as a word of its own. Inside "Neustarten" it does not count, so
        // neither the label nor the start test sees a start.
        QTest::newRow("word ending in starten")
            << "code-server" << true << "Neustarten" << QStringList {} << "Install" << false;
        QTest::newRow("configure by label")
            << "claude" << true << "Git konfigurieren" << QStringList {} << "Configure" << false;
        QTest::newRow("configure alone") << "claude" << true << "Konfigurieren" << QStringList {} << "Configure"
                                         << false;
        QTest::newRow("install") << "claude" << false << "Installieren" << QStringList {} << "Install" << false;
        // installLabel() gives this row a matching version label as well, as the table has no
        // column for it.
        QTest::newRow("installs only on macOS")
            << "cursor" << false << "Cursor installieren" << QStringList { "download_page=https://d.test/" }
            << "Download page" << false;
    }
    void installLabel()
    {
        QFETCH(QString, id);
        QFETCH(bool, installed);
        QFETCH(QString, installLabel);
        QFETCH(QStringList, metadata);
        QFETCH(QString, expected);
        QFETCH(bool, start);
        ToolStatusTexts status = tool(id, {}, metadata);
        status.installed = installed;
        status.installLabel = installLabel;
        // value(0) returns an empty string for a row without metadata, where indexing an empty
        // list would be out of range.
        if (metadata.value(0).startsWith(QLatin1String("download_page=")))
            status.versionLabel = QStringLiteral("Installation nur unter macOS");
        QCOMPARE(LCM::localizedToolInstallLabel(*m_english, status), expected);
        // The start test agrees with the label in every language.
        for (const QString& language : AppLocalizations::supportedLanguages())
            QCOMPARE(LCM::toolIsStartAction(*lookupAppLocalizations(language), status), start);
    }

    void tokenValidity_data()
    {
        // Plain 64-bit microseconds serve as the column type; the test turns them back into a
        // duration.
        QTest::addColumn<qint64>("remainingMicroseconds");
        QTest::addColumn<QString>("expected");
        const auto us = [](std::chrono::microseconds d) { return static_cast<qint64>(d.count()); };
        QTest::newRow("-1 s") << us(-1s) << "Expired";
        // Expiry begins below zero: one microsecond past the end is expired, while exactly 0 still
        // counts as valid in the next row.
        QTest::newRow("-1 us") << us(-1us) << "Expired";
        // Less than a minute is shown as 1 minute, so a valid token is not said to have 0 minutes
        // left.
        QTest::newRow("0") << us(0us) << "1 minute left";
        QTest::newRow("30 s") << us(30s) << "1 minute left";
        // Units are rounded down: 59 min 59 s gives 59 minutes, and 47 h 59 min gives 1 day. The
        // larger unit takes over exactly at 1 h and at 24 h.
        QTest::newRow("59 min 59 s") << us(59min + 59s) << "59 minutes left";
        QTest::newRow("1 h") << us(1h) << "1 hour left";
        QTest::newRow("23 h 59 min") << us(23h + 59min) << "23 hours left";
        QTest::newRow("24 h") << us(24h) << "1 day left";
        QTest::newRow("47 h 59 min") << us(47h + 59min) << "1 day left";
        QTest::newRow("48 h") << us(48h) << "2 days left";
        // 9223372036854775807 microseconds divided by 86400000000 per day is 106751991 whole days,
        // so the largest input has to pass without overflow on the way.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "106751991 days left";
    }
    void tokenValidity()
    {
        QFETCH(qint64, remainingMicroseconds);
        QFETCH(QString, expected);
        QCOMPARE(LCM::tokenValidityLabel(*m_english, std::chrono::microseconds(remainingMicroseconds)), expected);
    }

    void rolesAndOrganizationLine()
    {
        QCOMPARE(LCM::roleLabel(*m_english, QStringLiteral("admin")), QStringLiteral("Admin"));
        QCOMPARE(LCM::roleLabel(*m_english, QStringLiteral("developer")), QStringLiteral("Developer"));
        QCOMPARE(LCM::roleLabel(*m_english, QStringLiteral("Admin")), QStringLiteral("Admin"));
        // A role without a translation is shown as it came, here and inside the organization line.
        QCOMPARE(LCM::roleLabel(*m_english, QStringLiteral("owner")), QStringLiteral("owner"));
        QCOMPARE(LCM::roleLabel(*m_german, QStringLiteral("developer")), m_german->corvane_role_developer());
        QCOMPARE(LCM::organizationProjectLine(*m_english, QStringLiteral("admin"), 3),
            QStringLiteral("Admin \u00b7 3 projects"));
        QCOMPARE(LCM::organizationProjectLine(*m_english, QStringLiteral("owner"), 1),
            QStringLiteral("owner \u00b7 1 project"));
        QCOMPARE(
            LCM::organizationProjectLine(*lookupAppLocalizations(QStringLiteral("pl")), QStringLiteral("owner"), 5),
            QStringLiteral("owner \u00b7 5 projekt\u00f3w"));
    }

    void shellTexts()
    {
        // The platform is passed in, so the macOS texts can be checked on a build for another
        // system.
        const corvane::core::Platform macOs = corvane::core::Platform::macOs;
        QCOMPARE(LCM::openInTerminalLabel(*m_english), QStringLiteral("Open in Terminal"));
        QCOMPARE(LCM::openInFileManagerLabel(*m_english, macOs), QStringLiteral("Open in Finder"));
        QCOMPARE(LCM::openInTerminalFailureMessage(*m_english), QStringLiteral("Terminal could not be opened"));
        QCOMPARE(LCM::openInFileManagerFailureMessage(*m_english, macOs),
            QStringLiteral("Folder could not be opened in Finder"));
        QCOMPARE(LCM::workspaceRootOpenFailureMessage(*m_english, macOs),
            QStringLiteral("Workspace root could not be opened in Finder"));
    }

    // Linux has no Finder and no macOS dialog: the file manager and the
    // password prompt are named neutrally, in every language.
    void linuxNamesNoMacOsProgram_data() { addLanguageRows(); }
    void linuxNamesNoMacOsProgram()
    {
        QFETCH(QString, language);
        // Holds the table for the whole test; the reference in the next line is valid only as long
        // as this pointer lives.
        const std::unique_ptr<AppLocalizations> owned = lookupAppLocalizations(language);
        const AppLocalizations& table = *owned;
        const corvane::core::Platform linuxDesktop = corvane::core::Platform::otherUnix;
        const QStringList texts { LCM::openInFileManagerLabel(table, linuxDesktop),
            LCM::openInFileManagerFailureMessage(table, linuxDesktop),
            LCM::workspaceRootOpenFailureMessage(table, linuxDesktop),
            LCM::brewInstallConfirmBody(table, linuxDesktop) };
        for (const QString& text : texts) {
            // The text is printed on failure, since the row name tells the language but not which
            // of the four texts is wrong.
            QVERIFY2(!text.contains(QLatin1String("Finder")), qPrintable(text));
            QVERIFY2(!text.contains(QLatin1String("macOS")), qPrintable(text));
        }
        // The counterpart: on macOS the same message does name the system, so the checks above do
        // not pass merely because the word occurs nowhere.
        QVERIFY(LCM::brewInstallConfirmBody(table, corvane::core::Platform::macOs).contains(QLatin1String("macOS")));
        // The build is a Linux one: the screens take these.
        QCOMPARE(LCM::openInFileManagerLabel(table), texts.first());
    }

    // A finished job's notice says what the job did, in every language: for
    // Docker's engine on Linux the new group (said only for that card's
    // action) and the service's start, a job that found another state, and
    // each in a text of the language (not the English one).
    void jobNotices_data() { addLanguageRows(); }
    void jobNotices()
    {
        QFETCH(QString, language);
        const std::unique_ptr<AppLocalizations> owned = lookupAppLocalizations(language);
        const AppLocalizations& table = *owned;
        const QString name = QStringLiteral("Docker");
        // Builds a Docker status that differs only in its German action label, as the label is
        // what tells the kinds of job apart. The name replaces the "Display docker" that tool()
        // sets.
        const auto docker = [&name](const QString& action) {
            ToolStatusTexts status = tool(QStringLiteral("docker"));
            status.name = name;
            status.installed = true;
            status.installLabel = action;
            return status;
        };
        const ToolStatusTexts access = docker(QStringLiteral("Docker-Zugriff einrichten"));
        const ToolStatusTexts start = docker(QStringLiteral("Docker starten"));
        const ToolStatusTexts install = docker(QStringLiteral("Docker installieren"));
        using End = LCM::JobEnd;
        // Pairs the message expected in the row's language with its English counterpart, so one
        // loop can check both the choice of message and that it is translated.
        struct Case {
            ToolStatusTexts tool;
            End end;
            QString expected;
            QString english;
        };
        // Access and start have texts of their own for success and failure, and install uses the
        // general ones. When the job found another state, the action no longer matters: access and
        // start share one message.
        const QList<Case> cases {
            { access, End::succeeded, table.local_install_queue_finished_success_docker_access(),
                m_english->local_install_queue_finished_success_docker_access() },
            { access, End::failed, table.local_install_queue_finished_failure_docker_access(),
                m_english->local_install_queue_finished_failure_docker_access() },
            { start, End::succeeded, table.local_install_queue_finished_success_start(name),
                m_english->local_install_queue_finished_success_start(name) },
            { start, End::failed, table.local_install_queue_finished_failure_start(name),
                m_english->local_install_queue_finished_failure_start(name) },
            { install, End::succeeded, table.local_install_queue_finished_success(name),
                m_english->local_install_queue_finished_success(name) },
            { install, End::failed, table.local_install_queue_finished_failure(name),
                m_english->local_install_queue_finished_failure(name) },
            { access, End::stateChanged, table.local_install_queue_finished_state_changed(name),
                m_english->local_install_queue_finished_state_changed(name) },
            { start, End::stateChanged, table.local_install_queue_finished_state_changed(name),
                m_english->local_install_queue_finished_state_changed(name) },
        };
        QSet<QString> distinct;
        for (const Case& entry : cases) {
            const QString notice = LCM::installFinishedNotice(table, entry.tool, name, entry.end);
            QCOMPARE(notice, entry.expected);
            // A table that still carries the English sentence fails here; for English itself the
            // two are equal by nature, so that language is let through.
            QVERIFY2(language == QLatin1String("en") || notice != entry.english, qPrintable(notice));
            distinct.insert(notice);
        }
        // Eight cases give seven different texts, because the two stateChanged entries are equal.
        // Fewer would mean that two kinds of job read alike in this language.
        QCOMPARE(distinct.size(), cases.size() - 1); // the state's change reads the same for every card
        // The lower-case "docker" is the group's name. The display name passed in is "Docker", and
        // contains() respects case, so the match cannot come from there.
        QVERIFY(LCM::installFinishedNotice(table, access, name, End::succeeded).contains(QLatin1String("docker")));
        // Another tool's job with a label like it is no Docker access.
        ToolStatusTexts other = access;
        // The label stays "Docker-Zugriff einrichten" and only the executable changes, so the
        // access message needs both to fit.
        other.executable = QStringLiteral("pod");
        QCOMPARE(LCM::installFinishedNotice(table, other, name, End::succeeded),
            table.local_install_queue_finished_success(name));
    }

    void xcodeOffMacOs()
    {
        // Set up by hand instead of with tool(), so that the texts are those of a plain "Xcode"
        // entry. Version label and info text are mapped by separate calls, and both must recognise
        // the German sentence they are given.
        ToolStatusTexts xcode;
        xcode.name = QStringLiteral("Xcode");
        xcode.executable = QStringLiteral("xcode");
        xcode.versionLabel = QStringLiteral("Auf diesem System nicht verfügbar");
        xcode.infoText = QStringLiteral("Xcode gibt es nur unter macOS.");
        QCOMPARE(LCM::localizedToolVersionLabel(*m_english, xcode), QStringLiteral("Not available on this system"));
        QCOMPARE(LCM::localizedToolInfoText(*m_english, xcode), QStringLiteral("Xcode is only available on macOS."));
    }
};

CORVANE_TEST_MAIN(TestLocalClientMessages)
#include "tst_local_client_messages.moc"
