#pragma once

#include "workspace/models/developer_tool_status.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::workspace {

class AsdfCommands;
class CommandRunner;

// Which versions a tool's version manager has installed, for the tool
// dialog: the manager is the status's metadata "manager" (asdf when absent);
// fvm, hvm and nvm are asked themselves, asdf for the "pluginName".
class ManagedToolVersions final {
public:
    // Both must outlive this object.
    ManagedToolVersions(const CommandRunner& runner, const AsdfCommands& asdf);

    // Never raises; an empty list when nothing could be read.
    QCoro::Task<QStringList> load(DeveloperToolStatus tool) const;

    static QStringList parseFvmList(const std::optional<QString>& output);
    static QStringList parseHvmStatus(const std::optional<QString>& output);
    static QStringList parseNvmList(const std::optional<QString>& output);
    // The Node.js version in the first line ("v20.11.0" gives 20.11.0); none
    // for "no current version", "unknown" or text without one.
    static std::optional<QString> normalizeNodeVersionString(const QString& text);

private:
    QCoro::Task<QStringList> read(DeveloperToolStatus tool) const;

    const CommandRunner& m_runner;
    const AsdfCommands& m_asdf;
};

} // namespace corvane::workspace
