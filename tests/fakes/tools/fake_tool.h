#pragma once

#include "tool_invocation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

namespace corvane::testing {

// A fake executable made by FakeToolKit. Every call records its arguments,
// standard input (read to the end), environment and working folder, then
// answers: from the first rule whose arguments match exactly, else from the
// default answer (exit code 0, no output, until changed).
class FakeTool final {
public:
    FakeTool(QString name, QString executablePath, QString stateFolder, QString callsFolder);
    Q_DISABLE_COPY_MOVE(FakeTool)

    // The default answer.
    FakeTool& answers(int exitCode, const QByteArray& standardOutput = {}, const QByteArray& standardError = {});
    // Waits this long before the default answer.
    FakeTool& delayedBy(std::chrono::milliseconds delay);
    // The default answer is this bash code instead; "$@" holds the tool's
    // arguments, and its exit status is the tool's. FAKE_TOOL_STATE names a
    // folder the code may keep files in.
    FakeTool& runs(const QString& bashCode);
    // Leaves the standard input to the code of runs() instead of recording
    // it (it streams on to what that code runs, as through sudo).
    FakeTool& passesInput();
    // An answer for exactly these arguments, before the default one.
    FakeTool& answersTo(const QStringList& arguments, int exitCode, const QByteArray& standardOutput = {},
        const QByteArray& standardError = {});

    const QString& name() const { return m_name; }
    // Where the fake lies; a test hands this path where the real tool's
    // would go.
    const QString& path() const { return m_path; }
    QList<ToolInvocation> invocations() const;

    // The id a tool's records carry, made from its name.
    static QString idOf(const QString& name);
    // The calls recorded in a calls folder, oldest first; the tool field
    // holds the id of the tool that made each call.
    static QList<ToolInvocation> readCalls(const QString& callsFolder);

private:
    void writeExecutable() const;
    void writeAnswer(
        const QString& folder, int exitCode, const QByteArray& standardOutput, const QByteArray& standardError) const;
    QString defaultAnswerFolder() const;

    QString m_name;
    QString m_path;
    QString m_state;
    QString m_calls;
    QString m_id;
    int m_rules = 0;
};

} // namespace corvane::testing
