#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace corvane::ui {

// One editor's state of the Corvane editor extension, as the extension's
// inspection writes it into the tool metadata "extension_editors":
// "code=installed|/usr/local/bin/code;cursor=missing;...".
struct ExtensionEditorStatus {
    static inline const QString metadataKey = QStringLiteral("extension_editors");

    // The editor id ("code", "cursor", "antigravity", "code-server" or
    // another); never empty.
    QString editor;
    // "installed", "missing", "unavailable" or whatever the value holds
    // (may be empty).
    QString status;
    // The text after "|" (the editor's command-line path); none when absent
    // or empty.
    std::optional<QString> detail;

    bool operator==(const ExtensionEditorStatus&) const = default;

    // The entries of the metadata value in their order; pieces without an
    // editor, without "=" or without a status part are left out. Never fails.
    static QList<ExtensionEditorStatus> parseFromMetadata(const QMap<QString, QString>& metadata);
};

} // namespace corvane::ui
