#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace corvane::workspace {
class DeveloperToolStatus;
} // namespace corvane::workspace

namespace corvane::l10n {

// The fields of a tool status (DeveloperToolStatus) that LocalClientMessages
// reads: the tool id, the display name, the German texts the workspace
// service wrote, and the metadata map.
struct ToolStatusTexts {
    static ToolStatusTexts from(const workspace::DeveloperToolStatus& status);

    QString name; // display name
    QString executable; // tool id, such as "git" or "corvane-extension"
    bool installed = false;
    QString installLabel;
    QString versionLabel;
    QString installHint;
    std::optional<QString> infoText;
    QMap<QString, QString> metadata;
};

} // namespace corvane::l10n
