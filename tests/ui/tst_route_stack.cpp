/*
 * Exercises the stack of named screens: pushing, replacing, popping and clearing routes, the
 * dialogs lying above them, the root pointer and the fade of a new page. Screens come from a table
 * of builders that the stack calls when a route is pushed. Navigation takes effect before the call
 * returns, while removed screens are deleted later from the event loop, so the tests check state
 * directly and wait only for deletions and the end of the fade. Where the fade is not the subject,
 * the transition is mostly set to zero.
 */
#include "support/test_environment.h"

#include "ui/kit/modal_dialog.h"
#include "ui/kit/route_stack.h"

#include <QLabel>
#include <QPointer>

using namespace corvane::ui;

namespace {

// Four routes, each building a label named after its page. With a counter given, every build adds
// one to it, so the counter must outlive the stack that keeps the builders.
QList<RouteBuilder> table(int* builds = nullptr)
{
    // A builder that makes builders: the outer call fixes the name, the inner one creates a new
    // widget each time. The name pointer may be kept because the callers pass string literals.
    auto page = [builds](const char* name) {
        return [builds, name]() -> QWidget* {
            if (builds)
                ++*builds;
            auto* label = new QLabel(QString::fromLatin1(name));
            label->setObjectName(QString::fromLatin1(name));
            return label;
        };
    };
    return { { QStringLiteral("/startup"), page("startup") }, { QStringLiteral("/"), page("auth") },
        { QStringLiteral("/home"), page("home") }, { QStringLiteral("/settings"), page("settings") } };
}

} // namespace

class TestRouteStack : public QObject {
    Q_OBJECT
private slots:
    void replaceNavigationSwapsTheScreen()
    {
        int builds = 0;
        RouteStack stack(table(&builds));
        stack.setTransitionDuration(0);
        stack.resize(400, 300);
        stack.show();

        // Guarded pointers, since the test goes on asking about a screen that the stack will
        // delete.
        QPointer<QWidget> startup = stack.push(QStringLiteral("/startup"));
        QCOMPARE(stack.currentRouteName(), QStringLiteral("/startup"));
        QVERIFY(stack.isCurrent(startup));

        QPointer<QWidget> home = stack.pushReplacement(QStringLiteral("/home"));
        QCOMPARE(stack.currentRouteName(), QStringLiteral("/home"));
        QCOMPARE(stack.pageCount(), 1);
        // The old screen is hidden and off the stack at once but still alive, so the pointer can
        // be used until the event loop runs.
        QVERIFY(!stack.isCurrent(startup));
        QVERIFY(home->isVisible());
        QVERIFY(!startup->isVisible());
        // The replaced screen goes once control is back in the event loop.
        QTRY_VERIFY(startup.isNull());
        QCOMPARE(home->geometry(), stack.rect());
        // One build for /startup and one for /home: nothing is built ahead and nothing twice.
        QCOMPARE(builds, 2);
    }

    void pushKeepsTheScreenBelowAndPopReturnsToIt()
    {
        RouteStack stack(table());
        stack.setTransitionDuration(0);
        stack.show();
        QPointer<QWidget> home = stack.push(QStringLiteral("/home"));
        QPointer<QWidget> settings = stack.push(QStringLiteral("/settings"));
        QCOMPARE(stack.pageCount(), 2);
        // The lower screen is hidden, not destroyed; pop() shows the same widget again instead of
        // building a new one.
        QVERIFY(!home->isVisible());
        QVERIFY(stack.isCurrent(settings));
        stack.pop();
        QVERIFY(stack.isCurrent(home));
        QVERIFY(home->isVisible());
        QTRY_VERIFY(settings.isNull());
    }

    void aScreenFindsTheStackItLiesOn()
    {
        RouteStack stack(table());
        QWidget* home = stack.push(QStringLiteral("/home"));
        auto* inner = new QLabel(home);
        QCOMPARE(RouteStack::of(home), &stack);
        // The lookup climbs through the parents, so a nested child finds the stack as well as the
        // page does.
        QCOMPARE(RouteStack::of(inner), &stack);
        QLabel loose;
        QVERIFY(!RouteStack::of(&loose));
        // The stack does not lie on itself, so the search starts above it and finds nothing.
        QVERIFY(!RouteStack::of(&stack));
    }

    void removeAllLeavesOnlyTheNewRoute()
    {
        RouteStack stack(table());
        stack.setTransitionDuration(0);
        stack.push(QStringLiteral("/home"));
        stack.push(QStringLiteral("/settings"));
        auto* dialog = new ModalDialog;
        bool closed = false;
        // Starts as a valid value, so the invalid one checked below can only have come from the
        // finished signal.
        QVariant result = QStringLiteral("untouched");
        connect(dialog, &ModalDialog::finished, this, [&](const QVariant& r) {
            closed = true;
            result = r;
        });
        dialog->open(&stack);
        // Clears both pages and the dialog in one call. The dialog's finished signal has arrived
        // by the time the call returns, as no event loop runs before the checks.
        QWidget* auth = stack.pushAndRemoveAll(QStringLiteral("/"));
        QCOMPARE(stack.pageCount(), 1);
        QCOMPARE(stack.routeNameOf(auth), QStringLiteral("/"));
        QVERIFY(closed);
        QVERIFY(!result.isValid());
        QVERIFY(stack.openDialogs().isEmpty());
    }

    void unknownRouteChangesNothing()
    {
        RouteStack stack(table());
        stack.setTransitionDuration(0);
        QWidget* home = stack.push(QStringLiteral("/home"));
        // An unknown name gives null and must fail before the current screen is taken down, or the
        // user would be left with none.
        QVERIFY(!stack.pushReplacement(QStringLiteral("/nowhere")));
        QVERIFY(!stack.push(QStringLiteral("/nowhere")));
        QCOMPARE(stack.currentPage(), home);
        QVERIFY(!stack.hasRoute(QStringLiteral("/nowhere")));
    }

    void laterScreensPlugInByName()
    {
        RouteStack stack(table());
        stack.setTransitionDuration(0);
        // Replaces the builder that the table already had for this name; the table's own page
        // would be called "settings".
        stack.setRoute(QStringLiteral("/settings"), [] {
            auto* w = new QLabel(QStringLiteral("real settings"));
            w->setObjectName(QStringLiteral("real-settings"));
            return w;
        });
        QCOMPARE(stack.push(QStringLiteral("/settings"))->objectName(), QStringLiteral("real-settings"));
    }

    void aDialogAboveTheScreenMakesItNotCurrent()
    {
        RouteStack stack(table());
        stack.setTransitionDuration(0);
        stack.resize(400, 300);
        stack.show();
        QWidget* auth = stack.push(QStringLiteral("/"));
        int changes = 0;
        // Connected after the push, so only the dialog counts: one change for opening, one for
        // closing.
        connect(&stack, &RouteStack::routesChanged, this, [&] { ++changes; });
        auto* dialog = new ModalDialog;
        dialog->open(&stack);
        QVERIFY(!stack.isCurrent(auth));
        QCOMPARE(dialog->geometry(), stack.rect());
        dialog->done(true);
        QVERIFY(stack.isCurrent(auth));
        QCOMPARE(changes, 2);
    }

    void rootIsTheLatestRootStackWhileItLives()
    {
        QVERIFY(!RouteStack::root());
        {
            RouteStack stack(table());
            stack.makeRoot();
            QCOMPARE(RouteStack::root(), &stack);
        }
        // The root pointer is cleared with its stack and does not dangle.
        QVERIFY(!RouteStack::root());
    }

    void newPageFadesIn()
    {
        RouteStack stack(table());
        // Longer than zero so that the veil is still there when push() returns.
        stack.setTransitionDuration(60);
        stack.show();
        QWidget* page = stack.push(QStringLiteral("/"));
        // A veil in the background colour lies over the whole page and clears;
        // it covers what the page adds meanwhile and takes no clicks. The
        // page itself is painted as it is (no off-screen copy per frame).
        auto* veil = page->findChild<QWidget*>(QStringLiteral("page-fade-veil"));
        QVERIFY(veil);
        QVERIFY(!page->graphicsEffect());
        QCOMPARE(veil->geometry(), page->rect());
        QVERIFY(veil->testAttribute(Qt::WA_TransparentForMouseEvents));
        auto* added = new QWidget(page);
        added->show();
        // Qt keeps siblings in stacking order with the last on top, so being last among the
        // children means the veil was raised above the newly added widget.
        QCOMPARE(page->children().constLast(), static_cast<QObject*>(veil));
        page->resize(page->width() + 10, page->height());
        QCOMPARE(veil->geometry(), page->rect());
        // The veil goes once the page is fully shown.
        QTRY_VERIFY(!page->findChild<QWidget*>(QStringLiteral("page-fade-veil")));
    }
};

CORVANE_TEST_MAIN(TestRouteStack)
#include "tst_route_stack.moc"
