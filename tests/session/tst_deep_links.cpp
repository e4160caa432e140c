// Open-project links and bringing the main window forward.

#include "session/corvane_deep_link_service.h"
#include "session/tray_icon_service.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "platform/plugins/deep_link_receiver.h"

#include <QSignalSpy>
#include <QtTest>

using namespace corvane::session;
using corvane::testing::awaitTask;

// The desktop host's two window functions, as the host exports them; the
// window service binding finds them by name in this test executable.
namespace {
// Null means that there is no current window. Both globals are shared by all tests in this
// executable, so a test sets them before use.
void* g_currentWindow = nullptr;
QList<void*> g_shownWindows;
} // namespace

// C linkage keeps the name unmangled and the export keeps the symbol visible, both of which the
// lookup by name needs.
extern "C" Q_DECL_EXPORT void* native_window_manager_get_current()
{
    return g_currentWindow;
}

// Only records the handle and never dereferences it, so a test may pass any address.
extern "C" Q_DECL_EXPORT void native_window_show(void* window)
{
    g_shownWindows.append(window);
}

namespace {

class TestReceiver final : public corvane::platform::DeepLinkReceiver {
public:
    explicit TestReceiver(std::optional<QString> startLink)
        : m_startLink(std::move(startLink))
    {
    }
    std::optional<QString> initialLink() const override { return m_startLink; }
    // Plays a link that arrives while the app runs. The tests check the service right after this
    // call without running the event loop, so they rely on the signal being handled synchronously.
    void receive(const QString& link) { Q_EMIT linkReceived(link); }

private:
    std::optional<QString> m_startLink;
};

CorvaneOpenProjectDeepLink link(const QString& projectId, std::optional<QString> slug = std::nullopt)
{
    return { projectId, std::move(slug) };
}

} // namespace

// A test data column and QFETCH can hold this type only once it is declared as a metatype, which
// must happen outside any namespace.
Q_DECLARE_METATYPE(std::optional<CorvaneOpenProjectDeepLink>)

class TestDeepLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsing_data()
    {
        using Link = std::optional<CorvaneOpenProjectDeepLink>;
        QTest::addColumn<QString>("uri");
        QTest::addColumn<Link>("expected");

        // After the two slashes "open-project" is the URL's host; in the next row, without
        // slashes, it is the path. Both spellings must give the same link.
        QTest::newRow("host form") << "corvane://open-project?projectId=p1&organizationSlug=acme"
                                   << Link(link("p1", QStringLiteral("acme")));
        QTest::newRow("path form") << "corvane:open-project?projectId=p1" << Link(link("p1"));
        QTest::newRow("empty host, absolute path") << "corvane:///open-project?projectId=p1" << Link(link("p1"));
        // A URL parser such as QUrl lower-cases the scheme and the host but leaves the path alone,
        // so the path needs a comparison of its own that ignores case.
        QTest::newRow("path in another case") << "corvane:/Open-Project?projectId=p1" << Link(link("p1"));
        QTest::newRow("host in another case") << "CORVANE://OPEN-PROJECT?projectId=p1" << Link(link("p1"));
        QTest::newRow("encoded blanks around the id")
            << "corvane://open-project?projectId=%20p1%20" << Link(link("p1"));
        // A literal plus counts as a blank, as in form encoding, and is then trimmed: "+p1+"
        // becomes " p1 " and then "p1".
        QTest::newRow("plus as blank") << "corvane://open-project?projectId=+p1+&organizationSlug=+acme+"
                                       << Link(link("p1", QStringLiteral("acme")));
        // The plus must be turned into a blank before percent-decoding. In the other order "a%2Bb"
        // would first become "a+b" and then wrongly "a b".
        QTest::newRow("encoded plus stays") << "corvane://open-project?projectId=a%2Bb" << Link(link("a+b"));
        // The query has to be split at "&" before the values are decoded; otherwise the id would
        // end at "a".
        QTest::newRow("encoded ampersand in the id")
            << "corvane://open-project?projectId=a%26b&organizationSlug=x" << Link(link("a&b", QStringLiteral("x")));
        // An empty or blank slug counts as no slug, so the link stays valid; an empty or blank
        // project id makes the whole link invalid, as the rows below show.
        QTest::newRow("empty organization slug")
            << "corvane://open-project?projectId=p1&organizationSlug=" << Link(link("p1"));
        QTest::newRow("blank organization slug")
            << "corvane://open-project?projectId=p1&organizationSlug=%20%20" << Link(link("p1"));
        QTest::newRow("no project id") << "corvane://open-project?organizationSlug=acme" << Link();
        QTest::newRow("blank project id") << "corvane://open-project?projectId=%20" << Link();
        // Here the host is "settings" and the path "/open"; a valid projectId alone does not make
        // an open-project link.
        QTest::newRow("other host and path") << "corvane://settings/open?projectId=p1" << Link();
        QTest::newRow("other scheme") << "https://open-project?projectId=p1" << Link();
        QTest::newRow("not a link") << "open-project" << Link();
        QTest::newRow("empty") << "" << Link();
    }

    void parsing()
    {
        QFETCH(QString, uri);
        QFETCH(std::optional<CorvaneOpenProjectDeepLink>, expected);
        QCOMPARE(parseCorvaneOpenProjectDeepLink(uri), expected);
    }

    void startLinkStaysPendingUntilConsumed()
    {
        TestReceiver receiver(QStringLiteral("corvane://open-project?projectId=p1"));
        // The service gets a plain pointer, so the receiver is declared first and is destroyed
        // after the service.
        CorvaneDeepLinkService service(&receiver);
        awaitTask(service.initialize());
        QCOMPARE(service.pendingOpenProject(), std::optional(link("p1")));
        // Reading the pending link above left it in place; consuming returns it and clears it, so
        // a second consume gives nothing.
        QCOMPARE(service.consumePendingOpenProject(), std::optional(link("p1")));
        QCOMPARE(service.pendingOpenProject(), std::nullopt);
        QCOMPARE(service.consumePendingOpenProject(), std::nullopt);
    }

    void laterLinksReplaceThePendingOne()
    {
        TestReceiver receiver(std::nullopt);
        CorvaneDeepLinkService service(&receiver);
        awaitTask(service.initialize());
        awaitTask(service.initialize()); // subscribes once
        QCOMPARE(service.pendingOpenProject(), std::nullopt);

        receiver.receive(QStringLiteral("corvane://open-project?projectId=p1"));
        // There is one pending place and no queue: p2 overwrites p1, which was never consumed.
        receiver.receive(QStringLiteral("corvane://open-project?projectId=p2&organizationSlug=beta"));
        QCOMPARE(service.pendingOpenProject(), std::optional(link("p2", QStringLiteral("beta"))));

        // A foreign or incomplete link leaves the pending one as it was.
        receiver.receive(QStringLiteral("corvane://open-project?organizationSlug=gamma"));
        receiver.receive(QStringLiteral("https://example.test"));
        QCOMPARE(service.pendingOpenProject(), std::optional(link("p2", QStringLiteral("beta"))));
    }

    void eachLinkGoesToTheMainWindowsHandler()
    {
        TestReceiver receiver(QStringLiteral("corvane://open-project?projectId=start"));
        CorvaneDeepLinkService service(&receiver);
        awaitTask(service.initialize());

        // The main window sets its handler when it starts and consumes what
        // is pending; the handler consumes each later link itself.
        QList<CorvaneOpenProjectDeepLink> handled;
        // Filled inside the handler to show the order: the link is already pending when the
        // handler runs, so the handler can consume it.
        std::optional<CorvaneOpenProjectDeepLink> pendingInHandler;
        service.setOnOpenProject([&](const CorvaneOpenProjectDeepLink& received) {
            pendingInHandler = service.pendingOpenProject();
            handled.append(received);
            service.consumePendingOpenProject();
        });
        // Setting the handler does not hand it the start link, which stays pending until it is
        // consumed here. The list of handled links below therefore holds only p7.
        QCOMPARE(service.consumePendingOpenProject(), std::optional(link("start")));

        receiver.receive(QStringLiteral("corvane://open-project?projectId=p7&organizationSlug=acme"));
        QCOMPARE(handled, QList<CorvaneOpenProjectDeepLink> { link("p7", QStringLiteral("acme")) });
        QCOMPARE(pendingInHandler, std::optional(link("p7", QStringLiteral("acme"))));
        QCOMPARE(service.pendingOpenProject(), std::nullopt);

        // A link that is not an open-project link does not reach the handler, so the count stays
        // at 1.
        receiver.receive(QStringLiteral("corvane://settings"));
        QCOMPARE(handled.size(), 1);
    }

    void withoutReceiverNothingArrives()
    {
        // A null receiver is allowed: initialize() still completes and nothing becomes pending.
        CorvaneDeepLinkService service(nullptr);
        awaitTask(service.initialize());
        QCOMPARE(service.pendingOpenProject(), std::nullopt);
    }

    void showMainWindowUsesTheHostsWindowService()
    {
        TrayIconService tray;
        awaitTask(tray.initialize());

        g_shownWindows.clear();
        g_currentWindow = nullptr;
        tray.showMainWindow();
        // With no current window the service must not call the show function at all, not even with
        // null.
        QVERIFY(g_shownWindows.isEmpty());

        // Only the address matters: it serves as the window handle that must come back unchanged
        // in the list.
        int window = 0;
        g_currentWindow = &window;
        tray.showMainWindow();
        QCOMPARE(g_shownWindows, QList<void*> { &window });
        // The handle points to a local variable, so it must not outlive this test.
        g_currentWindow = nullptr;
    }

    void navigationTargetNotifiesChanges()
    {
        TrayIconService tray;
        QSignalSpy changes(&tray, &TrayIconService::navigationTargetChanged);
        QCOMPARE(tray.navigationTarget(), std::nullopt);

        tray.setNavigationTarget(TrayNavigationTarget::settings);
        // Setting the same value again emits nothing, so two calls give one signal.
        tray.setNavigationTarget(TrayNavigationTarget::settings);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(tray.navigationTarget(), std::optional(TrayNavigationTarget::settings));

        // The main window consumes a value by setting it back to none.
        tray.setNavigationTarget(std::nullopt);
        // Going back to none is a change too, so it is the second signal.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(tray.navigationTarget(), std::nullopt);
    }
};

CORVANE_TEST_MAIN(TestDeepLinks)
#include "tst_deep_links.moc"
