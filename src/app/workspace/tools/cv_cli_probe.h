#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::workspace {

struct ShellPathEntry;
class CommandRunner;
class DefaultShellStartupFiles;

// What the app asks of the Corvane command-line tool cv: its version output,
// whether it answers, and whether its folder (~/.local/bin) is on the
// default shell's search path. None of these raises.
class CvCliProbe final {
public:
    static inline const QString toolId = QStringLiteral("cv");

    // Both must outlive this object.
    CvCliProbe(const CommandRunner& runner, const DefaultShellStartupFiles& startupFiles);

    // "cv --version" within the probe limit; none when it fails.
    QCoro::Task<std::optional<QString>> readCvCliVersionOutput() const;
    // The version output exists and is not blank.
    QCoro::Task<bool> cvCliIsInstalled() const;
    // Every start-up file of the default shell puts ~/.local/bin on the
    // search path (shellStartupTextHasEntry with shellPathEntry()).
    QCoro::Task<bool> cvCliDefaultShellPathIsConfigured() const;
    // The cv PATH block's marker, the older marker, "$HOME/.local/bin" and
    // ".local/bin:"; the folder "${HOME}/.local/bin". The shell set-up script
    // of the install steps tests the same, so that a repaired start-up file
    // also counts as repaired here.
    static const ShellPathEntry& shellPathEntry();

    // The version in the output's first line ("cv 1.4.2-17 (build abc)" gives
    // 1.4.2-17); the whole first line when it holds none; none for a blank
    // output.
    static std::optional<QString> parseCvCliVersion(const QString& output);

private:
    const CommandRunner& m_runner;
    const DefaultShellStartupFiles& m_startupFiles;
};

} // namespace corvane::workspace
