#pragma once

#include "asdf_shell_configuration.h"

#include "workspace/process/executable_lookup.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace corvane::workspace {

// The start-up files of the user's default shell (SHELL of the process
// environment, below its home folder), read to learn whether a folder is
// already on the search path of that shell's new login and interactive
// shells (for bash both its login file and ~/.bashrc).
class DefaultShellStartupFiles final {
public:
    // The lookup must outlive this object.
    explicit DefaultShellStartupFiles(const ExecutableLookup& lookup);

    AsdfManagedShell shell() const;
    QStringList paths() const;
    // True when the whole text of every one of these files satisfies the
    // test: a file that is missing or cannot be read does not.
    // interactiveOnly: the file is read by interactive shells only
    // (~/.bashrc, ~/.zshrc).
    bool allHold(
        const std::function<bool(const QString& text, AsdfManagedShell shell, bool interactiveOnly)>& test) const;

private:
    const ExecutableLookup& m_lookup;
};

} // namespace corvane::workspace
