/*
 * Builds and writes the JSON files that code-server reads, and derives a workspace name and
 * trusted-origin arguments for it. Files built from workspaceSettings() are replaced whole, while
 * code-server's own settings are edited as text and coder.json is parsed and given a new "query".
 * ensureAutoDetectColorScheme() passes each file's text through
 * settingsWithAutoDetectColorScheme() and writes back only what changed. No state is kept between
 * calls. Apart from writeWorkspaceFile(), the writers catch and log what fails, so the caller
 * carries on.
 */
#include "code_server_settings_files.h"

#include "code_server_paths.h"

#include "core/app_exception.h"
#include "core/json_format_error.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "core/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QRegularExpression>
#include <QUrl>

namespace corvane::remote {

namespace {

// Has no comma at its end because it goes in as the last entry, right before the closing brace.
const QString colorSchemeLine = QStringLiteral("  \"window.autoDetectColorScheme\": true\n");

// Call it only from a catch block: std::current_exception() is null elsewhere, and the log would
// lack the cause.
void logFailure(const QString& message)
{
    core::QbLogger::error(message, std::current_exception(), core::currentStackTrace());
}

// Creates the parent folder first, so that a write into a new user-data folder does not fail for
// want of it.
void writeJsonFile(const QString& path, const QByteArray& content)
{
    core::createFolder(QFileInfo(path).path());
    core::writeFileAtomically(path, content);
}

core::OrderedJsonObject hiddenGitOpsFolder()
{
    core::OrderedJsonObject folders;
    folders.insert(QStringLiteral("gitops-configuration"), QJsonValue(true))
        .insert(QStringLiteral("**/gitops-configuration"), QJsonValue(true));
    return folders;
}

} // namespace

core::OrderedJsonObject CodeServerSettingsFiles::workspaceSettings()
{
    core::OrderedJsonObject settings;
    settings.insert(QStringLiteral("window.autoDetectColorScheme"), QJsonValue(true))
        .insert(QStringLiteral("security.workspace.trust.enabled"), QJsonValue(false))
        .insert(QStringLiteral("security.workspace.trust.startupPrompt"), QJsonValue(QStringLiteral("never")))
        .insert(QStringLiteral("security.workspace.trust.emptyWindow"), QJsonValue(true))
        .insert(QStringLiteral("files.exclude"), hiddenGitOpsFolder())
        .insert(QStringLiteral("search.exclude"), hiddenGitOpsFolder());
    return settings;
}

std::optional<QString> CodeServerSettingsFiles::settingsWithAutoDetectColorScheme(const QString& text)
{
    // Blank or missing settings become a complete object with just this key.
    const QString fresh = QStringLiteral("{\n") + colorSchemeLine + QStringLiteral("}\n");
    if (text.trimmed().isEmpty())
        return fresh;

    // Allows blanks and line breaks around the colon, and takes only true or false as the value.
    static const QRegularExpression present(QStringLiteral("\"window\\.autoDetectColorScheme\"\\s*:\\s*(true|false)"));
    const QRegularExpressionMatch match = present.match(text);
    if (match.hasMatch()) {
        QString result = text;
        // Replaces just the key and its value, so a comma or comment behind them stays: "key" :
        // false, becomes "key": true, with the rest of the text untouched.
        result.replace(
            match.capturedStart(), match.capturedLength(), QStringLiteral("\"window.autoDetectColorScheme\": true"));
        if (!result.endsWith(QLatin1Char('\n')))
            result += QLatin1Char('\n');
        return result;
    }

    // The last closing brace is taken as the end of the settings object, and the new entry goes in
    // front of it.
    const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
    if (close < 0)
        return std::nullopt;
    QString head = text.left(close);
    // Without the blanks before the brace, the last character shows whether a comma is needed, and
    // the comma lands right behind the last value.
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    const QString tail = text.mid(close);
    QString result = head;
    // An entry already there needs a comma before the next one: {"a": 1} becomes {"a": 1, then the
    // new line, then }. An empty object gets none, and a trailing comma is not doubled.
    if (!head.isEmpty() && !head.endsWith(QLatin1Char('{')) && !head.endsWith(QLatin1Char(',')))
        result += QLatin1Char(',');
    result += QLatin1Char('\n') + colorSchemeLine + tail;
    if (!text.endsWith(QLatin1Char('\n')))
        result += QLatin1Char('\n');
    return result;
}

QStringList CodeServerSettingsFiles::codeServerSettingsPaths(
    const std::optional<QString>& xdgDataHome, const QString& home)
{
    QStringList folders;
    if (xdgDataHome && !xdgDataHome->trimmed().isEmpty())
        folders << CodeServerPaths::joinPath(
            CodeServerPaths::joinPath(*xdgDataHome, QStringLiteral("code-server")), QStringLiteral("User"));
    // Both home locations are listed whatever the platform; an empty home adds neither, as the
    // paths would otherwise start at the root.
    if (!home.isEmpty()) {
        folders << home + QStringLiteral("/Library/Application Support/code-server/User")
                << home + QStringLiteral("/.local/share/code-server/User");
    }
    QStringList paths;
    for (const QString& folder : std::as_const(folders)) {
        const QString path = CodeServerPaths::joinPath(folder, QStringLiteral("settings.json"));
        // XDG_DATA_HOME may itself point to the home folder's .local/share, which gives the same
        // file twice. The comparison is by text, and the first place in the order is kept.
        if (!folder.trimmed().isEmpty() && !paths.contains(path))
            paths << path;
    }
    return paths;
}

void CodeServerSettingsFiles::ensureAutoDetectColorScheme(const QStringList& settingsPaths)
{
    for (const QString& path : settingsPaths) {
        // The try is inside the loop, so a failure ends the work on this file only.
        try {
            core::createFolder(QFileInfo(path).path());
            // A missing file counts as empty text, which makes settingsWithAutoDetectColorScheme()
            // return a fresh object.
            const QString text = QFileInfo::exists(path) ? QString::fromUtf8(core::readFileContent(path)) : QString();
            const std::optional<QString> updated = settingsWithAutoDetectColorScheme(text);
            // Caught just below: the file is logged and not written.
            if (!updated)
                throw core::AppException(QStringLiteral("%1 holds no JSON object; it is left as it is.").arg(path));
            // Text that already has the wanted form comes back unchanged, and the file is then not
            // rewritten.
            if (*updated != text || !QFileInfo::exists(path))
                core::writeFileAtomically(path, updated->toUtf8());
        } catch (...) {
            logFailure(QStringLiteral("[CodeServerController] settings update failed"));
        }
    }
}

void CodeServerSettingsFiles::resetWorkspaceSessionState(const QString& userDataDirectory)
{
    const QString user = CodeServerPaths::joinPath(userDataDirectory, QStringLiteral("User"));
    // "User/settings.json" is not in this list, so a reset leaves the settings in place.
    const QStringList folders { CodeServerPaths::joinPath(user, QStringLiteral("workspaceStorage")),
        CodeServerPaths::joinPath(user, QStringLiteral("globalStorage")),
        CodeServerPaths::joinPath(user, QStringLiteral("History")),
        CodeServerPaths::joinPath(user, QStringLiteral("caches/CachedConfigurations")) };
    for (const QString& folder : folders) {
        try {
            // A folder that does not exist is no failure. removeRecursively() returns false when
            // something could not be deleted, though other entries may be gone by then.
            if (QFileInfo(folder).isDir() && !QDir(folder).removeRecursively())
                throw core::AppException(QStringLiteral("%1 cannot be deleted.").arg(folder));
        } catch (...) {
            logFailure(QStringLiteral("[CodeServerController] workspace cache reset failed"));
        }
    }
}

// Replaces the whole file with the generated settings, so edits made to it in an earlier session
// do not last.
void CodeServerSettingsFiles::writeProjectUserSettings(const QString& userDataDirectory)
{
    try {
        const QString path = CodeServerPaths::joinPath(userDataDirectory, QStringLiteral("User/settings.json"));
        writeJsonFile(path, workspaceSettings().toIndentedJson() + '\n');
    } catch (...) {
        logFailure(QStringLiteral("[CodeServerController] project settings update failed"));
    }
}

void CodeServerSettingsFiles::writeCoderStartupQuery(const QString& userDataDirectory, const QString& workspaceFolder)
{
    try {
        const QString path = CodeServerPaths::joinPath(userDataDirectory, QStringLiteral("coder.json"));
        core::OrderedJsonObject coder;
        if (QFileInfo::exists(path)) {
            try {
                // When the parse throws, the assignment has not happened and coder is still empty.
                // Errors other than AppException pass on to the outer catch, and the file stays as
                // it was.
                coder = core::OrderedJsonObject::parse(core::readFileContent(path));
            } catch (const core::AppException&) {
                // Unreadable or no object: it starts afresh.
            }
        }
        core::OrderedJsonObject query;
        query.insert(QStringLiteral("folder"), QJsonValue(workspaceFolder));
        coder.insert(QStringLiteral("query"), query);
        writeJsonFile(path, coder.toIndentedJson() + '\n');
    } catch (...) {
        logFailure(QStringLiteral("[CodeServerController] coder startup query failed"));
    }
}

void CodeServerSettingsFiles::writeWorkspaceFile(
    const QString& path, const QString& displayName, const QString& workspaceFolder)
{
    core::OrderedJsonObject folder;
    // The name is the label the editor shows for the folder in place of its path.
    folder.insert(QStringLiteral("name"), QJsonValue(displayName))
        .insert(QStringLiteral("path"), QJsonValue(workspaceFolder));
    core::OrderedJsonObject workspace;
    workspace.insert(QStringLiteral("folders"), QList<core::OrderedJsonObject> { folder })
        .insert(QStringLiteral("settings"), workspaceSettings());
    writeJsonFile(path, workspace.toIndentedJson());
}

QString CodeServerSettingsFiles::workspaceDisplayName(const QString& workspaceFolder, const QString& slug)
{
    QString path = workspaceFolder;
    // Windows separators are turned first, so one split serves both forms: "C:\work\shop\" gives
    // "C:", "work", "shop" and an empty segment.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList segments = path.split(QLatin1Char('/'));
    // Going backwards skips the empty segment a trailing slash leaves, so the example above yields
    // "shop". A path of slashes alone has no usable segment and yields the slug.
    for (auto segment = segments.crbegin(); segment != segments.crend(); ++segment) {
        if (!segment->trimmed().isEmpty())
            return segment->trimmed();
    }
    return slug;
}

QStringList CodeServerSettingsFiles::trustedOriginArguments(const QString& overviewUrl)
{
    const QUrl url(overviewUrl, QUrl::StrictMode);
    // An empty list adds nothing to the command line, so the caller can append the result without
    // a check.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    // Schemes other than https are treated as having port 80.
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    QString origin = url.host();
    // QUrl::port() is -1 when the URL names no port. With https, port 8443 gives "host:8443",
    // while 443 gives the host alone.
    if (url.port() != -1 && url.port() != defaultPort)
        origin += QLatin1Char(':') + QString::number(url.port());
    return { QStringLiteral("--trusted-origins"), origin };
}

} // namespace corvane::remote
