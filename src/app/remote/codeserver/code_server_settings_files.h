#pragma once

#include "core/ordered_json_object.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::remote {

// The files code-server reads that the controller writes before a start:
// code-server's own user settings (only the colour-scheme key), and per
// project the user settings, the start-up query and the workspace file. The
// writers that only log their failures say so; the others raise
// core::AppException.
class CodeServerSettingsFiles final {
public:
    // The project settings: colour scheme from the system, no trust prompt,
    // the GitOps folder hidden from the file tree and the search.
    static core::OrderedJsonObject workspaceSettings();

    // The settings text with "window.autoDetectColorScheme" set to true, as
    // a text edit that keeps everything else (comments too). None for a
    // non-blank text without a closing brace: no object to add it to, and
    // the text is left as it is.
    static std::optional<QString> settingsWithAutoDetectColorScheme(const QString& text);
    // code-server's own settings files: under XDG_DATA_HOME (when set and
    // not blank), then under the home folder's "Library/Application Support"
    // and ".local/share"; without blank or repeated entries.
    static QStringList codeServerSettingsPaths(const std::optional<QString>& xdgDataHome, const QString& home);
    // Sets the key in each of those files; a failure is logged and the next
    // file follows.
    static void ensureAutoDetectColorScheme(const QStringList& settingsPaths);

    // Deletes the editor state of earlier sessions (workspace and global
    // storage, history, cached configurations); failures are logged.
    static void resetWorkspaceSessionState(const QString& userDataDirectory);
    // "User/settings.json" of the user-data folder; failures are logged.
    static void writeProjectUserSettings(const QString& userDataDirectory);
    // "query" of "coder.json" opens the folder; other keys stay. Failures
    // are logged.
    static void writeCoderStartupQuery(const QString& userDataDirectory, const QString& workspaceFolder);
    // The workspace file: one folder and the project settings.
    static void writeWorkspaceFile(const QString& path, const QString& displayName, const QString& workspaceFolder);
    // The folder's last non-empty segment, else the slug.
    static QString workspaceDisplayName(const QString& workspaceFolder, const QString& slug);

    // "--trusted-origins" and the overview URL's host (with a port other
    // than the scheme's default); none for a URL without a host.
    static QStringList trustedOriginArguments(const QString& overviewUrl);
};

} // namespace corvane::remote
