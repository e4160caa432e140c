#pragma once

#include "executable_lookup.h"
#include "process_context.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::workspace {

// Runs one tool for a version or status probe and gives back its output.
class CommandRunner final {
public:
    // The lookup must outlive the runner.
    CommandRunner(const ExecutableLookup& lookup, ProcessContext context);

    // The tool (an id or executable name, resolved by the lookup) with the
    // arguments, without a shell, at most for the probe limit. Gives the
    // decoded standard output (carriage returns removed, trimmed; the empty
    // text when the tool printed nothing), or none when the tool is not
    // found, cannot start, fails or runs past the limit (it is then killed
    // with its process group). Never raises.
    QCoro::Task<std::optional<QString>> runCommand(QString name, QStringList arguments) const;

private:
    const ExecutableLookup& m_lookup;
    ProcessContext m_context;
};

} // namespace corvane::workspace
