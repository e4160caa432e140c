#pragma once

namespace corvane::ui {

// The cancel flag of one switching operation of remote development: set by
// the loading dialog's close button, read by the operation at its fixed
// points; nothing else watches it.
class RemoteDevelopmentCancelToken final {
public:
    bool isCancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }

private:
    bool m_cancelled = false;
};

} // namespace corvane::ui
