/*
 * Builds the status rows for Xcode and for its Command Line Tools from a folder check and a few
 * short commands. Each inspection starts from a static description, leaves early where the
 * platform lacks the tool, then decides whether it is installed and only afterwards asks for a
 * version. The version is decoration: when it cannot be read, the row still counts as installed
 * and versionLine() supplies the label.
 */
#include "xcode_inspector.h"

#include "platform_support.h"

#include "workspace/process/child_process.h"
#include "workspace/process/command_runner.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/process/process_output.h"

#include <QFileInfo>

namespace corvane::workspace {

namespace {

const QString notInstalledLabel = QStringLiteral("Nicht installiert");

} // namespace

XcodeInspector::XcodeInspector(ToolProbes probes)
    : m_probes(probes)
{
}

ToolDescription XcodeInspector::xcodeDescription()
{
    return { QStringLiteral("Xcode"), QStringLiteral("xcode"), DeveloperToolCategory::mobile,
        QStringLiteral("Xcode installieren"),
        QStringLiteral("Xcode, iOS-Simulatoren und CocoaPods für Flutter- und Expo-iOS-Builds"), false };
}

ToolDescription XcodeInspector::commandLineToolsDescription()
{
    return { QStringLiteral("Xcode Command Line Tools"), QStringLiteral("xcode-clt"), DeveloperToolCategory::mobile,
        QStringLiteral("Xcode Command Line Tools installieren"),
        QStringLiteral("Grundlage für Git, Homebrew, Compiler und alle weiteren Entwicklertools unter macOS"), true };
}

QString XcodeInspector::developerFolder() const
{
    return m_probes.lookup.context().path(QStringLiteral("/Applications/Xcode.app/Contents/Developer"));
}

QCoro::Task<bool> XcodeInspector::isFullXcodeInstalled() const
{
    // The folder check comes first because it needs no child process; xcode-select is asked only
    // when the folder is absent.
    if (QFileInfo(developerFolder()).isDir())
        co_return true;
    const std::optional<QString> selected
        = co_await m_probes.runner.runCommand(QStringLiteral("xcode-select"), QStringList(QStringLiteral("-p")));
    // Xcode in another place still counts: "/Volumes/Dev/Xcode.app/Contents/Developer" matches,
    // while "/Library/Developer/CommandLineTools" does not, so the Command Line Tools alone are
    // not taken for Xcode.
    co_return selected && selected->contains(QLatin1String("Xcode.app"));
}

QCoro::Task<std::optional<QString>> XcodeInspector::readFullXcodeVersion() const
{
    const std::optional<QString> xcodebuild = co_await m_probes.lookup.resolveExecutable(QStringLiteral("xcodebuild"));
    if (!xcodebuild)
        co_return std::nullopt;
    const ProcessContext& base = m_probes.lookup.context();
    // DEVELOPER_DIR overrides the folder chosen with xcode-select for this one process. Without
    // it, xcodebuild would refuse to run while the Command Line Tools are selected. The variable
    // goes into a copy, so other probes keep the base environment.
    QProcessEnvironment environment = base.environment();
    environment.insert(QStringLiteral("DEVELOPER_DIR"), developerFolder());
    // The lambda captures the environment by value, so it does not depend on the local variable;
    // paths and time limit stay those of the base context.
    const ProcessContext context(
        base.paths(), [environment] { return environment; }, base.probeLimit());
    const std::optional<ProcessRun> run
        = co_await tryRunProgram(context, *xcodebuild, QStringList(QStringLiteral("-version")), base.probeLimit());
    // No run at all and a run that failed both end as "no version", so error text never becomes a
    // label.
    if (!run || !run->succeeded())
        co_return std::nullopt;
    co_return decodeProcessOutput(run->standardOutput);
}

QCoro::Task<DeveloperToolStatus> XcodeInspector::inspectXcode() const
{
    if (PlatformSupport::isUnavailable(QStringLiteral("xcode"), m_probes.lookup.context().platform()))
        co_return PlatformSupport::unavailable(xcodeDescription());
    DeveloperToolStatus::Fields fields = xcodeDescription().fields();
    fields.infoText = QStringLiteral(
        "Installiert xcodes, Xcode 26.5, iOS-Simulator-Runtimes und CocoaPods. Für den Xcode-Download wird ggf. eine "
        "Apple-ID abgefragt; Administratorrechte sind für xcode-select erforderlich.");
    const bool installed = co_await isFullXcodeInstalled();
    if (!installed) {
        fields.versionLabel = notInstalledLabel;
        co_return DeveloperToolStatus(std::move(fields));
    }
    const std::optional<QString> version = co_await readFullXcodeVersion();
    fields.installed = true;
    // Output such as "Xcode 16.0\nBuild version 16A242d" is cut to "Xcode 16.0".
    fields.versionLabel = versionLine(version);
    // This path belongs to the xcodes command, not to Xcode itself, so it plays no part in whether
    // the row counts as installed.
    fields.executablePath = co_await m_probes.lookup.resolveExecutable(QStringLiteral("xcodes"));
    co_return DeveloperToolStatus(std::move(fields));
}

QCoro::Task<DeveloperToolStatus> XcodeInspector::inspectCommandLineTools() const
{
    if (PlatformSupport::isUnavailable(QStringLiteral("xcode-clt"), m_probes.lookup.context().platform()))
        co_return PlatformSupport::unavailable(commandLineToolsDescription());
    DeveloperToolStatus::Fields fields = commandLineToolsDescription().fields();
    fields.infoText = QStringLiteral("Installiert die Apple Xcode Command Line Tools. Ein macOS-Dialog kann "
                                     "erscheinen; danach sind Git, Homebrew und weitere Tools verfügbar.");
    const std::optional<QString> selected
        = co_await m_probes.runner.runCommand(QStringLiteral("xcode-select"), QStringList(QStringLiteral("-p")));
    // Blank output names no developer folder and is treated like a missing answer.
    if (!selected || selected->trimmed().isEmpty()) {
        fields.versionLabel = notInstalledLabel;
        co_return DeveloperToolStatus(std::move(fields));
    }
    const std::optional<QString> version
        = co_await m_probes.runner.runCommand(QStringLiteral("xcodebuild"), QStringList(QStringLiteral("-version")));
    fields.installed = true;
    fields.versionLabel = versionLine(version);
    // The command ends its output with a newline, which must not become part of the path.
    fields.executablePath = selected->trimmed();
    co_return DeveloperToolStatus(std::move(fields));
}

} // namespace corvane::workspace
