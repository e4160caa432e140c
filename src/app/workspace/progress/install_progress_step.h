#pragma once

#include <QString>

namespace corvane::workspace {

enum class InstallProgressStepStatus { pending, running, done, failed, skipped };

QString valueName(InstallProgressStepStatus value);

// One planned step of a multi-step session (the clone). Immutable: a step
// changes by being replaced with withStatus().
class InstallProgressStep final {
public:
    InstallProgressStep() = default;
    InstallProgressStep(QString id, QString label, InstallProgressStepStatus status);

    // Stable within the session, such as "load-repos" or "repo:" + path.
    const QString& id() const { return m_id; }
    const QString& label() const { return m_label; }
    InstallProgressStepStatus status() const { return m_status; }

    InstallProgressStep withStatus(InstallProgressStepStatus status) const;

private:
    QString m_id;
    QString m_label;
    InstallProgressStepStatus m_status = InstallProgressStepStatus::pending;
};

} // namespace corvane::workspace
