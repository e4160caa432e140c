/*
 * Builds the list of tool rows that checks and refreshes walk, each pairing a description with a
 * closure that starts its inspection. Building the list inspects nothing; the work begins when a
 * caller invokes an entry's inspect. The closures hold references to the inspectors themselves and
 * copies of the remaining values, so an entry can run after entries() has returned and even
 * without the catalogue, as long as the inspectors live. The order of the append calls is the
 * order of the rows.
 */
#include "tool_catalogue.h"

#include "android_sdk_inspector.h"
#include "asdf_info_probe.h"
#include "asdf_tool_inspector.h"
#include "corvane_extension_inspector.h"
#include "cv_cli_inspector.h"
#include "docker_inspector.h"
#include "generic_tool_inspector.h"
#include "git_tool_inspector.h"
#include "xcode_inspector.h"

#include <memory>

namespace corvane::workspace {

namespace {

// The required flag comes before the two texts here but last in the braces, which follow the
// member order of ToolDescription. downloadPage is not named there and stays empty, so a tool
// counts as one the app installs on every platform unless macOsOnly wraps it.
ToolDescription describe(const char* name, const char* id, DeveloperToolCategory category, bool required,
    const char* installLabel, const char* installHint)
{
    return { QString::fromUtf8(name), QString::fromUtf8(id), category, QString::fromUtf8(installLabel),
        QString::fromUtf8(installHint), required };
}

// A desktop app that the app installs only on macOS (as a Homebrew cask);
// elsewhere its row opens the vendor's download page.
ToolDescription macOsOnly(ToolDescription tool, const char* downloadPage)
{
    // A non-empty page is all that marks the tool: PlatformSupport::installsOnlyOnMacOs tests
    // nothing else about it.
    tool.downloadPage = QString::fromUtf8(downloadPage);
    return tool;
}

} // namespace

// Copying the struct copies its references, not the inspectors.
ToolCatalogue::ToolCatalogue(Inspectors inspectors)
    : m_inspectors(inspectors)
{
}

ToolCheckEntry ToolCatalogue::generic(ToolDescription description) const
{
    // Binding to the inspector rather than capturing this keeps the closure independent of the
    // catalogue's lifetime.
    const GenericToolInspector& inspector = m_inspectors.generic;
    return { description, [&inspector, description] { return inspector.inspectTool(description); } };
}

ToolCheckEntry ToolCatalogue::desktopApp(ToolDescription description) const
{
    const GenericToolInspector& inspector = m_inspectors.generic;
    return { description, [&inspector, description] { return inspector.inspectDesktopApp(description); } };
}

QList<ToolCheckEntry> ToolCatalogue::entries(const std::optional<GitIdentity>& expectedGitIdentity) const
{
    using Category = DeveloperToolCategory;
    const Inspectors& in = m_inspectors;
    QList<ToolCheckEntry> list;

    // The expected identity is copied into the closure, because the argument is a reference that
    // may be gone when the row is inspected. A new identity therefore needs a new list.
    list.append({ GitToolInspector::description(),
        [&git = in.git, expectedGitIdentity] { return git.inspect(expectedGitIdentity); } });
    list.append(generic(describe("Homebrew", "brew", Category::system, true, "Homebrew installieren",
        "Installiert und aktualisiert lokale Entwickler-Tools")));
    list.append({ AsdfToolInspector::description(), [&asdf = in.asdfTools] { return asdf.inspectAsdf(); } });
    list.append({ CvCliInspector::description(), [&cv = in.cv] { return cv.inspect(); } });

    // Each plug-in closure holds a copy of this pointer, so the probe lives until the last of the
    // seven is gone, and a second call of entries() gets a fresh probe instead of old answers.
    const auto probe = std::make_shared<AsdfInfoProbe>(in.lookup, in.asdf);
    // The builder captures by reference and is used only inside this call; the inner closure
    // outlives it and so copies the texts and the pointer.
    const auto asdfPluginEntry = [&](const char* name, const char* plugin, const char* hint) {
        const QString display = QString::fromUtf8(name);
        const QString pluginName = QString::fromUtf8(plugin);
        const QString installHint = QString::fromUtf8(hint);
        return ToolCheckEntry { AsdfToolInspector::pluginDescription(display, pluginName, installHint),
            [&asdf = in.asdfTools, probe, display, pluginName, installHint] {
                return asdf.inspectAsdfPlugin(probe, display, pluginName, installHint);
            } };
    };
    list.append(
        asdfPluginEntry("Node.js Plugin", "nodejs", "Wird für Backend-Services, Build-Tools und KI-CLIs benötigt"));
    list.append(asdfPluginEntry(
        "Flutter Plugin", "flutter", "Wird für die Entwicklung von Web-, Desktop- und App-Clients benötigt"));
    list.append(
        asdfPluginEntry("Java Plugin", "java", "Wird für JVM-Tools, Android-Builds und IntelliJ-Projekte benötigt"));
    list.append(
        asdfPluginEntry("Hugo Plugin", "hugo", "Wird für Homepages, Dokumentation und statische Websites benötigt"));
    list.append(asdfPluginEntry("Python Plugin", "python", "Wird für FastAPI-Backends und Python-Tools benötigt"));
    list.append(asdfPluginEntry("PHP Plugin", "php", "Wird für Laravel-Backends benötigt"));
    list.append(asdfPluginEntry("Ruby Plugin", "ruby", "Wird für Ruby-, Rails- und Jekyll-Projekte benötigt"));
    list.append({ in.docker.description(), [&docker = in.docker] { return docker.inspect(); } });

    // Eleven rows, after the twelve above and before the four mobile ones below: 12 + 11 + 4 = 27.
    list.append(sharedEntries());

    list.append({ AndroidSdkInspector::description(), [&android = in.android] { return android.inspect(); } });
    // No platform test here: the list has the same rows everywhere, and PlatformSupport holds the
    // rule for Xcode off macOS.
    list.append({ XcodeInspector::commandLineToolsDescription(),
        [&xcode = in.xcode] { return xcode.inspectCommandLineTools(); } });
    list.append({ XcodeInspector::xcodeDescription(), [&xcode = in.xcode] { return xcode.inspectXcode(); } });
    list.append(generic(describe("CocoaPods", "pod", Category::mobile, false, "CocoaPods installieren",
        "Verwaltet iOS- und macOS-Abhängigkeiten für Flutter- und native Apple-Projekte")));
    return list;
}

// The rows from the browser to the editor extension.
QList<ToolCheckEntry> ToolCatalogue::sharedEntries() const
{
    using Category = DeveloperToolCategory;
    const Inspectors& in = m_inspectors;
    QList<ToolCheckEntry> list;
    list.append(
        { GenericToolInspector::chromeDescription(), [&generic = in.generic] { return generic.inspectChrome(); } });
    list.append(generic(describe("Claude Code CLI", "claude", Category::aiTerminal, false,
        "Claude Code CLI installieren", "KI-Agent für Terminal-Workflows und Code-Aufgaben")));
    list.append(generic(describe("Codex CLI", "codex", Category::aiTerminal, false, "Codex CLI installieren",
        "KI-Agent für Code- und Automatisierungsaufgaben im Terminal")));
    // Inspected as a desktop app, not by generic(), and under its own id, so it does not share a
    // status with the claude row: patching matches on the id.
    list.append(desktopApp(macOsOnly(
        describe("Claude Code Desktop", "claude-desktop", Category::aiApp, false, "Claude Code Desktop installieren",
            "Claude-Desktop-App mit grafischer Code-Oberfläche (macOS und Windows)"),
        "https://claude.ai/download")));
    list.append(desktopApp(
        macOsOnly(describe("ChatGPT Desktop", "codex-desktop", Category::aiApp, false, "ChatGPT Desktop installieren",
                      "OpenAI-ChatGPT-Desktop-App mit Codex für parallele Agenten und Worktrees"),
            "https://openai.com/chatgpt/download/")));
    // A download page does not decide how a tool is inspected: this editor has one and still goes
    // through generic(), unlike the two desktop apps above.
    list.append(generic(macOsOnly(describe("Cursor", "cursor", Category::aiApp, false, "Cursor installieren",
                                      "Editor mit integrierten KI-Entwicklungsfunktionen"),
        "https://cursor.com/downloads")));
    list.append(generic(macOsOnly(describe("Antigravity", "antigravity", Category::aiApp, false,
                                      "Antigravity installieren", "Google Antigravity IDE mit integrierten KI-Agenten"),
        "https://antigravity.google/download")));
    list.append(generic(macOsOnly(describe("VS Code", "code", Category::ide, false, "VS Code installieren",
                                      "Editor für Web-, Backend- und Script-Projekte"),
        "https://code.visualstudio.com/download")));
    list.append({ GenericToolInspector::codeServerDescription(),
        [&generic = in.generic] { return generic.inspectCodeServer(); } });
    list.append(generic(macOsOnly(
        describe("IntelliJ IDEA Ultimate Edition", "idea", Category::ide, false,
            "IntelliJ IDEA Ultimate Edition installieren", "IDE für JVM-, Backend- und komplexe Projektstrukturen"),
        "https://www.jetbrains.com/idea/download/")));
    list.append(
        { CorvaneExtensionInspector::description(), [&extension = in.extension] { return extension.inspect(); } });
    return list;
}

} // namespace corvane::workspace
