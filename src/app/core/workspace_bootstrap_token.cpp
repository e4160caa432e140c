/*
 * Reads and deletes the token file in two separate steps, so the caller decides when the token is
 * used up. Both trim the path and treat a blank one or a missing file as nothing to do, while a
 * file that exists but resists is an error.
 */
#include "workspace_bootstrap_token.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace corvane::core {

std::optional<QString> WorkspaceBootstrapToken::read(const std::optional<QString>& path)
{
    const QString trimmed = path.value_or(QString()).trimmed();
    if (trimmed.isEmpty() || !QFileInfo::exists(trimmed))
        return std::nullopt;
    QFile file(trimmed);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            "The workspace bootstrap token file cannot be read: " + file.errorString().toStdString());
    // An empty file gives an empty text, not nullopt, so callers can tell it from a missing one.
    return QString::fromUtf8(file.readAll()).trimmed();
}

void WorkspaceBootstrapToken::remove(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || !QFileInfo::exists(trimmed))
        return;
    QFile file(trimmed);
    if (!file.remove())
        throw std::runtime_error(
            "The used workspace bootstrap token file cannot be deleted: " + file.errorString().toStdString());
}

} // namespace corvane::core
