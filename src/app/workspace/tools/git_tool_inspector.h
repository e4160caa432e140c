#pragma once

#include "tool_description.h"
#include "tool_probes.h"

#include "workspace/models/git_identity.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace corvane::workspace {

// Reads the identity of the workspace Git configuration (user.name and
// user.email, trimmed; empty when Git or the file is missing).
using GitIdentitySource = std::function<QCoro::Task<GitIdentity>()>;

// Git: installed or not, and whether the workspace identity is set and
// matches the signed-in user's.
class GitToolInspector final {
public:
    GitToolInspector(ToolProbes probes, GitIdentitySource identity);

    QCoro::Task<DeveloperToolStatus> inspect(std::optional<GitIdentity> expected) const;

    static ToolDescription description();
    // Whether Git needs the user: no workspace identity, or one that differs
    // from the expected one (names exactly, e-mail addresses ignoring case,
    // both trimmed).
    static bool needsAttention(const GitIdentity& workspace, const std::optional<GitIdentity>& expected);

private:
    ToolProbes m_probes;
    GitIdentitySource m_identity;
};

} // namespace corvane::workspace
