#pragma once

#include "core/shared_load.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <memory>

namespace corvane::workspace {

class AsdfCommands;
class ExecutableLookup;

// Whether asdf is there and which plug-ins it has.
struct AsdfInfo {
    bool hasAsdf = false;
    QSet<QString> plugins;
};

// The one asdf probe that all plug-in rows of a catalogue share: the first
// row to ask starts it, every later one awaits the same answer (or error).
// Build it with std::make_shared; each new catalogue gets a new probe.
class AsdfInfoProbe final : public std::enable_shared_from_this<AsdfInfoProbe> {
public:
    // Both must outlive the probe.
    AsdfInfoProbe(const ExecutableLookup& lookup, const AsdfCommands& asdf);
    Q_DISABLE_COPY_MOVE(AsdfInfoProbe)

    QCoro::Task<AsdfInfo> info();

private:
    QCoro::Task<AsdfInfo> probe();

    const ExecutableLookup& m_lookup;
    const AsdfCommands& m_asdf;
    core::SharedLoad<AsdfInfo> m_info { core::SharedLoadResult::kept };
};

} // namespace corvane::workspace
