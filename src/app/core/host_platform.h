#pragma once

namespace corvane::core {

// The desktop the app runs on. Everything that differs between macOS and
// Linux (the folder chooser, the terminal, the file manager, administrator
// rights, the update download) chooses by this value; the workspace's
// process context carries it, and tests set it there.
enum class Platform {
    macOs,
    // Linux (and any other Unix desktop that follows the freedesktop.org
    // conventions).
    otherUnix,
};

// The platform this build was made for (the build picks the file that
// defines it).
Platform hostPlatform();

} // namespace corvane::core
