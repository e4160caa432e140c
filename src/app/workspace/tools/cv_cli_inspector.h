#pragma once

#include "tool_description.h"
#include "tool_probes.h"

#include <QCoroTask>

namespace corvane::workspace {

class CvCliProbe;
class CvCliUpdateCheck;

// The cv CLI: missing, a newer version published, ready, or its folder
// missing on the default shell's PATH. An update hides a missing PATH entry
// until it is installed.
class CvCliInspector final {
public:
    // The probe and the update check must outlive the inspector.
    CvCliInspector(ToolProbes probes, const CvCliProbe& cv, CvCliUpdateCheck& updates);

    QCoro::Task<DeveloperToolStatus> inspect() const;

    static ToolDescription description();

private:
    ToolProbes m_probes;
    const CvCliProbe& m_cv;
    CvCliUpdateCheck& m_updates;
};

} // namespace corvane::workspace
