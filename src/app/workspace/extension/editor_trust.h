#pragma once

#include <QCoroTask>

namespace corvane::workspace {

// The editors' workspace-trust settings, as the start-up sequence asks for
// them after the first-run tool check. EditorTrustSettingsService is the
// app's.
class EditorTrust {
public:
    virtual ~EditorTrust() = default;

    // Never raises.
    virtual QCoro::Task<> ensureConfigured() const = 0;
};

} // namespace corvane::workspace
