#pragma once

#include "process_context.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::workspace {

using PathJoin = std::function<QString(const QStringList& parts)>;

// The launchers of IntelliJ IDEA in the applications folders, without
// duplicates, in the order found: the four fixed bundle names of each root,
// every other "IntelliJ IDEA*.app" folder of that root, then the JetBrains
// Toolbox script.
QStringList macosJetBrainsIdeaCandidates(const QString& home, const PathJoin& join, const core::SystemPaths& paths);

// Finds developer tools on disk: in the package-manager folders, in the home
// folder, inside application bundles and last on the search path. Nothing is
// cached; every call looks again. Missing tools are no error: the lookups
// answer none or false. Each lookup works on its own copy of the object (a
// small value: the process context), so the object may go while a lookup
// waits for a probe.
class ExecutableLookup final {
public:
    explicit ExecutableLookup(ProcessContext context);

    const ProcessContext& context() const { return m_context; }

    // HOME, or "." when it is not set.
    QString homeDirectory() const;
    QStringList unixBrewBinDirectories() const;
    // The absolute places where a tool is looked for, in order (duplicates
    // possible).
    QStringList knownExecutableCandidates(const QString& toolId) const;

    static QString joinAll(const QStringList& parts);
    static QString normalizeExecutablePath(const QString& text);
    static std::optional<QString> pickPreferredGitExecutable(const QStringList& paths);
    static bool isDesktopAppExecutable(const QString& toolId);

    // The path of an existing file for the tool id or executable name.
    QCoro::Task<std::optional<QString>> resolveExecutable(QString name) const;
    QCoro::Task<bool> commandExists(QString name) const;
    QCoro::Task<bool> toolIsInstalled(QString toolId) const;
    QCoro::Task<std::optional<QString>> resolveToolPath(QString toolId) const;

    QCoro::Task<bool> desktopAppIsInstalled(QString toolId) const;
    // macOS: the application bundle. Linux: the app's executable, named like
    // the tool id ("claude-desktop"), else its desktop entry of that name.
    QCoro::Task<std::optional<QString>> resolveDesktopAppPath(QString toolId) const;
    // Where a Linux desktop keeps its desktop entries: the "applications"
    // folders of XDG_DATA_HOME and XDG_DATA_DIRS (or their defaults).
    QStringList desktopEntryFolders() const;
    QCoro::Task<bool> desktopAppCandidateExists(QString path) const;
    QCoro::Task<bool> isCodexLineageMacOsApp(QString bundlePath) const;
    QCoro::Task<std::optional<QString>> readMacOsBundleIdentifier(QString bundlePath) const;
    QCoro::Task<std::optional<QString>> resolveMacOsAppPathByBundleId() const;

    // On macOS the bundle folder, else Spotlight: without mdfind on the
    // search path only the bundle folder counts, and an mdfind that is there
    // but cannot be started raises ProcessStartError. On Linux
    // google-chrome, google-chrome-stable or chromium on the search path, or
    // Chrome's own folder /opt/google/chrome.
    QCoro::Task<bool> chromeIsInstalled() const;
    QCoro::Task<std::optional<QString>> resolveChromePath() const;

    // File versions of Windows executables; none on this platform.
    QCoro::Task<std::optional<QString>> readWindowsExecutableFileVersion() const;

private:
    // The lookups' steps that still need the object after a wait, on the
    // copy of it that the lookup holds (every other lookup touches the
    // object only before its first wait).
    static QCoro::Task<std::optional<QString>> resolveExecutableWith(ExecutableLookup self, QString name);
    static QCoro::Task<std::optional<QString>> tryCandidate(ExecutableLookup self, QString candidate, bool pickGit);
    static QCoro::Task<std::optional<QString>> resolveDesktopAppPathWith(ExecutableLookup self, QString toolId);
    static QCoro::Task<std::optional<QString>> resolveLinuxDesktopApp(ExecutableLookup self, QString toolId);
    static QCoro::Task<std::optional<QString>> resolveMacOsAppPathByBundleIdWith(ExecutableLookup self);
    static QCoro::Task<std::optional<QString>> chromeFromSpotlight(ExecutableLookup self);
    QString linuxChromePath() const;
    QString systemPath(const QString& absolutePath) const { return m_context.path(absolutePath); }

    ProcessContext m_context;
};

} // namespace corvane::workspace
