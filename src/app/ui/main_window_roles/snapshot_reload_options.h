#pragma once

namespace corvane::ui {

// How the main window reloads its workspace snapshot. quiet: no spinner and
// no progress bar; refreshToolsOnly: inspect the tools anew and keep root and
// projects; reuseTools: rebuild the projects and keep the tools. Without a
// snapshot every kind is a full load.
struct SnapshotReloadOptions {
    bool quiet = false;
    bool refreshToolsOnly = false;
    bool reuseTools = false;
};

} // namespace corvane::ui
