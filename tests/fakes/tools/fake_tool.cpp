/*
 * Creates a bash script that stands in for a program, and reads back how it was called. Script and
 * test share only files: the state folder holds the rules and the default answer, the calls folder
 * one set of files per start. The script records its call first, then answers from the first rule
 * whose arguments all match, or else from the default. Answers are read at each start, so they can
 * be changed without rewriting the script. invocations() parses the records afresh on each call.
 */
#include "fake_tool.h"

#include "core/shell_quote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace corvane::testing {

namespace {

// Creates missing parent folders; a failed or short write ends the test program rather than
// leaving a half-configured fake.
void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        qFatal("FakeTool: cannot write %s", qPrintable(path));
}

// A missing file reads as empty, like an empty one; readCalls() relies on this for calls that
// recorded no input.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each value is ended by a NUL, not merely separated, so no arguments (no bytes) differ from one
// empty argument (a single NUL).
QByteArray nulSeparated(const QStringList& values)
{
    QByteArray bytes;
    for (const QString& value : values)
        bytes += value.toUtf8() + '\0';
    return bytes;
}

// "a\0\0" gives "a" and an empty string; bytes after the last NUL are dropped as an incomplete
// value.
QStringList splitNulSeparated(const QByteArray& bytes)
{
    QStringList values;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\0') {
            values.append(QString::fromUtf8(bytes.mid(start, i - start)));
            start = i + 1;
        }
    }
    return values;
}

// The script of every fake: record the call, then answer from the first
// matching rule or from the default answer.
const char* const fakeScript = R"BASH(#!/bin/bash
# Builtins only where possible: a fake is started many times per test.
export FAKE_TOOL_STATE=%1
fake_call=%2/"${EPOCHREALTIME//[!0-9]/}-$$-"%3
if [[ ! -c /dev/stdin && ! -e "$FAKE_TOOL_STATE/passes-input" ]]; then /bin/cat > "$fake_call.stdin"; fi
for fake_name in $(compgen -e); do printf '%s=%s\0' "$fake_name" "${!fake_name}"; done > "$fake_call.env"
printf '%s' "$PWD" > "$fake_call.cwd"
{ [ $# -eq 0 ] || printf '%s\0' "$@"; } > "$fake_call.args"
unset fake_call fake_name

fake_matches() {
  local -a expected=()
  mapfile -d '' expected < "$1"
  shift
  [[ ${#expected[@]} -eq $# ]] || return 1
  local i=0 argument
  for argument in "$@"; do
    [[ "${expected[i]}" == "$argument" ]] || return 1
    i=$((i + 1))
  done
}

fake_print() {
  local content=""
  IFS= read -r -d '' content < "$1"
  printf '%s' "$content"
}

fake_answer() {
  local answer="$1" value
  shift
  if [[ -f "$answer/delay" ]]; then
    read -r value < "$answer/delay"
    /bin/sleep "$value"
  fi
  if [[ -f "$answer/run" ]]; then
    source "$answer/run"
    exit $?
  fi
  fake_print "$answer/stdout"
  fake_print "$answer/stderr" >&2
  read -r value < "$answer/exit"
  exit "$value"
}

for fake_rule in "$FAKE_TOOL_STATE"/rules/*; do
  if [[ -d "$fake_rule" ]] && fake_matches "$fake_rule/args" "$@"; then fake_answer "$fake_rule" "$@"; fi
done
fake_answer "$FAKE_TOOL_STATE/default" "$@"
)BASH";

} // namespace

// m_id is computed from m_name, as the parameter has been moved from by then, so m_name must be
// declared before m_id. A new fake exits with 0 and prints nothing.
FakeTool::FakeTool(QString name, QString executablePath, QString stateFolder, QString callsFolder)
    : m_name(std::move(name))
    , m_path(std::move(executablePath))
    , m_state(std::move(stateFolder))
    , m_calls(std::move(callsFolder))
    , m_id(idOf(m_name))
{
    QDir().mkpath(m_state + QStringLiteral("/rules"));
    writeAnswer(defaultAnswerFolder(), 0, {}, {});
    writeExecutable();
}

void FakeTool::writeExecutable() const
{
    // One arg() call fills all three places, so a "%2" within a quoted path is left alone.
    const QString script = QString::fromUtf8(fakeScript)
                               .arg(core::shellQuote(m_state), core::shellQuote(m_calls), core::shellQuote(m_id));
    writeFile(m_path, script.toUtf8());
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString FakeTool::defaultAnswerFolder() const
{
    return m_state + QStringLiteral("/default");
}

void FakeTool::writeAnswer(
    const QString& folder, int exitCode, const QByteArray& standardOutput, const QByteArray& standardError) const
{
    // Clearing the folder also removes any "delay", "run" or "args" file, so callers write those
    // afterwards.
    QDir(folder).removeRecursively();
    writeFile(folder + QStringLiteral("/exit"), QByteArray::number(exitCode));
    writeFile(folder + QStringLiteral("/stdout"), standardOutput);
    writeFile(folder + QStringLiteral("/stderr"), standardError);
}

FakeTool& FakeTool::answers(int exitCode, const QByteArray& standardOutput, const QByteArray& standardError)
{
    // writeAnswer() would delete the delay, so it is carried over. Code set by runs() is not,
    // which lets a later answers() replace it.
    const QByteArray delay = readFile(defaultAnswerFolder() + QStringLiteral("/delay"));
    writeAnswer(defaultAnswerFolder(), exitCode, standardOutput, standardError);
    if (!delay.isEmpty())
        writeFile(defaultAnswerFolder() + QStringLiteral("/delay"), delay);
    return *this;
}

FakeTool& FakeTool::delayedBy(std::chrono::milliseconds delay)
{
    // sleep takes seconds: 1500 ms is written as "1.500". The delay belongs to the default answer;
    // calls that match a rule are not held back.
    writeFile(defaultAnswerFolder() + QStringLiteral("/delay"), QByteArray::number(delay.count() / 1000.0, 'f', 3));
    return *this;
}

// The marker file stops the script from reading standard input into the record, leaving it for the
// code given to runs(). Such calls show an empty standardInput.
FakeTool& FakeTool::passesInput()
{
    writeFile(m_state + QStringLiteral("/passes-input"), {});
    return *this;
}

// The script sources this code with the call's arguments in place, and its last status becomes the
// exit code. While the "run" file exists, the stored output and exit code are not used; a delay
// still comes first.
FakeTool& FakeTool::runs(const QString& bashCode)
{
    writeFile(defaultAnswerFolder() + QStringLiteral("/run"), bashCode.toUtf8() + '\n');
    return *this;
}

FakeTool& FakeTool::answersTo(
    const QStringList& arguments, int exitCode, const QByteArray& standardOutput, const QByteArray& standardError)
{
    // The script's glob orders folders as text, so the zeros keep rule 2 ("0002") ahead of rule 10
    // ("0010"). The first match wins: a later rule for the same arguments does not replace an
    // earlier one.
    const QString folder
        = m_state + QStringLiteral("/rules/") + QStringLiteral("%1").arg(++m_rules, 4, 10, QLatin1Char('0'));
    writeAnswer(folder, exitCode, standardOutput, standardError);
    writeFile(folder + QStringLiteral("/args"), nulSeparated(arguments));
    return *this;
}

// "-" must not survive, as it separates the fields of a record's name, nor may "/", as the id
// becomes part of a file name: "code-server" becomes "code_server".
QString FakeTool::idOf(const QString& name)
{
    QString id = name;
    for (QChar& c : id) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return id;
}

QList<ToolInvocation> FakeTool::readCalls(const QString& callsFolder)
{
    // Records are named <microseconds>-<process id>-<tool id>.args.
    QStringList records = QDir(callsFolder).entryList({ QStringLiteral("*.args") }, QDir::Files);
    // Names start with the time in microseconds, all with the same number of digits, so text order
    // is order of start.
    std::sort(records.begin(), records.end());
    QList<ToolInvocation> calls;
    for (const QString& record : std::as_const(records)) {
        // The script writes ".args" last, so the other files of a listed record are already there.
        // "1700000000123456-4242-code_server.args" yields process 4242 and tool "code_server".
        const QString base = callsFolder + QLatin1Char('/') + record.chopped(5);
        ToolInvocation call;
        call.tool = record.chopped(5).section(QLatin1Char('-'), 2);
        call.processId = record.section(QLatin1Char('-'), 1, 1).toLongLong();
        call.arguments = splitNulSeparated(readFile(base + QStringLiteral(".args")));
        call.standardInput = readFile(base + QStringLiteral(".stdin"));
        call.workingDirectory = QString::fromUtf8(readFile(base + QStringLiteral(".cwd")));
        for (const QString& entry : splitNulSeparated(readFile(base + QStringLiteral(".env")))) {
            const qsizetype equals = entry.indexOf(QLatin1Char('='));
            // Splits at the first "=", so values may contain more of them; entries without a name
            // are skipped.
            if (equals > 0)
                call.environment.insert(entry.left(equals), entry.mid(equals + 1));
        }
        calls.append(call);
    }
    return calls;
}

QList<ToolInvocation> FakeTool::invocations() const
{
    QList<ToolInvocation> mine;
    for (ToolInvocation& call : readCalls(m_calls)) {
        // The calls folder may be shared between fakes, so records are picked by id; the caller
        // then sees the tool's real name again.
        if (call.tool == m_id) {
            call.tool = m_name;
            mine.append(std::move(call));
        }
    }
    return mine;
}

} // namespace corvane::testing
