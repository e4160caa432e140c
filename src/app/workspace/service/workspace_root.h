#pragma once

#include <QString>

#include <optional>

namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::workspace {

// Where the workspace folder lies: the root the user chose (or the workspace
// runtime set), else the suggested one. Below it there is one folder per
// organization slug with one folder per project slug, or in workspace runtime
// mode one folder per project slug directly.
class WorkspaceRoot final {
public:
    static inline const QString preferenceKey = QStringLiteral("corvane_workspace_root");

    explicit WorkspaceRoot(platform::PreferenceStore& preferences);
    Q_DISABLE_COPY_MOVE(WorkspaceRoot)

    // Takes the stored root as it stands (absent stays absent).
    void loadStored();

    QString current() const;
    const std::optional<QString>& chosen() const { return m_override; }
    bool isWorkspaceRuntimeMode() const { return m_workspaceRuntimeMode; }

    static QString suggested();
    static QString workspaceModeSuggested();

    // The root the user chose: a blank path or the suggested root clears the
    // choice. The cloud-folder test happens before.
    void choose(const QString& trimmedPath);

    // Outside the workspace runtime only the mode is recorded. Inside it, a
    // stored root is taken (memory only); without one the workspace-mode root
    // is stored and its folder created. Raises when the folder cannot be made.
    void applyRuntimeMode(bool workspaceRuntime);

private:
    platform::PreferenceStore& m_preferences;
    std::optional<QString> m_override;
    bool m_workspaceRuntimeMode = false;
};

} // namespace corvane::workspace
