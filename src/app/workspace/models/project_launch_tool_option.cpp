/*
 * Defines the fixed catalogue of launch tools, each with a label, an executable name and an icon
 * path. The code only describes the tools; it neither looks them up nor starts them.
 */
#include "project_launch_tool_option.h"

#include <utility>

namespace corvane::workspace {

ProjectLaunchToolOption::ProjectLaunchToolOption(QString label, QString executable, QString iconAsset)
    : m_label(std::move(label))
    , m_executable(std::move(executable))
    , m_iconAsset(std::move(iconAsset))
{
}

const QList<ProjectLaunchToolOption>& ProjectLaunchToolOption::all()
{
    // Built once on the first call, even when several threads call together, and then shared, so
    // the returned reference stays usable between calls. The executable differs in every entry,
    // but the icon does not: both Claude Code entries share one, as do the two with codex.png, so
    // an icon cannot identify a tool.
    static const QList<ProjectLaunchToolOption> options {
        { QStringLiteral("Cursor"), QStringLiteral("cursor"), QStringLiteral("assets/tech-icons/cursor.png") },
        { QStringLiteral("Antigravity"), QStringLiteral("antigravity"),
            QStringLiteral("assets/tech-icons/antigravity.png") },
        { QStringLiteral("Claude Code Desktop"), QStringLiteral("claude-desktop"),
            QStringLiteral("assets/tech-icons/claude-code.png") },
        { QStringLiteral("Claude Code CLI"), QStringLiteral("claude"),
            QStringLiteral("assets/tech-icons/claude-code.png") },
        { QStringLiteral("ChatGPT Desktop"), QStringLiteral("codex-desktop"),
            QStringLiteral("assets/tech-icons/codex.png") },
        { QStringLiteral("Codex CLI"), QStringLiteral("codex"), QStringLiteral("assets/tech-icons/codex.png") },
        { QStringLiteral("VS Code"), QStringLiteral("code"), QStringLiteral("assets/tech-icons/vscode.png") },
        { QStringLiteral("IntelliJ IDEA Ultimate Edition"), QStringLiteral("idea"),
            QStringLiteral("assets/tech-icons/intellij-idea.png") },
    };
    return options;
}

} // namespace corvane::workspace
