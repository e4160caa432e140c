/*
 * Parses the editor list in one pass, skipping malformed pieces instead of failing.
 */
#include "extension_editor_status.h"

namespace corvane::ui {

QList<ExtensionEditorStatus> ExtensionEditorStatus::parseFromMetadata(const QMap<QString, QString>& metadata)
{
    QList<ExtensionEditorStatus> entries;
    const QString value = metadata.value(metadataKey).trimmed();
    if (value.isEmpty())
        return entries;
    const QStringList pieces = value.split(QLatin1Char(';'));
    for (const QString& rawPiece : pieces) {
        const QString piece = rawPiece.trimmed();
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        // Covers both a missing "=" (-1) and an empty editor id (0).
        if (equals <= 0)
            continue;
        const QString editor = piece.left(equals).trimmed();
        const QString rest = piece.mid(equals + 1).trimmed();
        if (editor.isEmpty() || rest.isEmpty())
            continue;
        // Only the first bar splits: "installed|/usr/local/bin/code" gives status and path,
        // "missing" has no detail, "installed|" has an empty one stored as none, and "|/x" leaves
        // the status empty.
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        if (bar < 0) {
            entries.append({ editor, rest, std::nullopt });
            continue;
        }
        const QString detail = rest.mid(bar + 1).trimmed();
        entries.append(
            { editor, rest.left(bar).trimmed(), detail.isEmpty() ? std::nullopt : std::optional<QString>(detail) });
    }
    return entries;
}

} // namespace corvane::ui
