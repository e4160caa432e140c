/*
 * Builds a throwaway folder tree with shell scripts in place of real tools, so that tests can run
 * child processes and see what these were asked to do. A test writes a script, may set its output
 * and exit code, and runs the code under test with the fixture's environment. The scripts and the
 * test share only files in the log folder, named after the tool, and FAKE_LOG tells the scripts
 * where that folder is.
 */
#include "fake_tool_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane::testing {

FakeToolFixture::FakeToolFixture()
{
    QDir().mkpath(home());
    QDir().mkpath(binFolder());
    QDir().mkpath(logFolder());
}

QProcessEnvironment FakeToolFixture::environment() const
{
    // Starts empty instead of from the system environment, so the children inherit no variable of
    // the test process.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("PATH"), binFolder() + QStringLiteral(":/usr/bin:/bin"));
    environment.insert(QStringLiteral("FAKE_LOG"), logFolder());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

void FakeToolFixture::writeTool(const QString& nameOrPath, const QString& body) const
{
    const QString target
        = nameOrPath.startsWith(QLatin1Char('/')) ? nameOrPath : binFolder() + QLatin1Char('/') + nameOrPath;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write fake tool");
    file.write("#!/bin/bash\n");
    file.write(body.toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void FakeToolFixture::writeSwift() const
{
    // Placed below the fixture's root, not in the bin folder on PATH. For a path that does not
    // exist, the script resolves the parent and appends the last name, so a new folder below a
    // link still shows where it would really lie.
    writeTool(path(QStringLiteral("usr/bin/swift")), QStringLiteral(R"sh(
echo called >> "$FAKE_LOG/swift.calls"
[ "$1" = "-e" ] || exit 2
p="$3"
case "$p" in
  "~") p="$HOME" ;;
  "~/"*) p="$HOME/${p#"~/"}" ;;
esac
if [ -e "$p" ]; then
  realpath "$p"
else
  realpath -m "$(dirname "$p")" | tr -d '\n'
  printf '/%s\n' "$(basename "$p")"
fi
)sh"));
}

void FakeToolFixture::writeRecordingTool(const QString& name) const
{
    // The script takes its name from $0, so one body serves all recording tools. "calls" grows
    // with each run, while "args" is emptied first and holds the last run only.
    writeTool(name, QStringLiteral(R"sh(
name="$(basename "$0")"
echo called >> "$FAKE_LOG/$name.calls"
: > "$FAKE_LOG/$name.args"
for a in "$@"; do printf '%s\n' "$a" >> "$FAKE_LOG/$name.args"; done
[ -f "$FAKE_LOG/$name.out" ] && cat "$FAKE_LOG/$name.out"
exit "$(cat "$FAKE_LOG/$name.exit" 2>/dev/null || echo 0)"
)sh"));
}

void FakeToolFixture::setToolOutput(const QString& name, const QByteArray& output) const
{
    QFile file(logFolder() + QLatin1Char('/') + name + QStringLiteral(".out"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(output);
}

void FakeToolFixture::setToolExitCode(const QString& name, int code) const
{
    QFile file(logFolder() + QLatin1Char('/') + name + QStringLiteral(".exit"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::number(code));
}

QStringList FakeToolFixture::recordedArguments(const QString& name) const
{
    QFile file(logFolder() + QLatin1Char('/') + name + QStringLiteral(".args"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the final line break goes. A call without arguments therefore gives a list with one
    // empty string, whereas a tool that never ran gives an empty list.
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

int FakeToolFixture::callCount(const QString& name) const
{
    QFile file(logFolder() + QLatin1Char('/') + name + QStringLiteral(".calls"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A run appends one line, so the number of line breaks is the number of runs.
    return file.readAll().count('\n');
}

void FakeToolFixture::makeFolder(const QString& relativePath) const
{
    QDir().mkpath(path(relativePath));
}

void FakeToolFixture::makeFile(const QString& relativePath) const
{
    QDir().mkpath(QFileInfo(path(relativePath)).absolutePath());
    QFile file(path(relativePath));
    if (file.open(QIODevice::WriteOnly))
        file.write("x");
}

void FakeToolFixture::makeLink(const QString& linkRelativePath, const QString& targetRelativePath) const
{
    QDir().mkpath(QFileInfo(path(linkRelativePath)).absolutePath());
    // The link holds an absolute target, which need not exist yet.
    QFile::link(path(targetRelativePath), path(linkRelativePath));
}

} // namespace corvane::testing
