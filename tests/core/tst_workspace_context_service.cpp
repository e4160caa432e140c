/*
 * Checks how a launch argument and a JSON file in a folder under HOME decide whether the app runs
 * in a workspace, and which id, address and token paths come out. A test writes the file, builds a
 * new service and compares what load() or apiBackendUrl() returns; the service keeps its first
 * result, so the file has to be there before that call. cleanup() removes the folder after each
 * test and data row, so one row's file can't reach the next. HOME therefore has to name a folder
 * that belongs to the tests.
 */
#include "core/workspace_context_service.h"
#include "support/test_environment.h"

#include <QDir>
#include <QtTest>

using namespace corvane::core;

class TestWorkspaceContextService : public QObject {
    Q_OBJECT
private:
    QString folder() const
    {
        return qEnvironmentVariable("HOME") + QStringLiteral("/Library/Application Support/corvane/");
    }
    // The QFile closes as it leaves scope, so the content is on disk before a service reads it. A
    // failed QVERIFY returns from this helper only.
    void writeContextFile(const QByteArray& content)
    {
        QDir().mkpath(folder());
        QFile file(folder() + QStringLiteral("workspace-context.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private Q_SLOTS:
    void cleanup() { QDir(folder()).removeRecursively(); }

    void context_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("backendUrl");
        QTest::newRow("no file, no argument") << QByteArray() << false << false << ""
                                              << "";
        QTest::newRow("argument without file") << QByteArray() << true << true << ""
                                               << "";
        QTest::newRow("null") << QByteArray("null") << false << false << ""
                              << "";
        QTest::newRow("array") << QByteArray("[1,2]") << false << false << ""
                               << "";
        QTest::newRow("not JSON") << QByteArray("{oops") << false << false << ""
                                  << "";
        // The argument alone makes a workspace; the array adds neither an id nor an address.
        QTest::newRow("array with the argument") << QByteArray("[]") << true << true << ""
                                                 << "";
        QTest::newRow("valid object, extra members")
            << QByteArray("{\"workspaceCorvaneId\":\"ws-1\",\"backendUrl\":\"https://api.ws.test\",\"extra\":true}")
            << false << true << "ws-1"
            << "https://api.ws.test";
        // 42 is not a string, so the id counts as missing, while the address beside it still makes
        // this a workspace.
        QTest::newRow("member of another kind is absent")
            << QByteArray("{\"workspaceCorvaneId\":42,\"backendUrl\":\"https://api.ws.test\"}") << false << true << ""
            << "https://api.ws.test";
    }
    void context()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, flag);
        QFETCH(bool, workspace);
        QFETCH(QString, id);
        QFETCH(QString, backendUrl);
        if (!file.isEmpty())
            writeContextFile(file);

        WorkspaceContextService service;
        // With flag false the argument is --workspace-mode=1, which must not count as
        // --workspace-mode.
        service.parseLaunchArguments(flag
                ? QStringList { QStringLiteral("app"), QStringLiteral("--workspace-mode") }
                : QStringList { QStringLiteral("app"), QStringLiteral("--workspace-mode=1") });
        const WorkspaceContext context = service.load();
        QCOMPARE(context.isWorkspace(), workspace);
        QCOMPARE(context.workspaceCorvaneId.value_or(QString()), id);
        QCOMPARE(context.backendUrl.value_or(QString()), backendUrl);
        if (workspace) {
            QCOMPARE(context.bootstrapTokenPath, std::optional(folder() + QStringLiteral("workspace-bootstrap.token")));
            QCOMPARE(context.agentTokenPath, std::optional(folder() + QStringLiteral("workspace-agent.token")));
        } else {
            QCOMPARE(context, WorkspaceContext::localContext());
        }
    }

    void loadedOnce()
    {
        WorkspaceContextService service;
        QVERIFY(!service.load().isWorkspace());
        // A file written after the first load takes effect at the next start.
        writeContextFile("{\"workspaceCorvaneId\":\"ws-1\"}");
        QVERIFY(!service.load().isWorkspace());
    }

    void apiBackendUrlIsResolvedOnce()
    {
        writeContextFile("{\"backendUrl\":\"http://localhost:9000\"}");
        WorkspaceContextService service;
        QCOMPARE(
            service.apiBackendUrl(QStringLiteral("https://api.example.test")), QStringLiteral("http://127.0.0.1:9000"));
        QCOMPARE(service.apiBackendUrl(QStringLiteral("https://other.test")), QStringLiteral("http://127.0.0.1:9000"));
    }

    void homeUnset()
    {
        // cleanup() builds its folder from HOME too, so the old value has to be back before this
        // test ends.
        const QByteArray home = qgetenv("HOME");
        qunsetenv("HOME");
        QCOMPARE(WorkspaceContextService::corvaneConfigPath(QStringLiteral("workspace-agent.token")),
            QStringLiteral("/Library/Application Support/corvane/workspace-agent.token"));
        qputenv("HOME", home);
    }
};

CORVANE_TEST_MAIN(TestWorkspaceContextService)
#include "tst_workspace_context_service.moc"
