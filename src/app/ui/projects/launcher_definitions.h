#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace corvane::ui {

// The three kinds of launcher, in the order the details dialog offers them.
enum class ProjectToolCategory { ide, aiApp, aiTerminal };

// One launcher a project can be opened in. executable is the tool id under
// which the snapshot keeps the tool's status (also the key of its icon);
// launchId is what the launch is asked for.
struct LauncherDefinition {
    QString name;
    QString shortCode;
    QString executable;
    QString launchId;
    ProjectToolCategory category;
};

// A launcher as offered for a project.
struct ProjectToolState {
    QString name;
    QString launchId;
    QString icon;
    std::optional<QString> assetPath;
};

class LauncherDefinitions final {
public:
    LauncherDefinitions() = delete;

    // The eight launchers in their fixed order.
    static const QList<LauncherDefinition>& all();
    // The launchers of a category in table order, whether installed or not.
    static QList<ProjectToolState> projectTools(ProjectToolCategory category);
    // ide, then aiApp, then aiTerminal.
    static QList<ProjectToolState> offeredTools();

    // The launcher's icon asset; none for an id that is no launcher.
    static std::optional<QString> assetPath(const QString& executable);
    // The glyph shown where an asset is missing.
    static QString icon(const QString& executable);
};

} // namespace corvane::ui
