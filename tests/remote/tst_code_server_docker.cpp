/*
 * Checks how code-server arguments are turned into a docker run call, and what the caller gets
 * when the client is absent, the daemon is down or hangs, or a command outlives its limit. The
 * mapping tests exercise the argument translation by itself, without the service. The others
 * script tools in a FakeToolKit, hand its process context to the service and run the returned task
 * to its end with awaitTask. They then compare the result with the calls the kit recorded.
 */
#include "fake_tool_kit.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/shell_quote.h"
#include "remote/codeserver/code_server_docker_arguments.h"
#include "remote/codeserver/code_server_docker_service.h"
#include "remote/codeserver/code_server_docker_timeout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

using namespace corvane;
using namespace corvane::remote;
using corvane::testing::awaitTask;
using corvane::testing::FakeToolKit;

using Mounts = QList<QPair<QString, QString>>;

namespace {

// The kit's answer for the daemon is tied to this exact argument list, so it has to equal what the
// service passes when it probes.
const QStringList daemonProbe { QStringLiteral("info"), QStringLiteral("--format"),
    QStringLiteral("{{.ServerVersion}}") };

} // namespace

// Tests that need tools each build their own FakeToolKit, so scripted answers and recorded calls
// do not carry over from one test to the next.
class TestCodeServerDocker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row holds the host's arguments, the list the container must see, and the mounts as
    // pairs of host folder and container folder. mapping() fetches the columns by name, so both
    // places must use the same names.
    void mapping_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("mapped");
        QTest::addColumn<Mounts>("mounts");
        // An extensions folder is mounted itself, a package through its parent folder:
        // /tmp/corvane-vsix-1 becomes /vsix and the file keeps its name, giving
        // /vsix/corvane.vsix.
        QTest::newRow("extensions and package")
            << QStringList { "--extensions-dir", "/h/ext", "--install-extension", "/tmp/corvane-vsix-1/corvane.vsix" }
            << QStringList { "--extensions-dir", "/extensions", "--install-extension", "/vsix/corvane.vsix" }
            << Mounts { { "/h/ext", "/extensions" }, { "/tmp/corvane-vsix-1", "/vsix" } };
        // One mount per host folder, and every argument naming it names it
        // the same way.
        QTest::newRow("one folder twice")
            << QStringList { "--extensions-dir", "/h/x", "--user-data-dir", "/h/x" }
            << QStringList { "--extensions-dir", "/extensions", "--user-data-dir", "/extensions" }
            << Mounts { { "/h/x", "/extensions" } };
        // The package's folder /h/x is already mounted as /extensions, so no /vsix mount is added
        // and the file is named inside the existing one.
        QTest::newRow("package beside the extensions")
            << QStringList { "--extensions-dir", "/h/x", "--install-extension", "/h/x/c.vsix" }
            << QStringList { "--extensions-dir", "/extensions", "--install-extension", "/extensions/c.vsix" }
            << Mounts { { "/h/x", "/extensions" } };
        // The last option has no value to translate, so it passes through and yields no mount.
        QTest::newRow("option without value") << QStringList { "--list-extensions", "--user-data-dir" }
                                              << QStringList { "--list-extensions", "--user-data-dir" } << Mounts {};
        QTest::newRow("slash path passes")
            << QStringList { "/home/u/project" } << QStringList { "/home/u/project" } << Mounts {};
        // The row's name makes the folder's absence part of the case, so C:\work\p must not exist
        // where the test runs.
        QTest::newRow("drive path that does not exist")
            << QStringList { "C:\\work\\p" } << QStringList { "C:\\work\\p" } << Mounts {};
        // A bare file name has no folder part, so the current folder "." becomes the host side of
        // the mount.
        QTest::newRow("package without folder")
            << QStringList { "--install-extension", "corvane.vsix" }
            << QStringList { "--install-extension", "/vsix/corvane.vsix" } << Mounts { { ".", "/vsix" } };
        // Backslashes separate folders too: the path splits into C:\dl and c.vsix. The mount keeps
        // them; they turn into slashes only in the docker command line.
        QTest::newRow("backslashes in the package")
            << QStringList { "--install-extension", "C:\\dl\\c.vsix" }
            << QStringList { "--install-extension", "/vsix/c.vsix" } << Mounts { { "C:\\dl", "/vsix" } };
    }
    // Lists compare equal only in the same order, so a row with two mounts also fixes which one
    // comes first.
    void mapping()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, mapped);
        QFETCH(Mounts, mounts);
        const CodeServerDockerArguments result(arguments);
        QCOMPARE(result.arguments(), mapped);
        QCOMPARE(result.mounts(), mounts);
    }

    // Docker reads its own options up to the image name and gives the rest to the container, so -v
    // must stand before the image and the mapped arguments after it.
    void dockerCommandLine()
    {
        const CodeServerDockerArguments mapped(QStringList { "--install-extension", "C:\\dl\\c.vsix", "--force" });
        QCOMPARE(mapped.dockerRunArguments(CodeServerDockerService::image),
            (QStringList { "run", "--rm", "-v", "C:/dl:/vsix", "codercom/code-server:latest", "--install-extension",
                "/vsix/c.vsix", "--force" }));
    }

    // The which tool exits with 1, so the search for Docker finds nothing. The caller gets a
    // normal result with 127, the shell's code for a command not found, not an exception.
    void withoutDockerNothingRuns()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("which")).answers(1);
        const CodeServerDockerService service(kit.processContext());
        const workspace::ProcessResult result
            = awaitTask(service.runEphemeral({ QStringLiteral("--list-extensions") }, std::chrono::seconds(5)));
        QCOMPARE(result.exitCode, 127);
        QCOMPARE(result.standardError, QStringLiteral("Docker CLI nicht gefunden"));
        for (const auto& call : kit.allInvocations())
            QCOMPARE(call.tool, QStringLiteral("which"));
    }

    // The client exists but the probe exits with 1. Its own error text is replaced by a message
    // for the user.
    void daemonDown()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("/usr/local/bin/docker")).answersTo(daemonProbe, 1, {}, "Cannot connect\n");
        const CodeServerDockerService service(kit.processContext());
        const workspace::ProcessResult result
            = awaitTask(service.runEphemeral({ QStringLiteral("--list-extensions") }, std::chrono::seconds(5)));
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.standardError, QStringLiteral("Docker Desktop läuft nicht. Bitte Docker Desktop starten."));
        // The single call is the probe; a second one would be the docker run that must not follow.
        QCOMPARE(kit.invocations(QStringLiteral("/usr/local/bin/docker")).size(), 1);
    }

    void runsInAContainer()
    {
        FakeToolKit kit;
        // Only a copy below the home folder is offered, so the search has to cover that place
        // besides /usr/local/bin.
        const QString docker = kit.home() + QStringLiteral("/.docker/bin/docker");
        kit.addTool(docker).answersTo(daemonProbe, 0, "27.0.1\n");
        // The probe has its own answer, which leaves this one for docker run. The unusual code 3
        // and the different texts show that the container's exit code and both streams are passed
        // on unchanged.
        kit.tool(docker).answers(3, "out\n", "err\n");
        const CodeServerDockerService service(kit.processContext());
        const QString extensions = kit.makeFolder(kit.home() + QStringLiteral("/ext"));
        const workspace::ProcessResult result = awaitTask(service.runEphemeral(
            { QStringLiteral("--extensions-dir"), extensions, QStringLiteral("--list-extensions") },
            std::chrono::seconds(5)));
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.standardOutput, QStringLiteral("out\n"));
        QCOMPARE(result.standardError, QStringLiteral("err\n"));
        QCOMPARE(kit.invocations(docker).last().arguments,
            (QStringList { "run", "--rm", "-v", extensions + ":/extensions", "codercom/code-server:latest",
                "--extensions-dir", "/extensions", "--list-extensions" }));
    }

    // A command past its limit and a hanging daemon probe are ended.
    void limits()
    {
        FakeToolKit kit;
        const QString docker = QStringLiteral("/usr/local/bin/docker");
        // The script ignores SIGTERM and loops for ever, except that info exits with 0 once the
        // file daemon-up exists. Creating that file later turns the hanging daemon into a running
        // one, while other commands go on hanging.
        kit.addTool(docker).runs(QStringLiteral("trap '' TERM\n[[ \"$1\" == info ]] && [[ -f %1 ]] && exit 0\n"
                                                "while :; do /bin/sleep 0.1; done")
                                     .arg(core::shellQuote(kit.temporaryFolder() + QStringLiteral("/daemon-up"))));
        // The daemon probe's limit is the subject only while the daemon
        // hangs; once it is up, the probe is waited for (the default limit).
        CodeServerDockerLimits shortLimits;
        shortLimits.daemonProbe = std::chrono::milliseconds(400);
        const CodeServerDockerService hangingDaemon(kit.processContext(), shortLimits);

        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!awaitTask(hangingDaemon.isDockerDaemonReachable()));
        // The bound lies between the two limits: far above 400 ms, yet below 8000 ms, so a service
        // that ignored the short limit would fail here.
        QVERIFY(elapsed.elapsed() < 7000); // the default probe limit is 8 s
        // Returning in time is not enough: the script never ends by itself, so the process must be
        // gone too.
        QVERIFY(!FakeToolKit::processIsAlive(kit.invocations(docker).last().processId));

        kit.makeFile(kit.temporaryFolder() + QStringLiteral("/daemon-up"));
        const CodeServerDockerService service(kit.processContext());
        try {
            // The probe now succeeds, so the process that meets the one-second limit is docker run
            // itself.
            awaitTask(service.runEphemeral({ QStringLiteral("--list-extensions") }, std::chrono::seconds(1)));
            QFAIL("no time-out");
        } catch (const CodeServerDockerTimeout& timeout) {
            QCOMPARE(timeout.message(),
                QStringLiteral("Code-Server-Docker-Kommando hat das Zeitlimit von 1s überschritten."));
            QCOMPARE(timeout.timeout(), std::chrono::milliseconds(1000));
        }
        // It ignored SIGTERM: the kill after the grace ended it.
        QVERIFY(!FakeToolKit::processIsAlive(kit.invocations(docker).last().processId));
    }
};

// The class is declared in a source file, so the moc output has to be included below for its
// meta-object to be defined.
CORVANE_TEST_MAIN(TestCodeServerDocker)
#include "tst_code_server_docker.moc"
