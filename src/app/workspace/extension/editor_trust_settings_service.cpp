/*
 * Prepares editors to open projects without the workspace-trust question, through launch arguments
 * and through keys merged into each editor's user settings. prepareEditorLaunch joins both: it
 * waits for ensureConfigured and then returns the arguments, so the settings are in place before
 * the caller starts the editor. The merge reads the file, sets only the keys that differ and
 * writes the whole object back. The files are the only lasting state, so repeated runs settle into
 * doing nothing.
 */
#include "editor_trust_settings_service.h"

#include "core/app_exception.h"
#include "core/ordered_json_object.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "core/text_file.h"

#include <QFileInfo>
#include <QJsonValue>

#include <utility>

namespace corvane::workspace {

namespace {

struct TrustKey {
    const char* key;
    QJsonValue value;
};

const QList<TrustKey>& trustKeys()
{
    // emptyWindow is true where the first key is false, because it makes a window without a folder
    // count as trusted instead of switching a check off.
    static const QList<TrustKey> keys {
        { "security.workspace.trust.enabled", QJsonValue(false) },
        { "security.workspace.trust.startupPrompt", QJsonValue(QStringLiteral("never")) },
        { "security.workspace.trust.emptyWindow", QJsonValue(true) },
    };
    return keys;
}

QString settingsFolderName(const QString& editor)
{
    if (editor == QLatin1String("cursor"))
        return QStringLiteral("Cursor");
    if (editor == QLatin1String("antigravity"))
        return QStringLiteral("Antigravity");
    // Any other id ends up here. ensureConfigured passes three ids, so this means "code"; an
    // editor added to its list needs a branch above, or its keys would go into VS Code's settings.
    return QStringLiteral("Code");
}

} // namespace

EditorTrustSettingsService::EditorTrustSettingsService(bool onWorkspaceMachine, ProcessContext context)
    : m_onWorkspaceMachine(onWorkspaceMachine)
    , m_context(std::move(context))
{
}

QStringList EditorTrustSettingsService::launchArgumentsFor(const QString& editor)
{
    const QString disableTrust = QStringLiteral("--disable-workspace-trust");
    if (editor == QLatin1String("cursor"))
        return { disableTrust, QStringLiteral("--new-window"), QStringLiteral("--classic") };
    if (editor == QLatin1String("code") || editor == QLatin1String("antigravity"))
        return { disableTrust };
    // Other ids, such as code-server, get no arguments, unlike in settingsFolderName, which falls
    // back to VS Code.
    return {};
}

QCoro::Task<QStringList> EditorTrustSettingsService::prepareEditorLaunch(QString editor, bool onWorkspaceMachine)
{
    const EditorTrustSettingsService trust(onWorkspaceMachine, ProcessContext());
    co_await trust.ensureConfigured();
    co_return launchArgumentsFor(editor);
}

QCoro::Task<> EditorTrustSettingsService::ensureConfigured() const
{
    if (!m_onWorkspaceMachine)
        co_return;
    static const QStringList editors { QStringLiteral("code"), QStringLiteral("cursor"),
        QStringLiteral("antigravity") };
    for (const QString& editor : editors) {
        const std::optional<QString> path = userSettingsPath(editor);
        // The path is missing only when HOME is unset or blank, and then no editor's file is
        // touched.
        if (!path)
            continue;
        // The try block sits inside the loop so that an unreadable file of one editor does not
        // keep the next from being configured.
        try {
            mergeSettings(*path);
        } catch (...) {
            core::QbLogger::error(QStringLiteral("[EditorTrustSettings] failed for ") + editor,
                std::current_exception(), core::currentStackTrace());
        }
    }
}

std::optional<QString> EditorTrustSettingsService::userSettingsPath(const QString& editor) const
{
    const QString home = m_context.environmentValue(QStringLiteral("HOME")).value_or(QString()).trimmed();
    if (home.isEmpty())
        return std::nullopt;
    return home + QStringLiteral("/Library/Application Support/") + settingsFolderName(editor)
        + QStringLiteral("/User/settings.json");
}

void EditorTrustSettingsService::mergeSettings(const QString& path)
{
    // On a fresh machine the editor may never have run, so its User folder may not exist yet.
    core::createFolder(QFileInfo(path).path());

    const bool exists = QFileInfo::exists(path);
    core::OrderedJsonObject settings;
    if (exists) {
        const QByteArray text = core::readFileContent(path);
        // An empty or blank file counts as an object without keys. Other text must parse, and a
        // parse error leaves this method before the write, which keeps the user's file.
        if (!text.trimmed().isEmpty())
            settings = core::OrderedJsonObject::parse(text);
    }

    bool changed = false;
    for (const TrustKey& trust : trustKeys()) {
        const QString key = QString::fromLatin1(trust.key);
        // A different value is replaced even if the user set it: "startupPrompt": "always" becomes
        // "never".
        if (settings.value(key) != trust.value) {
            settings.insert(key, trust.value);
            changed = true;
        }
    }
    // A file that already holds all three values is not rewritten.
    if (!changed && exists)
        return;
    // This replaces the complete content, so the user's other settings survive only because they
    // were parsed into the same object.
    core::writeFileAtomically(path, settings.toIndentedJson() + '\n');
}

} // namespace corvane::workspace
