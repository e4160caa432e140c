#pragma once

#include "asdf_preamble.h"

#include "workspace/process/executable_lookup.h"

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::workspace {

// Runs the version manager asdf for the app and reads which plug-ins and
// versions it has installed. Nothing here raises but the listing of a plug-in
// folder that exists and cannot be read: a missing asdf, a failing command
// and the probe limit give none, an empty list or an empty set.
class AsdfCommands final {
public:
    // The lookup must outlive this object.
    AsdfCommands(const ExecutableLookup& lookup, HomebrewShell homebrew);

    // ASDF_DATA_DIR when set and not empty, else the home folder's ".asdf".
    QString dataDirectory() const;
    // The environment of a direct run of the asdf at that path: ASDF_DATA_DIR
    // set, and PATH led by the shims, asdf's own folders and Homebrew's.
    QProcessEnvironment processEnvironment(const QString& asdfPath) const;

    // asdf's trimmed output, or none when it could not be run or failed:
    // first the resolved asdf directly, then bash with the asdf preamble
    // (which never installs asdf from here).
    QCoro::Task<std::optional<QString>> runAsdfCommand(QStringList arguments) const;
    // "asdf list <plugin>": the installed versions in asdf's order.
    QCoro::Task<QStringList> loadAsdfPluginVersions(QString plugin) const;
    // "asdf plugin list", else the plug-in folders of ~/.asdf/plugins. Raises
    // core::AppException when that folder exists and cannot be read.
    QCoro::Task<QSet<QString>> loadInstalledAsdfPluginNames() const;

    static QStringList parseAsdfPluginVersions(const std::optional<QString>& output);
    static QSet<QString> parseAsdfPluginNames(const std::optional<QString>& output);

private:
    QCoro::Task<std::optional<QString>> runDirect(QStringList arguments) const;
    QCoro::Task<std::optional<QString>> runViaLoginShell(QStringList arguments) const;
    QSet<QString> loadInstalledPluginNamesFromDisk() const;

    const ExecutableLookup& m_lookup;
    AsdfPreamble m_preamble;
};

} // namespace corvane::workspace
