// The token status load of the Git dialogs on a fake of the workspace's Git
// set-up operations: only the latest load's result is kept, and a load that
// ends after its dialog went touches nothing.

#include "fakes/http/answer_gate.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/async.h"
#include "core/secure_store/memory_credential_store.h"
#include "platform/plugins/memory_preference_store.h"
#include "session/auth_session_service.h"
#include "ui/dialogs/git_token_check.h"
#include "ui/dialogs/git_token_status_load.h"
#include "workspace/service/git_setup_operations.h"

#include <QHash>
#include <QPointer>

using namespace corvane;
using corvane::testing::AnswerGate;
using corvane::testing::awaitTask;
using ui::GitTokenLoadState;
using workspace::GitConnectionStatus;

namespace {

// The stored token is what the test last put in; the Git server's answer for
// a token waits for that token's gate while it is closed and names the token.
class FakeGitSetup final : public workspace::GitSetupOperations {
public:
    QString workspaceRoot() const override { return QStringLiteral("/work"); }
    QCoro::Task<workspace::GitIdentity> loadGitIdentity() override { co_return workspace::GitIdentity(); }
    QCoro::Task<std::optional<QString>> loadLocalGitAccessToken() override { co_return token; }
    QCoro::Task<GitConnectionStatus> inspectGitToken(QString given) override
    {
        if (const QPointer<AnswerGate> gate = gates.value(given); gate && !gate->isOpen())
            co_await gate->wait();
        GitConnectionStatus::Fields fields;
        fields.hasToken = true;
        fields.valid = true;
        fields.message = given;
        co_return GitConnectionStatus(fields);
    }
    QCoro::Task<workspace::GitlabCliConnectionStatus> inspectGitlabCliConnection(QString) override
    {
        co_return workspace::GitlabCliConnectionStatus();
    }
    QCoro::Task<workspace::NativeAppGitTokenResult> ensureNativeAppGitToken() override
    {
        co_return workspace::NativeAppGitTokenResult();
    }
    QCoro::Task<> storeGitAccessTokenLocally(QString, QString) override { co_return; }

    QString token;
    QHash<QString, QPointer<AnswerGate>> gates;
};

using Load = ui::GitTokenStatusLoad<GitConnectionStatus>;

} // namespace

class TestGitTokenStatusLoad : public QObject {
    Q_OBJECT
private:
    platform::MemoryPreferenceStore m_preferences;
    std::unique_ptr<session::AuthSessionService> m_session;
    FakeGitSetup m_workspace;
    std::unique_ptr<QObject> m_dialog;
    int m_shown = 0;

    std::unique_ptr<Load> newLoad()
    {
        return std::make_unique<Load>(*m_dialog, *m_session, m_workspace, &ui::GitTokenCheck::inspectStoredToken,
            QStringLiteral("[Test] The token status could not be loaded: "), [this] { ++m_shown; });
    }

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<session::AuthSessionService>(session::AuthSessionService::Dependencies {
            &m_preferences, std::make_shared<core::MemoryCredentialStore>() });
        m_dialog = std::make_unique<QObject>();
        m_workspace = FakeGitSetup();
        m_shown = 0;
    }
    void cleanup()
    {
        m_dialog.reset();
        m_session.reset();
    }

    // A check pressed while the first status still loads: the earlier load
    // ends last, and what it brings is dropped.
    void onlyTheLatestLoadIsKept()
    {
        const std::unique_ptr<Load> load = newLoad();
        AnswerGate first;
        AnswerGate second;
        m_workspace.gates.insert(QStringLiteral("first"), &first);
        m_workspace.gates.insert(QStringLiteral("second"), &second);

        m_workspace.token = QStringLiteral("first");
        QCoro::Task<> earlier = load->run(false);
        QCOMPARE(m_shown, 1);
        QTRY_COMPARE(first.waiting(), 1);
        m_workspace.token = QStringLiteral("second");
        QCoro::Task<> later = load->run(false);
        QCOMPARE(m_shown, 2);
        QCOMPARE(load->state(), GitTokenLoadState::running);
        QTRY_COMPARE(second.waiting(), 1);

        second.open();
        awaitTask(std::move(later));
        QCOMPARE(load->state(), GitTokenLoadState::loaded);
        QCOMPARE(load->status()->message(), QStringLiteral("second"));
        QCOMPARE(m_shown, 3);

        first.open();
        awaitTask(std::move(earlier));
        QCOMPARE(load->state(), GitTokenLoadState::loaded);
        QCOMPARE(load->status()->message(), QStringLiteral("second"));
        QCOMPARE(m_shown, 3);
    }

    // The dialog, and the load it holds, go while the Git server is asked.
    void aLoadThatEndsAfterItsDialogTouchesNothing()
    {
        std::unique_ptr<Load> load = newLoad();
        AnswerGate gate;
        m_workspace.gates.insert(QStringLiteral("stored"), &gate);
        m_workspace.token = QStringLiteral("stored");
        QCoro::Task<> running = load->run(false);
        QTRY_COMPARE(gate.waiting(), 1);

        load.reset();
        m_dialog.reset();
        gate.open();
        awaitTask(std::move(running));
        QCOMPARE(m_shown, 1);
    }
};

CORVANE_TEST_MAIN(TestGitTokenStatusLoad)
#include "tst_git_token_status_load.moc"
