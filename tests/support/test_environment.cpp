/*
 * Moves the process's home, XDG and temporary folders below one temporary root, and builds rows
 * for tests that depend on USER. The folders take effect through environment variables, so the
 * object has to exist before anything reads them; CORVANE_TEST_MAIN creates it ahead of the
 * application.
 */
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace corvane::testing {

TestEnvironment::TestEnvironment()
{
    const QString base = m_root.path();
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        { "HOME", "/home" },
        { "XDG_CONFIG_HOME", "/home/.config" },
        { "XDG_DATA_HOME", "/home/.local/share" },
        { "XDG_CACHE_HOME", "/home/.cache" },
        { "XDG_RUNTIME_DIR", "/run" },
        { "TMPDIR", "/tmp" },
    };
    for (const auto& entry : folders) {
        const QString path = base + QString::fromLatin1(entry.folder);
        QDir().mkpath(path);
        qputenv(entry.variable, QFile::encodeName(path));
    }
    // mkpath leaves the mode to the umask, while a runtime folder must be open to its owner alone;
    // Qt warns about a wider one.
    QFile::setPermissions(base + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString processAccountName()
{
    QProcess id;
    id.start(QStringLiteral("id"), { QStringLiteral("-un") });
    if (!id.waitForFinished(30000) || id.exitStatus() != QProcess::NormalExit || id.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
}

void addEnvironmentUserRows()
{
    QTest::addColumn<std::optional<QString>>("user");
    const QString account = processAccountName();
    QTest::newRow("USER not set") << std::optional<QString>();
    QTest::newRow("USER blank") << std::optional<QString>(QStringLiteral("  "));
    QTest::newRow("sudo's #0") << std::optional<QString>(QStringLiteral("#0"));
    // Root itself needs a different name for this row to hold another account.
    QTest::newRow("another account") << std::optional<QString>(
        account == QLatin1String("root") ? QStringLiteral("nobody") : QStringLiteral("root"));
    QTest::newRow("shell characters") << std::optional<QString>(QStringLiteral("x'; touch \"$HOME/owned\" $(id) `id`"));
}

} // namespace corvane::testing
