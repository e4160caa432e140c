#include "mac_os_update_script.h"

#include "core/shell_quote.h"

#include <QStringList>

namespace corvane::update {

QString MacOsUpdateScript::build(
    const QString& diskImagePath, qint64 processId, const core::SystemPaths& paths, const Files& files)
{
    const QString mountTemplate = paths.path(QStringLiteral("/tmp/corvane-app-update-mount.XXXXXX"));
    QStringList lines {
        QStringLiteral("#!/bin/bash"),
        QStringLiteral("set -euo pipefail"),
        QStringLiteral("DMG=") + core::shellQuote(diskImagePath),
        QStringLiteral("APPLICATIONS=") + core::shellQuote(paths.path(QStringLiteral("/Applications"))),
        QStringLiteral("RUNNING_APP=") + core::shellQuote(files.runningBundle),
        QStringLiteral("LOG=") + core::shellQuote(files.log),
        QStringLiteral("INSTALLED_MARK=") + core::shellQuote(files.installedMark),
        QStringLiteral("exec >>\"$LOG\" 2>&1"),
        QStringLiteral("MOUNT_DIR=\"\""),
        QStringLiteral("APP_NAME=\"\""),
        QStringLiteral("STAGED_APP=\"\""),
        QStringLiteral("PREVIOUS_APP=\"\""),
        QStringLiteral("wait_for_app_end() {"),
        QStringLiteral("  while kill -0 %1 >/dev/null 2>&1; do").arg(processId),
        QStringLiteral("    sleep 0.3"),
        QStringLiteral("  done"),
        QStringLiteral("}"),
        // On every exit: the copy goes, a bundle moved aside comes back, the
        // image is detached, and after a failure the app opens again once
        // the running one has ended.
        QStringLiteral("finish() {"),
        QStringLiteral("  status=$?"),
        QStringLiteral("  trap - EXIT"),
        QStringLiteral("  set +e"),
        QStringLiteral("  if [ -n \"$STAGED_APP\" ]; then rm -rf \"$STAGED_APP\"; fi"),
        QStringLiteral("  if [ \"$status\" -ne 0 ]; then"),
        QStringLiteral("    echo \"The update failed (exit status $status).\""),
        QStringLiteral("    if [ -n \"$PREVIOUS_APP\" ] && [ -e \"$PREVIOUS_APP\" ] && [ ! -e "
                       "\"$APPLICATIONS/$APP_NAME\" ]; then"),
        QStringLiteral(
            "      mv \"$PREVIOUS_APP\" \"$APPLICATIONS/$APP_NAME\" && echo \"The installed version was put back.\""),
        QStringLiteral("    fi"),
        QStringLiteral("  fi"),
        QStringLiteral("  if [ -n \"$MOUNT_DIR\" ]; then"),
        QStringLiteral("    hdiutil detach \"$MOUNT_DIR\" >/dev/null 2>&1 || true"),
        QStringLiteral("    rmdir \"$MOUNT_DIR\" >/dev/null 2>&1 || true"),
        QStringLiteral("  fi"),
        QStringLiteral("  if [ \"$status\" -ne 0 ]; then"),
        QStringLiteral("    wait_for_app_end"),
        QStringLiteral("    if [ -n \"$APP_NAME\" ] && [ -d \"$APPLICATIONS/$APP_NAME\" ]; then"),
        QStringLiteral("      open \"$APPLICATIONS/$APP_NAME\""),
        QStringLiteral("    elif [ -n \"$RUNNING_APP\" ] && [ -d \"$RUNNING_APP\" ]; then"),
        QStringLiteral("      open \"$RUNNING_APP\""),
        QStringLiteral("    fi"),
        QStringLiteral("  fi"),
        QStringLiteral("  exit \"$status\""),
        QStringLiteral("}"),
        QStringLiteral("trap finish EXIT"),
        QStringLiteral("fail() {"),
        QStringLiteral("  echo \"$1\""),
        QStringLiteral("  exit 1"),
        QStringLiteral("}"),
        QStringLiteral("MOUNT_DIR=\"$(mktemp -d %1)\" || fail \"No folder to mount the disk image at.\"")
            .arg(core::shellQuote(mountTemplate)),
        QStringLiteral("hdiutil attach \"$DMG\" -nobrowse -readonly -mountpoint \"$MOUNT_DIR\" >/dev/null"
                       " || fail \"The disk image could not be mounted.\""),
        QStringLiteral("APP_PATH=\"$(find \"$MOUNT_DIR\" -maxdepth 1 -name \"*.app\" -type d | head -n 1 || true)\""),
        QStringLiteral("[ -n \"$APP_PATH\" ] || fail \"No .app bundle found in DMG.\""),
        QStringLiteral("NEW_NAME=\"$(basename \"$APP_PATH\")\""),
        QStringLiteral("wait_for_app_end"),
        QStringLiteral("APP_NAME=\"$NEW_NAME\""),
        QStringLiteral("TARGET=\"$APPLICATIONS/$APP_NAME\""),
        QStringLiteral("STAGED_APP=\"$APPLICATIONS/.$APP_NAME.corvane-update\""),
        QStringLiteral("rm -rf \"$STAGED_APP\" || fail \"An earlier copy could not be removed.\""),
        QStringLiteral("ditto \"$APP_PATH\" \"$STAGED_APP\" || fail \"The new version could not be copied.\""),
        QStringLiteral("if [ -e \"$TARGET\" ]; then"),
        QStringLiteral("  ASIDE=\"$APPLICATIONS/.$APP_NAME.corvane-previous\""),
        QStringLiteral("  rm -rf \"$ASIDE\" || fail \"An earlier previous version could not be removed.\""),
        QStringLiteral("  mv \"$TARGET\" \"$ASIDE\" || fail \"The installed version could not be moved aside.\""),
        QStringLiteral("  PREVIOUS_APP=\"$ASIDE\""),
        QStringLiteral("fi"),
        QStringLiteral("mv \"$STAGED_APP\" \"$TARGET\" || fail \"The new version could not be moved into place.\""),
        QStringLiteral("STAGED_APP=\"\""),
        QStringLiteral("if [ -n \"$PREVIOUS_APP\" ]; then"),
        QStringLiteral("  OLD=\"$PREVIOUS_APP\""),
        QStringLiteral("  PREVIOUS_APP=\"\""),
        QStringLiteral("  rm -rf \"$OLD\" || echo \"The previous version could not be removed completely: $OLD\""),
        QStringLiteral("fi"),
        QStringLiteral("echo \"The update was installed.\""),
        QStringLiteral(": >\"$INSTALLED_MARK\""),
        QStringLiteral("open \"$TARGET\" || echo \"The new version could not be opened.\""),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace corvane::update
