#include "mac_os_update_script.h"

#include "core/shell_quote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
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
        QStringLiteral("TARGET=\"\""),
        QStringLiteral("STAGED_APP=\"\""),
        QStringLiteral("PREVIOUS_APP=\"\""),
        QStringLiteral("INSTALLED=\"\""),
        QStringLiteral("wait_for_app_end() {"),
        QStringLiteral("  while kill -0 %1 >/dev/null 2>&1; do").arg(processId),
        QStringLiteral("    sleep 0.3"),
        QStringLiteral("  done"),
        QStringLiteral("}"),
        // On every exit: the copy goes, a bundle moved aside comes back (the
        // new one, when it is already in place, goes out again), the image
        // is detached, and after a failure the app opens again once the
        // running one has ended. Further signals cannot cut this short.
        QStringLiteral("finish() {"),
        QStringLiteral("  status=$?"),
        QStringLiteral("  trap - EXIT"),
        QStringLiteral("  trap '' TERM HUP INT"),
        QStringLiteral("  set +e"),
        QStringLiteral("  if [ \"$status\" -ne 0 ] && [ -z \"$INSTALLED\" ]; then"),
        QStringLiteral("    rm -f \"$INSTALLED_MARK\""),
        QStringLiteral("    echo \"The update failed (exit status $status).\""),
        QStringLiteral("    if [ -n \"$PREVIOUS_APP\" ] && [ -e \"$PREVIOUS_APP\" ]; then"),
        QStringLiteral("      if [ -e \"$TARGET\" ] && [ -n \"$STAGED_APP\" ] && [ ! -e \"$STAGED_APP\" ]; then"),
        QStringLiteral("        mv \"$TARGET\" \"$STAGED_APP\""),
        QStringLiteral("      fi"),
        QStringLiteral("      if [ ! -e \"$TARGET\" ]; then"),
        QStringLiteral("        mv \"$PREVIOUS_APP\" \"$TARGET\" && echo \"The installed version was put back.\""),
        QStringLiteral("      fi"),
        QStringLiteral("    fi"),
        QStringLiteral("  fi"),
        QStringLiteral("  if [ -n \"$STAGED_APP\" ] && [ -e \"$STAGED_APP\" ]; then rm -rf \"$STAGED_APP\"; fi"),
        QStringLiteral("  if [ -n \"$MOUNT_DIR\" ]; then"),
        QStringLiteral("    hdiutil detach \"$MOUNT_DIR\" >/dev/null 2>&1 || true"),
        QStringLiteral("    rmdir \"$MOUNT_DIR\" >/dev/null 2>&1 || true"),
        QStringLiteral("  fi"),
        QStringLiteral("  if [ \"$status\" -ne 0 ]; then"),
        QStringLiteral("    wait_for_app_end"),
        QStringLiteral("    if [ -n \"$TARGET\" ] && [ -d \"$TARGET\" ]; then"),
        QStringLiteral("      open \"$TARGET\""),
        QStringLiteral("    elif [ -n \"$RUNNING_APP\" ] && [ -d \"$RUNNING_APP\" ]; then"),
        QStringLiteral("      open \"$RUNNING_APP\""),
        QStringLiteral("    fi"),
        QStringLiteral("  fi"),
        QStringLiteral("  exit \"$status\""),
        QStringLiteral("}"),
        QStringLiteral("trap finish EXIT"),
        // A logout (HUP), a shutdown or a kill (TERM) and an interrupt end
        // the run through the failure path, with the shell's status of a
        // death by that signal.
        QStringLiteral("stopped() {"),
        QStringLiteral("  echo \"The update was stopped by $1.\""),
        QStringLiteral("  exit \"$2\""),
        QStringLiteral("}"),
        QStringLiteral("trap 'stopped SIGHUP 129' HUP"),
        QStringLiteral("trap 'stopped SIGINT 130' INT"),
        QStringLiteral("trap 'stopped SIGTERM 143' TERM"),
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
        // The copy and the moved-aside bundle carry this run's own name: a
        // leftover of an earlier run that cannot be removed is in nobody's
        // way. Leftovers are removed where they can be; a moved-aside bundle
        // only while an installed one is in place (without it, the next
        // start of the app puts it back).
        QStringLiteral("RUN_ID=\"$(date +%Y%m%d%H%M%S)-$$\""),
        QStringLiteral("for LEFTOVER in \"$APPLICATIONS/.$APP_NAME%1\"* \"$APPLICATIONS/.$APP_NAME%2\"*; do")
            .arg(stagedSuffix, previousSuffix),
        QStringLiteral("  [ -e \"$LEFTOVER\" ] || continue"),
        QStringLiteral("  case \"$LEFTOVER\" in *%1*) [ -e \"$TARGET\" ] || continue ;; esac").arg(previousSuffix),
        QStringLiteral("  rm -rf \"$LEFTOVER\" || echo \"A leftover of an earlier update could not be removed: "
                       "$LEFTOVER\""),
        QStringLiteral("done"),
        QStringLiteral("STAGED_APP=\"$APPLICATIONS/.$APP_NAME%1-$RUN_ID\"").arg(stagedSuffix),
        QStringLiteral("[ ! -e \"$STAGED_APP\" ] || fail \"The copy's place is taken: $STAGED_APP\""),
        QStringLiteral("ditto \"$APP_PATH\" \"$STAGED_APP\" || fail \"The new version could not be copied.\""),
        QStringLiteral("if [ -e \"$TARGET\" ]; then"),
        QStringLiteral("  ASIDE=\"$APPLICATIONS/.$APP_NAME%1-$RUN_ID\"").arg(previousSuffix),
        QStringLiteral("  [ ! -e \"$ASIDE\" ] || fail \"The place for the installed version is taken: $ASIDE\""),
        // Known before the rename: a signal that comes while it runs finds
        // the bundle to put back.
        QStringLiteral("  PREVIOUS_APP=\"$ASIDE\""),
        QStringLiteral("  echo \"Moving the installed version aside: $ASIDE\""),
        QStringLiteral("  mv \"$TARGET\" \"$ASIDE\" || fail \"The installed version could not be moved aside.\""),
        QStringLiteral("fi"),
        // The mark of success goes first and names the copy: the rename
        // that puts the copy in place is what makes the mark true, so a
        // kill on either side of it leaves a mark the next start reads
        // right (the copy still there: not installed). The failure path
        // takes the mark away.
        QStringLiteral("printf '%s\\n' \"$STAGED_APP\" >\"$INSTALLED_MARK\""
                       " || fail \"The mark of the update could not be written.\""),
        QStringLiteral("mv \"$STAGED_APP\" \"$TARGET\" || fail \"The new version could not be moved into place.\""),
        QStringLiteral("OLD=\"$PREVIOUS_APP\""),
        QStringLiteral("INSTALLED=1"),
        QStringLiteral("PREVIOUS_APP=\"\""),
        QStringLiteral("STAGED_APP=\"\""),
        QStringLiteral("echo \"The update was installed.\""),
        QStringLiteral("if [ -n \"$OLD\" ]; then"),
        QStringLiteral("  rm -rf \"$OLD\" || echo \"The previous version could not be removed completely: $OLD\""),
        QStringLiteral("fi"),
        QStringLiteral("open \"$TARGET\" || echo \"The new version could not be opened.\""),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool MacOsUpdateScript::installedMarkHolds(const QString& markPath)
{
    QFile mark(markPath);
    if (!mark.open(QIODevice::ReadOnly))
        return false;
    QString copy = QString::fromUtf8(mark.readAll());
    if (copy.endsWith(QLatin1Char('\n')))
        copy.chop(1);
    if (copy.isEmpty())
        return true;
    const QFileInfo staged(copy);
    return !staged.exists() && !staged.isSymLink();
}

QStringList MacOsUpdateScript::putBackMovedAsideBundles(const QString& applicationsFolder)
{
    // ".<name>.app.corvane-previous" and an optional "-<run>"; the run's
    // start orders the runs (an earlier script's name comes first).
    static const QRegularExpression asideName(
        QStringLiteral("^\\.(.+\\.app)%1(?:-(\\d{14})-\\d+)?$").arg(QRegularExpression::escape(previousSuffix)));
    const QDir folder(applicationsFolder);
    const QStringList entries = folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    // Per bundle name: the latest run's aside.
    QMap<QString, std::pair<QString, QString>> latest;
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = asideName.match(entry);
        const QFileInfo aside(folder.filePath(entry));
        if (!match.hasMatch() || aside.isSymLink())
            continue;
        const QString name = match.captured(1);
        const QString run = match.captured(2);
        const auto found = latest.constFind(name);
        if (found == latest.constEnd() || found->first <= run)
            latest.insert(name, { run, entry });
    }
    QStringList lines;
    for (auto it = latest.cbegin(); it != latest.cend(); ++it) {
        const QString target = folder.filePath(it.key());
        const QFileInfo installed(target);
        if (installed.exists() || installed.isSymLink())
            continue;
        const QString aside = folder.filePath(it->second);
        if (QDir().rename(aside, target))
            lines << QStringLiteral("An interrupted update had left the installed version aside; it was put back: %1")
                         .arg(target);
        else
            lines << QStringLiteral("An interrupted update left the installed version aside, and it could not be put "
                                    "back: %1")
                         .arg(aside);
    }
    return lines;
}

} // namespace corvane::update
