#pragma once

#include "workspace/models/developer_tool_status.h"

#include <QString>

namespace corvane::workspace {

// What the catalogue says of one tool, before any inspection: the fields that
// every status of the tool shares.
struct ToolDescription {
    QString name;
    QString executable; // the tool id
    DeveloperToolCategory category = DeveloperToolCategory::system;
    QString installLabel;
    QString installHint;
    bool required = false;
    // Where the user downloads a desktop app that the app installs only on
    // macOS (as a Homebrew cask); empty for every tool the app installs
    // everywhere.
    QString downloadPage;

    // A status with these fields, not installed, install enabled, the hint as
    // info text.
    DeveloperToolStatus::Fields fields() const;
};

} // namespace corvane::workspace
