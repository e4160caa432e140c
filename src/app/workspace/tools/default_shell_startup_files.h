#pragma once

#include "workspace/process/executable_lookup.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace corvane::workspace {

// The start-up files of the user's default shell (SHELL of the process
// environment, below its home folder), read to learn whether a folder is
// already on that shell's search path.
class DefaultShellStartupFiles final {
public:
    // The lookup must outlive this object.
    explicit DefaultShellStartupFiles(const ExecutableLookup& lookup);

    QStringList paths() const;
    // True when the whole text of one existing file, in order, satisfies the
    // test. A file that cannot be read is skipped.
    bool anyHolds(const std::function<bool(const QString& text)>& test) const;

private:
    const ExecutableLookup& m_lookup;
};

} // namespace corvane::workspace
