#pragma once

#include <QString>

#include <optional>

namespace corvane::workspace {

class CommandRunner;
class ExecutableLookup;

// What every inspector looks with: the executable lookup and the runner of
// version and status probes. Both outlive the inspectors.
struct ToolProbes {
    const ExecutableLookup& lookup;
    const CommandRunner& runner;
};

// The label of a probe's output: its first line, trimmed; "Installiert" when
// the probe gave nothing or that line is empty.
QString versionLine(const std::optional<QString>& output);

} // namespace corvane::workspace
