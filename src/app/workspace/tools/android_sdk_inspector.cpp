/*
 * Finds an Android SDK by testing files and folders, and turns the result into one tool status.
 * The environment gives a list of candidate homes, resolveSdkHome picks one of them, and the
 * static tests then look for adb, sdkmanager and platforms below that home. A process is started
 * only for a home that counts as installed, to ask adb for its version. No result is kept here, so
 * each call looks at the disk again.
 */
#include "android_sdk_inspector.h"

#include "workspace/process/command_runner.h"
#include "workspace/process/executable_lookup.h"

#include <QDir>
#include <QFileInfo>

namespace corvane::workspace {

namespace {

bool isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

bool isFolder(const QString& path)
{
    return QFileInfo(path).isDir();
}

// The direct subfolders, links not followed, in name order.
QStringList subfolders(const QString& folder)
{
    QStringList names;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // QDir::Dirs also lists links to folders, so they have to be dropped here.
        if (!entry.isSymLink())
            names.append(entry.fileName());
    }
    return names;
}

} // namespace

AndroidSdkInspector::AndroidSdkInspector(ToolProbes probes)
    : m_probes(probes)
{
}

ToolDescription AndroidSdkInspector::description()
{
    return { QStringLiteral("Android SDK"), QStringLiteral("android-sdk"), DeveloperToolCategory::mobile,
        QStringLiteral("Android SDK installieren"),
        QStringLiteral("Android SDK, Emulator und Build-Tools für Flutter- und Expo-Apps"), false };
}

QStringList AndroidSdkInspector::sdkHomeCandidates() const
{
    const ProcessContext& context = m_probes.lookup.context();
    const auto variable
        = [&](const char* name) { return context.environmentValue(QString::fromLatin1(name)).value_or(QString()); };
    const QString home = variable("HOME");
    // HOME wins over USERPROFILE whenever it is set, even to an empty text. HOME=/home/a gives
    // /home/a/Library/Android/sdk and then /home/a/Android/Sdk; with HOME unset, USERPROFILE adds
    // only its own Android/Sdk.
    const QString windowsHome = context.environmentValue(QStringLiteral("HOME")) ? home : variable("USERPROFILE");
    QStringList raw = { variable("ANDROID_HOME"), variable("ANDROID_SDK_ROOT") };
    if (!home.trimmed().isEmpty())
        raw << home + QStringLiteral("/Library/Android/sdk");
    if (!windowsHome.trimmed().isEmpty())
        raw << windowsHome + QStringLiteral("/Android/Sdk");
    QStringList candidates;
    for (const QString& candidate : std::as_const(raw)) {
        if (candidate.trimmed().isEmpty())
            continue;
        // A relative value is resolved against the current directory before the comparison, so
        // ANDROID_HOME and ANDROID_SDK_ROOT naming one folder give one candidate, at the earlier
        // place.
        const QString absolute = QFileInfo(candidate.trimmed()).absoluteFilePath();
        if (!candidates.contains(absolute))
            candidates.append(absolute);
    }
    return candidates;
}

std::optional<QString> AndroidSdkInspector::resolveSdkHome() const
{
    const QStringList candidates = sdkHomeCandidates();
    std::optional<QString> firstExisting;
    for (const QString& candidate : candidates) {
        if (!isFolder(candidate))
            continue;
        // adb alone decides here, not isInstalledSdk: with /a existing but without adb and /b
        // holding adb, /b is returned although /a comes first.
        if (findAdbPath(candidate))
            return candidate;
        if (!firstExisting)
            firstExisting = candidate;
    }
    return firstExisting;
}

std::optional<QString> AndroidSdkInspector::findAdbPath(const QString& home)
{
    const QString adb = home + QStringLiteral("/platform-tools/adb");
    return isFile(adb) ? std::optional(adb) : std::nullopt;
}

std::optional<QString> AndroidSdkInspector::findSdkmanagerPath(const QString& home)
{
    for (const QString& path : { home + QStringLiteral("/cmdline-tools/latest/bin/sdkmanager"),
             home + QStringLiteral("/tools/bin/sdkmanager") }) {
        if (isFile(path))
            return path;
    }
    const QString tools = home + QStringLiteral("/cmdline-tools");
    if (!isFolder(tools))
        return std::nullopt;
    // Only reached when both fixed places fail. The order is that of text, not of version numbers:
    // "11.0" is tried before "9.0".
    for (const QString& name : subfolders(tools)) {
        const QString path = tools + QLatin1Char('/') + name + QStringLiteral("/bin/sdkmanager");
        if (isFile(path))
            return path;
    }
    return std::nullopt;
}

std::optional<QString> AndroidSdkInspector::installedSdkHome() const
{
    const std::optional<QString> home = resolveSdkHome();
    if (home && isInstalledSdk(*home))
        return home;
    return std::nullopt;
}

bool AndroidSdkInspector::isInstalledSdk(const QString& home)
{
    return findAdbPath(home) && (findSdkmanagerPath(home) || hasPlatform(home));
}

bool AndroidSdkInspector::hasPlatform(const QString& home)
{
    const QString platforms = home + QStringLiteral("/platforms");
    if (!isFolder(platforms))
        return false;
    for (const QString& name : subfolders(platforms)) {
        if (name.startsWith(QLatin1String("android-")))
            return true;
    }
    return false;
}

QCoro::Task<DeveloperToolStatus> AndroidSdkInspector::inspect() const
{
    DeveloperToolStatus::Fields fields = description().fields();
    fields.infoText = QStringLiteral(
        "Installiert Android Studio (Windows/macOS), Java, SDK-Pakete, Emulator und setzt ANDROID_HOME. Unter Linux "
        "werden die Command Line Tools direkt eingerichtet.");
    const std::optional<QString> home = resolveSdkHome();
    const std::optional<QString> adb = home ? findAdbPath(*home) : std::nullopt;
    const std::optional<QString> sdkmanager = home ? findSdkmanagerPath(*home) : std::nullopt;
    fields.executablePath = adb;
    fields.installed = home && isInstalledSdk(*home);
    if (fields.installed) {
        const QStringList arguments = { QStringLiteral("version") };
        // Dereferencing adb relies on isInstalledSdk demanding the same platform-tools/adb that
        // was looked up above; a looser rule there would break this line.
        const std::optional<QString> version = co_await m_probes.runner.runCommand(*adb, arguments);
        fields.versionLabel = versionLine(version);
    } else {
        // Incomplete means one of the two programs was found: adb without sdkmanager or a
        // platform, or sdkmanager without adb. A home with nothing but platforms reads as not
        // installed.
        fields.versionLabel
            = adb || sdkmanager ? QStringLiteral("SDK unvollständig") : QStringLiteral("Nicht installiert");
    }
    co_return DeveloperToolStatus(std::move(fields));
}

} // namespace corvane::workspace
