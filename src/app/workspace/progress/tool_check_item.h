#pragma once

#include "workspace/models/developer_tool_status.h"

#include <QString>

#include <optional>

namespace corvane::workspace {

enum class ToolCheckItemStatus { pending, checking, installed, updateAvailable, missing };

QString valueName(ToolCheckItemStatus value);

// One row of the first-run tool check. Immutable: a row changes by being
// replaced with withStatus() or withResult().
class ToolCheckItem final {
public:
    ToolCheckItem() = default;
    ToolCheckItem(
        QString name, QString executable, ToolCheckItemStatus status, std::optional<DeveloperToolStatus> tool = {});

    const QString& name() const { return m_name; }
    const QString& executable() const { return m_executable; }
    ToolCheckItemStatus status() const { return m_status; }
    // Set once the row's inspection has finished.
    const std::optional<DeveloperToolStatus>& tool() const { return m_tool; }

    ToolCheckItem withStatus(ToolCheckItemStatus status) const;
    // The row with the inspected status and its verdict: updateAvailable when
    // the status has an update, else installed or missing.
    ToolCheckItem withResult(const DeveloperToolStatus& tool) const;

private:
    QString m_name;
    QString m_executable;
    ToolCheckItemStatus m_status = ToolCheckItemStatus::pending;
    std::optional<DeveloperToolStatus> m_tool;
};

} // namespace corvane::workspace
