/*
 * Runs EditorTrustSettingsService against a throwaway home directory and compares the
 * settings.json files it leaves with exact bytes. A test that needs a starting file writes it
 * first, then calls configure(), which waits for ensureConfigured(), and reads the result
 * afterwards. The init() and cleanup() slots run around each test and each data row, so no files
 * or captured errors carry over. The launch argument table touches no files and calls a static
 * function.
 */
#include "core/qb_logger.h"
#include "support/await_task.h"
#include "support/test_environment.h"
#include "workspace/extension/editor_trust_settings_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using corvane::core::QbLogger;
using corvane::testing::awaitTask;
using corvane::workspace::EditorTrustSettingsService;
using corvane::workspace::ProcessContext;

namespace {

// Compared byte for byte, so key order, two-space indentation and the final newline are all part
// of the expectation.
const QByteArray threeKeys = "{\n"
                             "  \"security.workspace.trust.enabled\": false,\n"
                             "  \"security.workspace.trust.startupPrompt\": \"never\",\n"
                             "  \"security.workspace.trust.emptyWindow\": true\n"
                             "}\n";

} // namespace

class TestEditorTrustSettings : public QObject {
    Q_OBJECT
private:
    // Owned by hand: init() creates it and cleanup() deletes it, which QtTest also calls after a
    // failed test.
    QTemporaryDir* m_home = nullptr;
    QStringList m_errors;

    // Passing nullopt leaves HOME out of the environment altogether, which is a different case
    // from a blank HOME. The lambda copies the value, so it doesn't depend on the caller's
    // argument staying alive.
    ProcessContext contextWithHome(const std::optional<QString>& home) const
    {
        return ProcessContext(corvane::core::SystemPaths::system(), [home] {
            QProcessEnvironment environment;
            if (home)
                environment.insert(QStringLiteral("HOME"), *home);
            return environment;
        });
    }
    QString settingsPath(const QString& folder) const
    {
        return m_home->path() + QStringLiteral("/Library/Application Support/") + folder
            + QStringLiteral("/User/settings.json");
    }
    void write(const QString& path, const QByteArray& content)
    {
        // A fresh home has none of these folders, and QFile does not create parent directories
        // when opening a file.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The marker keeps a missing file apart from an empty one in a failed comparison.
    QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void configure(bool onWorkspaceMachine = true)
    {
        const EditorTrustSettingsService service(onWorkspaceMachine, contextWithHome(m_home->path()));
        awaitTask(service.ensureConfigured());
    }

private Q_SLOTS:
    void init()
    {
        m_home = new QTemporaryDir;
        m_errors.clear();
        QbLogger::setSinkForTesting([this](const QbLogger::Record& record) {
            if (record.level == QbLogger::Level::error)
                m_errors.append(record.message);
        });
    }
    void cleanup()
    {
        // The sink writes to m_errors through this, so it is taken out before the test's state
        // goes away.
        QbLogger::setSinkForTesting({});
        delete m_home;
    }

    void newFilesHoldTheThreeKeys()
    {
        configure();
        for (const QString& folder :
            { QStringLiteral("Code"), QStringLiteral("Cursor"), QStringLiteral("Antigravity") })
            QCOMPARE(read(settingsPath(folder)), threeKeys);
        QVERIFY(m_errors.isEmpty());
    }

    void fileThatAlreadyHoldsTheKeysIsNotWritten()
    {
        const QString path = settingsPath(QStringLiteral("Code"));
        write(path, threeKeys);
        // A time one day back makes a rewrite visible even when the bytes written are the same.
        const QDateTime old = QDateTime::currentDateTime().addDays(-1);
        {
            // ReadWrite keeps the content, where WriteOnly alone would truncate it. The inner
            // block closes the file before the service runs.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        configure();
        QCOMPARE(QFileInfo(path).lastModified(), old);
        QCOMPARE(read(path), threeKeys);
    }

    // The value true becomes false in second place, and the text "true" is replaced by the
    // boolean. The absent startupPrompt goes to the end. Keys are not sorted: "b" still precedes
    // "a" in the nested object, though the layout is rewritten with indentation.
    void changedValueKeepsItsPlaceAndMissingKeysFollow()
    {
        const QString path = settingsPath(QStringLiteral("Cursor"));
        write(path,
            "{\"editor.fontSize\": 13, \"security.workspace.trust.enabled\": true,\n"
            "\"files.exclude\": {\"b\": true, \"a\": false}, \"security.workspace.trust.emptyWindow\": \"true\"}");
        configure();
        QCOMPARE(read(path),
            QByteArray("{\n"
                       "  \"editor.fontSize\": 13,\n"
                       "  \"security.workspace.trust.enabled\": false,\n"
                       "  \"files.exclude\": {\n"
                       "    \"b\": true,\n"
                       "    \"a\": false\n"
                       "  },\n"
                       "  \"security.workspace.trust.emptyWindow\": true,\n"
                       "  \"security.workspace.trust.startupPrompt\": \"never\"\n"
                       "}\n"));
    }

    // The list is valid JSON but no object; the comment and the trailing comma are not allowed in
    // strict JSON.
    void fileThatIsNoJsonObjectIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("list") << QByteArray("[1, 2]\n");
        QTest::newRow("comment") << QByteArray("{\n  // mine\n  \"a\": 1\n}\n");
        QTest::newRow("trailing comma") << QByteArray("{\"a\": 1,}");
    }
    void fileThatIsNoJsonObjectIsLeftAlone()
    {
        QFETCH(QByteArray, content);
        const QString path = settingsPath(QStringLiteral("Code"));
        write(path, content);
        configure();
        QCOMPARE(read(path), content);
        // The whole list is compared, so exactly one error may be logged, with the editor's name
        // in lower case.
        QCOMPARE(m_errors, QStringList { QStringLiteral("[EditorTrustSettings] failed for code") });
        // The next editors are still handled.
        QCOMPARE(read(settingsPath(QStringLiteral("Antigravity"))), threeKeys);
    }

    // Whitespace alone is not valid JSON either, yet it is filled in instead of being reported as
    // a failure.
    void blankFileCountsAsEmptyObject()
    {
        const QString path = settingsPath(QStringLiteral("Antigravity"));
        write(path, " \n\t");
        configure();
        QCOMPARE(read(path), threeKeys);
    }

    void withoutHomeNothingHappens()
    {
        const EditorTrustSettingsService service(true, contextWithHome(std::nullopt));
        awaitTask(service.ensureConfigured());
        const EditorTrustSettingsService blankHome(true, contextWithHome(QStringLiteral("  ")));
        awaitTask(blankHome.ensureConfigured());
        QVERIFY(m_errors.isEmpty());
    }

    void userComputerKeepsItsSettings()
    {
        // Outside a workspace machine the launch arguments alone skip the
        // question; the user's settings are not touched.
        const QString path = settingsPath(QStringLiteral("Code"));
        write(path, "{\"security.workspace.trust.enabled\": true}");
        configure(false);
        // The one-line form must survive as well, so even a pure reformatting would fail here.
        QCOMPARE(read(path), QByteArray("{\"security.workspace.trust.enabled\": true}"));
        QVERIFY(!QFileInfo::exists(settingsPath(QStringLiteral("Cursor"))));
    }

    void launchArguments_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("arguments");
        // List comparison is ordered, so the arguments must come in this sequence.
        QTest::newRow("cursor") << "cursor" << QStringList { "--disable-workspace-trust", "--new-window", "--classic" };
        QTest::newRow("code") << "code" << QStringList { "--disable-workspace-trust" };
        QTest::newRow("antigravity") << "antigravity" << QStringList { "--disable-workspace-trust" };
        // An editor without trust arguments gets an empty list.
        QTest::newRow("idea") << "idea" << QStringList {};
    }
    void launchArguments()
    {
        QFETCH(QString, editor);
        QFETCH(QStringList, arguments);
        QCOMPARE(EditorTrustSettingsService::launchArgumentsFor(editor), arguments);
    }
};

CORVANE_TEST_MAIN(TestEditorTrustSettings)
#include "tst_editor_trust_settings.moc"
