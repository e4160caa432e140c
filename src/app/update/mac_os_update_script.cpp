#include "mac_os_update_script.h"

#include "core/shell_quote.h"

#include <QStringList>

namespace corvane::update {

QString MacOsUpdateScript::build(const QString& diskImagePath, qint64 processId, const core::SystemPaths& paths)
{
    const QString mountTemplate = paths.path(QStringLiteral("/tmp/corvane-app-update-mount.XXXXXX"));
    QStringList lines {
        QStringLiteral("#!/bin/bash"),
        QStringLiteral("set -euo pipefail"),
        QStringLiteral("DMG=") + core::shellQuote(diskImagePath),
        QStringLiteral("APPLICATIONS=") + core::shellQuote(paths.path(QStringLiteral("/Applications"))),
        QStringLiteral("MOUNT_DIR=\"$(mktemp -d %1)\"").arg(core::shellQuote(mountTemplate)),
        QStringLiteral("STAGED_APP=\"\""),
        QStringLiteral("cleanup() {"),
        QStringLiteral("  if [ -n \"$STAGED_APP\" ]; then rm -rf \"$STAGED_APP\" >/dev/null 2>&1 || true; fi"),
        QStringLiteral("  hdiutil detach \"$MOUNT_DIR\" >/dev/null 2>&1 || true"),
        QStringLiteral("  rmdir \"$MOUNT_DIR\" >/dev/null 2>&1 || true"),
        QStringLiteral("}"),
        QStringLiteral("trap cleanup EXIT"),
        QStringLiteral("hdiutil attach \"$DMG\" -nobrowse -readonly -mountpoint \"$MOUNT_DIR\" >/dev/null"),
        QStringLiteral("APP_PATH=\"$(find \"$MOUNT_DIR\" -maxdepth 1 -name \"*.app\" -type d | head -n 1)\""),
        QStringLiteral("if [ -z \"$APP_PATH\" ]; then"),
        QStringLiteral("  echo \"No .app bundle found in DMG.\" >&2"),
        QStringLiteral("  exit 1"),
        QStringLiteral("fi"),
        QStringLiteral("APP_NAME=\"$(basename \"$APP_PATH\")\""),
        QStringLiteral("while kill -0 %1 >/dev/null 2>&1; do").arg(processId),
        QStringLiteral("  sleep 0.3"),
        QStringLiteral("done"),
        QStringLiteral("STAGED_APP=\"$APPLICATIONS/.$APP_NAME.corvane-update\""),
        QStringLiteral("rm -rf \"$STAGED_APP\""),
        QStringLiteral("ditto \"$APP_PATH\" \"$STAGED_APP\""),
        QStringLiteral("rm -rf \"$APPLICATIONS/$APP_NAME\""),
        QStringLiteral("mv \"$STAGED_APP\" \"$APPLICATIONS/$APP_NAME\""),
        QStringLiteral("STAGED_APP=\"\""),
        QStringLiteral("open \"$APPLICATIONS/$APP_NAME\""),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace corvane::update
