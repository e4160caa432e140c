/*
 * Finds a glyph name and an image path for a tool id by searching two fixed tables with the same
 * lookup. The tables are independent, so an id can be in one and not in the other. A missing glyph
 * is replaced by a general one chosen by a flag, while a missing image is reported as nullopt so
 * that the caller can choose something else. The overloads taking a tool status only extract its
 * fields and pass them on.
 */
#include "tool_icons.h"

#include <QList>

namespace corvane::ui {

namespace {

// One table entry: several ids can share a single glyph or file name.
struct IconRow {
    QStringList ids;
    QString value;
};

// The first row naming the id wins.
std::optional<QString> lookUp(const QList<IconRow>& table, const QString& executable)
{
    for (const IconRow& row : table) {
        // The comparison is exact and case-sensitive: "git" matches, "Git" does not.
        if (row.ids.contains(executable))
            return row.value;
    }
    return std::nullopt;
}

// Builds an entry from plain literals so that the tables stay readable. The text is read as
// Latin-1, so ids and values should keep to that range.
IconRow row(std::initializer_list<const char*> ids, const char* value)
{
    IconRow entry;
    for (const char* id : ids)
        entry.ids.append(QString::fromLatin1(id));
    entry.value = QString::fromLatin1(value);
    return entry;
}

const QList<IconRow>& glyphs()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QList<IconRow> table {
        row({ "git" }, "merge_type"),
        row({ "brew" }, "local_cafe"),
        row({ "gitlab-token" }, "hub"),
        row({ "docker" }, "inventory_2"),
        row({ "asdf" }, "layers"),
        row({ "fvm" }, "flutter_dash"),
        row({ "nvm" }, "javascript"),
        row({ "hvm" }, "web"),
        row({ "claude", "claude-desktop" }, "chat_bubble_outline"),
        row({ "codex", "codex-desktop" }, "auto_awesome"),
        row({ "cursor" }, "ads_click"),
        row({ "antigravity" }, "rocket_launch"),
        row({ "code", "code-server" }, "code"),
        row({ "idea" }, "developer_mode"),
        row({ "android-sdk" }, "android"),
        row({ "xcode-clt", "xcode" }, "phone_iphone"),
        row({ "pod" }, "inventory"),
        row({ "corvane-extension" }, "extension"),
        row({ "cv" }, "terminal"),
    };
    return table;
}

// File names only; the folder is added by toolAssetPathForExecutable. The ids differ from those of
// the glyphs: "bash", "chrome", "nginx" and the asdf plug-ins have an image but no glyph of their
// own, and "android-sdk" has a glyph but no image. A new tool may therefore need a row in both
// tables.
const QList<IconRow>& images()
{
    static const QList<IconRow> table {
        row({ "git", "bash" }, "git.png"),
        row({ "brew" }, "homebrew.png"),
        row({ "gitlab-token" }, "gitlab.png"),
        row({ "docker" }, "docker.png"),
        row({ "chrome" }, "chrome.png"),
        row({ "nginx" }, "nginx.png"),
        row({ "claude", "claude-desktop" }, "claude-code.png"),
        row({ "codex", "codex-desktop" }, "codex.png"),
        row({ "cursor" }, "cursor.png"),
        row({ "antigravity" }, "antigravity.png"),
        row({ "code", "code-server", "corvane-extension" }, "vscode.png"),
        row({ "idea" }, "intellij-idea.png"),
        row({ "fvm" }, "flutter.png"),
        row({ "nvm" }, "nodejs.png"),
        row({ "hvm" }, "hugo.png"),
        row({ "asdf-plugin-nodejs" }, "nodejs.png"),
        row({ "asdf-plugin-flutter" }, "flutter.png"),
        row({ "asdf-plugin-java" }, "java.png"),
        row({ "asdf-plugin-hugo" }, "hugo.png"),
        // There is no image of Python or PHP: their plug-ins share Node's.
        row({ "asdf-plugin-python" }, "nodejs.png"),
        row({ "asdf-plugin-php" }, "nodejs.png"),
        row({ "asdf-plugin-ruby" }, "ruby.png"),
        row({ "cv" }, "cv-cli.png"),
        row({ "asdf" }, "asdf.png"),
        row({ "pod" }, "cocoapods.png"),
        row({ "xcode", "xcode-clt" }, "xcode.png"),
    };
    return table;
}

} // namespace

QString toolIconForExecutable(const QString& executable, bool installedFallback)
{
    // A listed id returns here, so installedFallback has no effect on it: "docker" gives
    // "inventory_2" whether or not it is installed, while "nginx" falls through to one of the two
    // general glyphs.
    if (std::optional<QString> glyph = lookUp(glyphs(), executable))
        return *glyph;
    return installedFallback ? QStringLiteral("check_circle_outline") : QStringLiteral("error_outline");
}

QString toolIcon(const workspace::DeveloperToolStatus& tool)
{
    return toolIconForExecutable(tool.executable(), tool.installed());
}

std::optional<QString> toolAssetPathForExecutable(const QString& executable)
{
    std::optional<QString> file = lookUp(images(), executable);
    // Tested before the folder is prepended, so an unknown id never yields a bare folder path. For
    // "bash" the result is "assets/tech-icons/git.png".
    if (!file)
        return std::nullopt;
    return QStringLiteral("assets/tech-icons/") + *file;
}

std::optional<QString> toolAssetPath(const workspace::DeveloperToolStatus& tool)
{
    return toolAssetPathForExecutable(tool.executable());
}

QString fileManagerAssetPath(core::Platform platform)
{
    return platform == core::Platform::macOs ? QStringLiteral("assets/tech-icons/finder.png")
                                             : QStringLiteral("assets/tech-icons/file-manager.png");
}

} // namespace corvane::ui
