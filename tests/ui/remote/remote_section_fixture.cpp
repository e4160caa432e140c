/*
 * Puts the remote-development section into a real, shown window and records what the section asks
 * of the main window. The constructor shortens the animations, creates the section's state with
 * recording callbacks and shows an app whose start route is an empty scroll area. build() then
 * lays a new section over that same state into the scroll area, so it has to run before section()
 * gives a view. The callbacks write into `calls` and wait on gates that a test may set, which lets
 * a test stop an operation halfway. project() and snapshot() supply the data, with paths below the
 * fixture's temporary folder.
 */
#include "remote_section_fixture.h"

#include "support/condition_wait.h"

#include "ui_test_fixture.h"

#include "ui/corvane_app.h"
#include "ui/kit/localized.h"
#include "ui/kit/notice.h"
#include "ui/kit/notice_area.h"
#include "ui/main_window_roles/app_routes.h"
#include "ui/remote/remote_development_section.h"
#include "ui/remote/remote_development_section_state.h"
#include "ui/theme/app_colors.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::testing {

namespace {

// The line is logged before the wait, so a test sees the call while its answer is still held back.
// A null gate, also one whose AnswerGate has been destroyed meanwhile, lets the task finish at
// once.
QCoro::Task<> record(QStringList* calls, QString line, QPointer<AnswerGate> gate)
{
    calls->append(line);
    if (gate)
        co_await gate->wait();
}

// Keeps the order of the list: code-server and corvane-extension give
// "code-server,corvane-extension", and no tools give an empty string.
QString toolIds(const QList<workspace::DeveloperToolStatus>& tools)
{
    QStringList ids;
    for (const workspace::DeveloperToolStatus& tool : tools)
        ids.append(tool.executable());
    return ids.join(QLatin1Char(','));
}

workspace::DeveloperToolStatus tool(const QString& name, const QString& id, bool installed)
{
    workspace::DeveloperToolStatus::Fields fields;
    fields.name = name;
    fields.executable = id;
    fields.installed = installed;
    fields.versionLabel = installed ? QStringLiteral("1.0") : QString();
    return workspace::DeveloperToolStatus(fields);
}

} // namespace

RemoteSectionFixture::RemoteSectionFixture()
    : RemoteSectionFixture(std::make_shared<FakeRemoteDevelopmentServices>())
{
}

// The services are made from the fake before the body moves the pointer into m_fake; up to then
// `fake` is just read.
RemoteSectionFixture::RemoteSectionFixture(std::shared_ptr<FakeRemoteDevelopmentServices> fake)
    : RemoteSectionFixture(*FakeRemoteDevelopmentServices::of(fake))
{
    m_fake = std::move(fake);
}

// Both other constructors end here. Built from plain services, m_fake stays null, so a test on
// real services must not call fake().
RemoteSectionFixture::RemoteSectionFixture(ui::RemoteDevelopmentServices services)
    : m_services(std::make_shared<ui::RemoteDevelopmentServices>(std::move(services)))
{
    ui::RouteStack::setDefaultTransitionDuration(0);
    ui::NoticeArea::setTimeScale(0.05);
    resetToLightDesktop();
    // The callbacks hold a pointer to this fixture and its `calls`, so the state must not outlive
    // the fixture.
    m_state = std::make_unique<ui::RemoteDevelopmentSectionState>(m_services, recordingCallbacks());
    m_window.resize(1100, 760);
    // m_scroll is set when the app runs this route builder, which has to happen before the first
    // build(), as that uses it unchecked.
    m_app = new ui::CorvaneApp({ { ui::AppRoutes::startup, [this] {
                                      m_scroll = new QScrollArea;
                                      m_scroll->setWidgetResizable(true);
                                      m_scroll->setFrameShape(QFrame::NoFrame);
                                      m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                                      return m_scroll;
                                  } } });
    m_window.setCentralWidget(m_app);
    m_window.show();
    QTest::qWait(10);
}

// The view was built on *m_state and therefore goes before the state. After dropState() both are
// null already, and deleting them again does nothing.
RemoteSectionFixture::~RemoteSectionFixture()
{
    // Openers of dialogs closed just now go on from the event loop.
    for (ui::ModalDialog* dialog : openDialogs())
        dialog->dismissWithoutResult();
    // Runs while section and state still exist, since the resumed openers may use both.
    QTest::qWait(20);
    delete m_section;
    m_state.reset();
    resetToLightDesktop();
}

FakeRemoteDevelopmentServices& RemoteSectionFixture::fake() const
{
    return *m_fake;
}

// Leaves open dialogs alone. Afterwards section() is null and build() can't be used, as it needs
// the state.
void RemoteSectionFixture::dropState()
{
    delete m_section;
    m_state.reset();
}

ui::RemoteDevelopmentSectionCallbacks RemoteSectionFixture::recordingCallbacks()
{
    QStringList* log = &calls;
    ui::RemoteDevelopmentSectionCallbacks callbacks;
    // The gate is read from the fixture when the callback runs, not when it is made, so a test can
    // set it after construction.
    callbacks.onRefresh = [this, log] { return record(log, QStringLiteral("refresh"), refreshGate); };
    callbacks.onCloneProject = [log](workspace::WorkspaceProject project) {
        return record(log, QStringLiteral("clone ") + project.slug(), nullptr);
    };
    callbacks.onCreateProject = [log] { log->append(QStringLiteral("create")); };
    callbacks.onShowMissingTools = [this, log](workspace::WorkspaceProject project,
                                       QList<workspace::DeveloperToolStatus> tools) {
        return record(log, QStringLiteral("missing tools %1: %2").arg(project.slug(), toolIds(tools)), dialogGate);
    };
    callbacks.onShowPrerequisitesMissing = [this, log](QList<workspace::DeveloperToolStatus> tools) {
        return record(log, QStringLiteral("prerequisites: ") + toolIds(tools), dialogGate);
    };
    callbacks.onOpenUrl = [log](QUrl url, QString label) {
        // Both values go into one arg() call. With chained calls, a "%2" inside the URL would be
        // taken for the second place marker.
        return record(log, QStringLiteral("open url %1 %2").arg(url.toString(), label), nullptr);
    };
    callbacks.onOpenOverview = [log](QUrl url, QString label) {
        return record(log, QStringLiteral("open overview %1 %2").arg(url.toString(), label), nullptr);
    };
    return callbacks;
}

ui::RemoteDevelopmentSection* RemoteSectionFixture::build(const workspace::DeveloperWorkspaceSnapshot& snapshot)
{
    // rebuild() passes m_snapshot itself, which makes this a self-assignment.
    m_snapshot = snapshot;
    auto* padded = new QWidget;
    auto* layout = new QVBoxLayout(padded);
    layout->setContentsMargins(28, 8, 28, 28);
    m_section = new ui::RemoteDevelopmentSection(*m_state, snapshot);
    layout->addWidget(m_section);
    layout->addStretch(1);
    // setWidget() would delete the previous page on the spot. Taking it out first and deleting it
    // later lets a handler of the old view that is still running finish.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(padded);
    ui::announceLanguageChange(padded);
    // Delivers just the pending layout requests, so sizes are right on return, while the old
    // page's deferred deletion stays queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return m_section;
}

ui::RemoteDevelopmentSection* RemoteSectionFixture::rebuild()
{
    return build(m_snapshot);
}

// The slug "alpha" gives the id "p-alpha", the name "Alpha" and the folder <root>/alpha with its
// repository in <root>/alpha/app. Without a name the slug must not be empty, as its first
// character is read.
workspace::WorkspaceProject RemoteSectionFixture::project(
    const QString& slug, const QString& description, bool onDisk, const QString& name) const
{
    workspace::WorkspaceProject::Fields fields;
    fields.id = QStringLiteral("p-") + slug;
    fields.slug = slug;
    fields.name = name.isEmpty() ? slug.at(0).toUpper() + slug.mid(1) : name;
    fields.organizationSlug = QStringLiteral("alpha");
    fields.localPath = m_root.path() + QLatin1Char('/') + slug;
    fields.description = description;
    fields.health = onDisk ? workspace::WorkspaceHealth::ready : workspace::WorkspaceHealth::needsClone;
    fields.createdAt = QDateTime::currentDateTimeUtc();
    if (onDisk) {
        // An empty .git folder is all that is made; no Git command runs.
        QDir().mkpath(fields.localPath + QStringLiteral("/app/.git"));
        fields.repositories.append(
            workspace::WorkspaceRepository(QStringLiteral("app"), fields.localPath + QStringLiteral("/app"), true));
    }
    return workspace::WorkspaceProject(fields);
}

// Only the first two tools vary; the rest are listed as installed, so they don't turn up among the
// missing ones.
workspace::DeveloperWorkspaceSnapshot RemoteSectionFixture::snapshot(
    const QList<workspace::WorkspaceProject>& projects, bool codeServer, bool extension) const
{
    return workspace::DeveloperWorkspaceSnapshot(m_root.path(),
        { tool(QStringLiteral("Code-Server"), QStringLiteral("code-server"), codeServer),
            tool(QStringLiteral("Corvane Extension"), QStringLiteral("corvane-extension"), extension),
            tool(QStringLiteral("Git"), QStringLiteral("git"), true),
            tool(QStringLiteral("Corvane CLI"), QStringLiteral("cv"), true),
            tool(QStringLiteral("Homebrew"), QStringLiteral("brew"), true),
            tool(QStringLiteral("asdf"), QStringLiteral("asdf"), true),
            tool(QStringLiteral("Flutter"), QStringLiteral("flutter"), true) },
        projects);
}

ui::RouteStack* RemoteSectionFixture::navigator() const
{
    return m_app->navigator();
}

QList<ui::ModalDialog*> RemoteSectionFixture::openDialogs() const
{
    return navigator()->openDialogs();
}

const l10n::AppLocalizations& RemoteSectionFixture::texts() const
{
    return *ui::findLocalizations(m_app);
}

// The text is read before the notice is hidden. A notice that has no frame yet gives an empty
// string and stays where it is.
QString RemoteSectionFixture::takeNotice()
{
    ui::NoticeArea* area = m_app->noticeArea();
    ui::Notice* notice = area->currentNotice();
    if (!notice || !notice->frame())
        return {};
    const QLabel* label = notice->frame()->findChild<QLabel*>(QStringLiteral("corvane-notice-text"));
    const QString text = label ? label->text() : QString();
    area->hideCurrent();
    return text;
}

// Counts waiting notices too, so a check for none also covers those not shown yet.
bool RemoteSectionFixture::hasNotice() const
{
    return m_app->noticeArea()->currentNotice() || m_app->noticeArea()->queuedCount() > 0;
}

void RemoteSectionFixture::resize(int width, int height)
{
    m_window.resize(width, height);
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void RemoteSectionFixture::setDark(bool dark)
{
    QGuiApplication::setPalette(desktopPalette(dark));
    const ui::Brightness wanted = dark ? ui::Brightness::dark : ui::Brightness::light;
    // The app takes up the new palette from the event loop, hence the wait. A failing QVERIFY
    // leaves only this helper; the calling test is marked as failed but runs on.
    QVERIFY(corvane::testing::waitFor([this, wanted] { return m_app->brightness() == wanted; }));
    // The theme cross-fades: wait for its end.
    QTest::qWait(ui::CorvaneApp::themeChangeMs + 150);
}

// Goes back to light at the end, so that what the test does next doesn't depend on the
// screenshots.
void RemoteSectionFixture::saveScreenshots(const QString& name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    for (const bool dark : { false, true }) {
        setDark(dark);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(50);
        m_window.grab().save(
            QStringLiteral("screenshots/%1-%2.png").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    setDark(false);
}

} // namespace corvane::testing
