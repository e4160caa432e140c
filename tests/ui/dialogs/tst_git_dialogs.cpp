// The Git set-up and Git-token dialogs on the real workspace service: the
// real session on the fake backend, Debian's git on a fixture HOME and a
// fake Git server API on 127.0.0.1. The children see no session bus, so the
// app's credential helper keeps the token in the user-only file of the
// fixture HOME, which the service reads as well.

#include "dialog_answer.h"
#include "git_test_world.h"
#include "main_window_fixture.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/secure_store/file_credential_store.h"
#include "l10n/app_localizations.h"
#include "platform/plugins/memory_preference_store.h"
#include "ui/dialogs/git_setup_dialog.h"
#include "ui/dialogs/git_token_status_panel.h"
#include "ui/dialogs/gitlab_token_dialog.h"
#include "ui/kit/route_stack.h"
#include "ui/tools/token_validity.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/session_workspace_backend.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

using namespace corvane;
using corvane::testing::awaitTask;
using corvane::testing::GitTestWorld;
using corvane::testing::MainWindowFixture;

namespace {

// The tests compare the stored token with this text after a check, so it has to equal the token
// the fake backend hands out.
const QString backendToken = QStringLiteral("glpat-fake-token");

net::HttpResponse jsonAnswer(int status, const QJsonObject& body)
{
    return net::HttpResponse::json(status, QJsonDocument(body));
}

// An absent line, a hidden line and a line without a label all give an empty string, so a
// comparison with the expected text fails cleanly instead of following a null pointer.
QString checkingText(QWidget* dialog)
{
    QWidget* line = dialog->findChild<QWidget*>(QStringLiteral("local-git-token-checking"));
    if (!line || line->isHidden())
        return {};
    const QLabel* label = line->findChild<QLabel*>();
    return label ? label->text() : QString();
}

} // namespace

// A check runs from a dialog button through the workspace service to the backend, which supplies a
// token, and to the Git server, which judges it. The tests watch the ends of that path: the number
// of backend requests, the status panel, and the token that can be read back locally.
class TestGitDialogs : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MainWindowFixture> f;
    std::unique_ptr<GitTestWorld> m_world;
    // A plain member, unlike its neighbours: it is not rebuilt for each test, and it outlives
    // every workspace service that init() gives its address to.
    platform::MemoryPreferenceStore m_preferences;
    std::unique_ptr<workspace::DeveloperWorkspaceService> m_workspace;

    QWidget* context() const { return f->navigator()->currentPage(); }
    const l10n::AppLocalizations& texts() const { return l10n::AppLocalizations::of(context()); }
    workspace::DeveloperWorkspaceService& workspace() { return *m_workspace; }

    // Counts since the fixture was made, so a test that has already caused requests must compare
    // with an earlier count and not with zero.
    int backendTokenRequests() const
    {
        return static_cast<int>(
            f->backend().peer().requests("POST", QStringLiteral("/my/gitlab-tokens/ensure-native-app")).size());
    }
    // The Git server accepts that token until the date.
    void gitServerAccepts(const QString& token, const QDate& expiry)
    {
        // The handler holds copies of the token and the date, because requests arrive long after
        // this method has returned.
        m_world->server.route("GET", QStringLiteral("/api/v4/personal_access_tokens/self"),
            [token, expiry](net::HttpRequest request) -> QCoro::Task<net::HttpResponse> {
                // Any other token, or none, gets a 401, so a healthy panel also shows that the
                // right token was sent.
                if (request.header("PRIVATE-TOKEN") != token.toUtf8())
                    co_return jsonAnswer(401, { { "message", "401 Unauthorized" } });
                co_return jsonAnswer(
                    200, { { "name", "native-app-test-host" }, { "expires_at", expiry.toString(Qt::ISODate) } });
            });
    }
    void screenshots(const QString& name)
    {
        f->saveScreenshot(name + QStringLiteral("-light"));
        f->setDark(true);
        f->saveScreenshot(name + QStringLiteral("-dark"));
        f->setDark(false);
    }

private Q_SLOTS:
    // The fixture and the world come first, since the service is built from the session of the one
    // and the process context of the other.
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        m_world = std::make_unique<GitTestWorld>();
        // Done before the process context is handed to the service, so the service starts no child
        // with the address still set.
        m_world->kit.removeEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // The web origin is a fixed value, while the API base is the fake server's own address.
        // Token checks therefore reach the route set by gitServerAccepts().
        f->backend().peer().reply("GET", QStringLiteral("/auth/gitlab/config"),
            jsonAnswer(200,
                { { "webOrigin", GitTestWorld::webOrigin },
                    { "apiBaseUrl", m_world->server.url(QStringLiteral("/api/v4")).toString() } }));
        workspace::DeveloperWorkspaceService::Setup setup;
        setup.preferences = &m_preferences;
        setup.processContext = m_world->kit.processContext();
        setup.backend = std::make_unique<workspace::SessionWorkspaceBackend>(f->session());
        // This path has to be the file that the credential helper writes, or a token stored
        // through git would not be found by the service.
        setup.credentials = std::make_shared<core::FileCredentialStore>(
            m_world->kit.home() + QStringLiteral("/.config/corvane/credentials.json"));
        setup.gitCredentialHelperPath = GitTestWorld::helperProgram();
        // Setup owns the backend through a unique_ptr, so it can only be moved.
        m_workspace = std::make_unique<workspace::DeveloperWorkspaceService>(std::move(setup));
        awaitTask(m_workspace->initialize());
    }
    // Some tests end with their dialog still open on the workspace service. The window therefore
    // goes before the service, and the service before the world whose server and HOME it uses.
    void cleanup()
    {
        f.reset();
        m_workspace.reset();
        m_world.reset();
    }

    void theSetUpDialogOpensWithoutTheBackend()
    {
        f->signIn();
        const auto closed = testing::startOpener(ui::showGitSetupDialog(context(), f->session(), workspace()));
        auto* dialog = f->openDialog<ui::GitSetupDialog>();
        QVERIFY(dialog);
        // The panel does not exist until the first status load has ended, so its presence marks
        // the end of that load.
        QTRY_VERIFY(dialog->statusPanel());
        // Not configured, no token here: the service's missing-token text,
        // the warning dot, no validity line.
        const QLabel* body = dialog->findChild<QLabel*>(QStringLiteral("local-git-setup-body"));
        QCOMPARE(body->text(), texts().local_git_not_configured_body(workspace().workspaceRoot()));
        // The name comes first and the e-mail second, as aCheckStoresTheBackendsToken() shows with
        // real values. The size is checked before either is read.
        QList<QLabel*> values = dialog->findChildren<QLabel*>(QStringLiteral("local-git-info-value"));
        QCOMPARE(values.size(), 2);
        QCOMPARE(values.at(0)->text(), texts().local_value_not_set());
        QCOMPARE(
            dialog->statusPanel()->text(), QStringLiteral("Auf diesem Rechner ist noch kein Git Token hinterlegt."));
        QVERIFY(!dialog->statusPanel()->isHealthy());
        QVERIFY(dialog->statusPanel()->validity().isEmpty());
        // Opening the dialog only reads what is stored locally; a token is requested from the
        // backend only on a check.
        QCOMPARE(backendTokenRequests(), 0);
        screenshots(QStringLiteral("git-setup-no-token"));
        dialog->closeButton()->click();
        // This opener has no result, so startOpener() returned a shared bool and not a
        // DialogAnswer.
        QTRY_VERIFY(*closed);
    }

    void aCheckStoresTheBackendsToken()
    {
        f->signIn();
        // Set before the identity is configured, because that step already fetches a token.
        gitServerAccepts(backendToken, QDate::currentDate().addDays(40));
        // Waits for the outcome so that the name and e-mail are in place before the dialog loads
        // them.
        awaitTask(workspace()
                      .configureGitIdentitySession(QStringLiteral("dev@example.test"),
                          QStringLiteral("dev@example.test"), QStringLiteral("Dev Example"))
                      .outcome());
        // The result is dropped because the test never closes the dialog; cleanup() takes it down.
        testing::startOpener(ui::showGitSetupDialog(context(), f->session(), workspace()));
        auto* dialog = f->openDialog<ui::GitSetupDialog>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->checkButton());
        QList<QLabel*> values = dialog->findChildren<QLabel*>(QStringLiteral("local-git-info-value"));
        QCOMPARE(values.at(0)->text(), QStringLiteral("Dev Example"));
        QCOMPARE(values.at(1)->text(), QStringLiteral("dev@example.test"));

        // (The Git set-up above got the token too.)
        const int asked = backendTokenRequests();
        dialog->checkButton()->click();
        // The checking line at once, in place of the panel.
        QCOMPARE(checkingText(dialog), texts().local_git_token_checking());
        // Checked without polling: click() runs its handlers before it returns and no events are
        // processed in between, so the answer cannot have arrived yet. Polling could miss this
        // short state.
        QVERIFY(!dialog->statusPanel());
        QTRY_VERIFY(dialog->statusPanel());
        // Compared with the count taken just before the click: if the set-up had made one request,
        // the total must now be 2.
        QCOMPARE(backendTokenRequests(), asked + 1);
        QVERIFY(dialog->statusPanel()->isHealthy());
        // With an empty argument the message shrinks to its fixed lead, which serves as a prefix
        // only while the argument stands at the end of the text. The next comparison checks the
        // whole line.
        QVERIFY(dialog->statusPanel()->validity().startsWith(texts().local_token_valid_for(QString())));
        QCOMPARE(dialog->statusPanel()->validity(),
            texts().local_token_valid_for(ui::gitValidityLabel(texts(), *dialog->tokenStatus())));
        // Read back through the service, so this shows that the token was stored and not merely
        // displayed.
        QCOMPARE(awaitTask(workspace().loadLocalGitAccessToken()), std::optional(backendToken));
        screenshots(QStringLiteral("git-setup-configured"));
    }

    void aRefusedCheckShowsItCouldNotLoad()
    {
        f->signIn();
        // The refusal concerns only the check. The first load does not ask the backend and still
        // succeeds, which is why the check button appears below.
        f->backend().setNativeAppGitTokenAnswer(403, { { "message", "Kein Zugriff auf GitLab." } });
        testing::startOpener(ui::showGitSetupDialog(context(), f->session(), workspace()));
        auto* dialog = f->openDialog<ui::GitSetupDialog>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->checkButton());
        dialog->checkButton()->click();
        // Waits for the state and not for a panel, since a panel appears after a successful load
        // as well.
        QTRY_COMPARE(dialog->tokenLoad(), ui::GitSetupDialog::TokenLoad::failed);
        QCOMPARE(dialog->statusPanel()->text(), texts().local_status_load_failed());
        QVERIFY(!dialog->statusPanel()->isHealthy());
        // The button has to stay, so that the user can try again after a failure.
        QVERIFY(dialog->checkButton()->isVisible());
        // A refused check must leave no token behind.
        QCOMPARE(awaitTask(workspace().loadLocalGitAccessToken()), std::optional<QString>());
    }

    void theTokenDialogChecksAgainAndClosesWithTrue()
    {
        f->signIn();
        gitServerAccepts(backendToken, QDate::currentDate().addDays(400));
        const auto closed = testing::startOpener(ui::showGitlabTokenDialog(context(), f->session(), workspace()));
        auto* dialog = f->openDialog<ui::GitlabTokenDialog>();
        QVERIFY(dialog);
        // While the first status loads: the checking line and nothing else.
        QCOMPARE(checkingText(dialog), texts().local_token_checking());
        // The close button is missing until the first status is there, so a test has to wait for
        // the panel before it can click it.
        QVERIFY(!dialog->closeButton());
        QTRY_VERIFY(dialog->statusPanel());
        QCOMPARE(
            dialog->statusPanel()->text(), QStringLiteral("Auf diesem Rechner ist noch kein GitLab Token hinterlegt."));
        QVERIFY(!dialog->statusPanel()->isHealthy());
        // The validity line stands for every loaded status.
        QCOMPARE(dialog->statusPanel()->validity(), texts().local_token_valid_for(texts().local_token_not_stored()));
        QCOMPARE(backendTokenRequests(), 0);
        screenshots(QStringLiteral("gitlab-token-missing"));

        dialog->checkAgainButton()->click();
        QCOMPARE(checkingText(dialog), texts().local_token_checking());
        QTRY_VERIFY(dialog->statusPanel());
        // On failure this prints the panel's text, which gives the reason the token was not
        // accepted.
        QVERIFY2(dialog->statusPanel()->isHealthy(), qPrintable(dialog->statusPanel()->text()));
        QCOMPARE(dialog->statusPanel()->text(),
            QStringLiteral("Der GitLab Token ist gültig und kann für Git sowie den Projekt-Clone verwendet werden."));
        QCOMPARE(awaitTask(workspace().loadLocalGitAccessToken()), std::optional(backendToken));
        screenshots(QStringLiteral("gitlab-token-valid"));
        dialog->closeButton()->click();
        QTRY_VERIFY(closed->done);
        // The close button gives a true inside the inner optional; the last test shows that a
        // click outside leaves it empty.
        QCOMPARE(*closed->value, std::optional(true));
    }

    void withoutASessionTheCheckFailsAndAClickOutsideGivesNone()
    {
        // Built directly and shown through showDialog(), so the test already has the pointer and
        // needs no openDialog(). There is no signIn() before it.
        auto* dialog = new ui::GitlabTokenDialog(f->session(), workspace());
        const auto answer = testing::startOpener(ui::showDialog<bool>(dialog, f->navigator()));
        // The first load works without a session, as it only looks at the local token; it is the
        // check after it that fails.
        QTRY_VERIFY(dialog->checkAgainButton());
        dialog->checkAgainButton()->click();
        QTRY_COMPARE(dialog->statusLoad(), ui::GitlabTokenDialog::StatusLoad::failed);
        QCOMPARE(dialog->statusPanel()->text(), texts().local_status_load_failed());
        // A failed load has no validity line, unlike a loaded status, which has one even when no
        // token is stored.
        QVERIFY(dialog->statusPanel()->validity().isEmpty());
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(answer->done);
        QCOMPARE(*answer->value, std::optional<bool>());
    }
};

CORVANE_TEST_MAIN(TestGitDialogs)
#include "tst_git_dialogs.moc"
