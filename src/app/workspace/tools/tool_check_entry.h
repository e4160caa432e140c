#pragma once

#include "tool_description.h"

#include <QCoroTask>

#include <functional>

namespace corvane::workspace {

// One row of the tool catalogue: what the tool is and how to inspect it.
struct ToolCheckEntry {
    using Inspect = std::function<QCoro::Task<DeveloperToolStatus>()>;

    ToolDescription description;
    Inspect inspect;

    const QString& name() const { return description.name; }
    const QString& executable() const { return description.executable; }

    // The status of a row whose inspection raised: not found, install
    // enabled, the row's name, id, category, install label, hint and
    // required flag, no path, no info text, no metadata.
    DeveloperToolStatus fallbackStatus() const;
};

} // namespace corvane::workspace
