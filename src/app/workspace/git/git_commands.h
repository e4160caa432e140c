#pragma once

#include "workspace/process/child_process.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace corvane::workspace {

class ExecutableLookup;

// Runs git for the workspace's Git set-up and token: an explicit argument
// list without a shell, the children's environment, and a time limit after
// which git is killed with its process group. Configuration files are only
// ever written through "git config", which quotes and escapes the values.
class GitCommands final {
public:
    // Long enough for a credential helper that waits for the keyring to be
    // unlocked.
    static constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::seconds(60);

    // The lookup must outlive the commands.
    explicit GitCommands(const ExecutableLookup& lookup, std::chrono::milliseconds timeLimit = defaultTimeLimit);
    Q_DISABLE_COPY_MOVE(GitCommands)

    const ExecutableLookup& lookup() const { return m_lookup; }
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

    // The git executable; none when Git is not installed.
    QCoro::Task<std::optional<QString>> resolveGit() const;

    // Runs git to its end. The input, when given, is git's standard input.
    // Raises ProcessStartError when git cannot start, and ProcessException
    // when it runs past the time limit.
    QCoro::Task<ProcessRun> run(QString git, QStringList arguments, std::optional<QByteArray> input = {}) const;

    // "config --file <file> <key> <value>". Raises ProcessException with
    // git's error output, or "Git-Konfiguration für <key> konnte nicht
    // gesetzt werden.", when git fails.
    QCoro::Task<> setFileValue(QString git, QString file, QString key, QString value) const;
    // "config --file <file> --add <key> <value>": one more value after the
    // key's others. Raises as setFileValue does.
    QCoro::Task<> addFileValue(QString git, QString file, QString key, QString value) const;
    // The value of "config --file <file> <key>", decoded and trimmed; "" when
    // git fails (a missing key or file).
    QCoro::Task<QString> fileValue(QString git, QString file, QString key) const;
    // Makes the credential helpers of the file exactly: an empty entry, which
    // clears every helper configured before the file (a plain-text "store"
    // helper of the global configuration must never see the token), then
    // the given helper. Raises as setFileValue does.
    QCoro::Task<> setFileCredentialHelper(QString git, QString file, QString helper) const;

    // Every value of the key in the file ("config --file <file> --get-all"),
    // in order, each decoded (a value may be empty); empty when git fails
    // (a missing key or file).
    QCoro::Task<QStringList> fileValues(QString git, QString file, QString key) const;

    // Every value of "config --global --get-all <key>", in order; empty when
    // git fails (absent).
    QCoro::Task<QStringList> globalValues(QString git, QString key) const;
    // Removes exactly the global entries of the key that hold the value
    // ("config --global --fixed-value --unset-all <key> <value>"), whatever
    // else the key holds; the result is ignored.
    QCoro::Task<> unsetGlobalValue(QString git, QString key, QString value) const;

    // How git's own reading takes the text as a configuration file
    // ("config --no-includes --file - --list", the text on its input; its
    // includes are not followed: git refuses a relative one on its input,
    // which it reads from a file): none when git reads it, else git's error
    // ("fatal: bad config line 5 ..."). Raises as run() does.
    QCoro::Task<std::optional<QString>> configRefusal(QString git, QByteArray text) const;
    // The key of every value git reads from the text as a configuration
    // file, in order, as git names them ("config --no-includes --file -
    // --list --name-only -z": section and key in lower case, a subsection
    // as written; an include is listed, not followed); none when git
    // refuses the text. Raises as run() does.
    QCoro::Task<std::optional<QByteArrayList>> configKeys(QString git, QByteArray text) const;

private:
    // The values git printed, one per line.
    static QStringList configValueLines(const QByteArray& output);
    QCoro::Task<> runConfigWrite(QString git, QStringList arguments, QString key) const;

    const ExecutableLookup& m_lookup;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace corvane::workspace
