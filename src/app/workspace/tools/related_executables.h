#pragma once

#include <QString>
#include <QStringList>

namespace corvane::workspace {

// The tool ids to inspect again after a queued install or removal of a tool
// succeeded, without repeats: the tool itself, Homebrew where the tool needs
// it, asdf and its plug-in rows (of the snapshot's ids) after asdf, and the
// editor extension after an editor.
QStringList relatedExecutablesForInstall(const QString& executable, const QStringList& snapshotExecutables);

} // namespace corvane::workspace
