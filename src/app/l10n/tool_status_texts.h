#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace corvane::l10n {

// The fields of a tool status (DeveloperToolStatus) that LocalClientMessages
// reads: the tool id, the display name, the German texts the workspace
// service wrote, and the metadata map. A workspace::DeveloperToolStatus
// converts to it.
struct ToolStatusTexts {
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
