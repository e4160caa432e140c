#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace corvane::testing {

// A fixture tree for the workspace helpers: a home folder, a bin folder of
// fake system tools (shell scripts) that the children find on their own PATH,
// a log folder where the fakes write what they were called with, and a root
// for the fixed system paths (root() + "/usr/bin/swift" and so on).
class FakeToolFixture final {
public:
    FakeToolFixture();

    QString root() const { return m_dir.path(); }
    QString home() const { return root() + QStringLiteral("/home"); }
    QString binFolder() const { return root() + QStringLiteral("/bin"); }
    QString logFolder() const { return root() + QStringLiteral("/log"); }

    // The children's environment: own HOME and PATH (bin folder, then the
    // system folders for bash and coreutils), FAKE_LOG = the log folder.
    QProcessEnvironment environment() const;

    // Writes an executable script at a path (absolute, or a name in the bin folder).
    void writeTool(const QString& nameOrPath, const QString& body) const;
    // The fake "swift": prints the canonical form of its third argument the
    // way the Swift program does, and counts its calls.
    void writeSwift() const;
    // A fake that records its arguments (one per line) in the log folder
    // under its name, prints the log folder's "<name>.out" when present and
    // exits with the number in "<name>.exit" (0 without it).
    void writeRecordingTool(const QString& name) const;

    void setToolOutput(const QString& name, const QByteArray& output) const;
    void setToolExitCode(const QString& name, int code) const;
    // The arguments of the last call; empty when it was never called.
    QStringList recordedArguments(const QString& name) const;
    int callCount(const QString& name) const;

    void makeFolder(const QString& relativePath) const;
    void makeFile(const QString& relativePath) const;
    void makeLink(const QString& linkRelativePath, const QString& targetRelativePath) const;
    QString path(const QString& relativePath) const { return root() + QLatin1Char('/') + relativePath; }

private:
    QTemporaryDir m_dir;
};

} // namespace corvane::testing
