#include "support/test_environment.h"
#include "ui_test_fixture.h"

#include "ui/kit/notice.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/route_stack.h"
#include "ui/widgets/corvane_bottom_notification.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

using namespace corvane::ui;
using namespace std::chrono_literals;

namespace {

// The earliest a notice of the given (scaled) time may close, counted from
// before it showed: its timer is a coarse one, which may fire up to 5 % of
// its interval early, and Qt drops the fraction of a millisecond from its
// due time.
qint64 earliestEndMs(std::chrono::milliseconds time)
{
    return time.count() - time.count() / 20 - 1;
}

} // namespace

class TestNoticeArea : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RouteStack> m_stack;
    QPointer<NoticeArea> m_area;

    static CorvaneBottomNotification* bottomNotificationOf(Notice* notice)
    {
        return notice && notice->frame() ? notice->frame()->findChild<CorvaneBottomNotification*>() : nullptr;
    }

private slots:
    void initTestCase()
    {
        // 4 s become 200 ms, 5 s become 250 ms.
        NoticeArea::setTimeScale(0.05);
    }

    void init()
    {
        m_stack = corvane::testing::makeOneScreenStack();
        m_area = new NoticeArea(m_stack.get());
        m_area->makeRoot();
        m_stack->show();
    }
    void cleanup() { m_stack.reset(); }

    void noticesShowOneAfterAnother()
    {
        // The clock runs before the first notice's time does.
        QElapsedTimer clock;
        clock.start();
        Notice* first = m_area->showText(QStringLiteral("first"));
        Notice* second = m_area->showText(QStringLiteral("second"));
        QCOMPARE(first->state(), Notice::State::visible);
        QCOMPARE(second->state(), Notice::State::queued);
        QCOMPARE(m_area->queuedCount(), 1);
        QVERIFY(m_area->isVisible());
        // Floating at the bottom of the window, inside its edges.
        QVERIFY(m_area->geometry().bottom() < m_stack->height());
        QVERIFY(m_area->geometry().left() > 0);

        QSignalSpy firstClosed(first, &Notice::closed);
        QSignalSpy secondShown(second, &Notice::shown);
        QVERIFY(firstClosed.wait(corvane::testing::conditionWaitMs));
        // Its scaled 200 ms, not the unscaled 4 s.
        const qint64 firstTime = clock.elapsed();
        QVERIFY2(firstTime >= earliestEndMs(200ms) && firstTime < 4000, qPrintable(QString::number(firstTime)));
        QTRY_COMPARE(secondShown.size(), 1);
        QCOMPARE(m_area->currentNotice(), second);
    }

    void hidingTheVisibleNoticeBringsTheNextAtOnce()
    {
        QPointer<Notice> first = m_area->showText(QStringLiteral("first"), 10s);
        Notice* second = m_area->showText(QStringLiteral("second"), 10s);
        QSignalSpy firstClosed(first.data(), &Notice::closed);
        m_area->hideCurrent();
        QCOMPARE(first->state(), Notice::State::closed);
        // closed() comes from the event loop, then the next notice shows.
        QCOMPARE(firstClosed.size(), 0);
        QTRY_COMPARE(firstClosed.size(), 1);
        QTRY_COMPARE(m_area->currentNotice(), second);
        QTRY_VERIFY(first.isNull());
    }

    void aQueuedNoticeCanBeWithdrawn()
    {
        m_area->showText(QStringLiteral("first"), 10s);
        Notice* second = m_area->showText(QStringLiteral("second"), 10s);
        QSignalSpy closed(second, &Notice::closed);
        second->close();
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(m_area->queuedCount(), 0);
    }

    void bottomNotificationActionHidesFirstThenRunsTheAction()
    {
        QStringList events;
        Notice* notice = showCorvaneBottomNotification(
            QStringLiteral("Git installed"),
            [&] {
                events << (m_area->currentNotice() ? QStringLiteral("action while shown")
                                                   : QStringLiteral("action after hide"));
            },
            [&] { events << QStringLiteral("closed"); });
        QVERIFY(notice);
        CorvaneBottomNotification* content = bottomNotificationOf(notice);
        QVERIFY(content);
        QCOMPARE(content->message(), QStringLiteral("Git installed"));
        QCOMPARE(notice->frame()->property("tone").toString(), QStringLiteral("inverse"));
        content->actionButton()->click();
        QCOMPARE(events, QStringList { QStringLiteral("action after hide") });
        QTRY_COMPARE(events, (QStringList { QStringLiteral("action after hide"), QStringLiteral("closed") }));
    }

    // The countdown falls while the notice shows. (A notice that stays: one
    // of the test's short notices can end before the countdown's first step
    // when the loaded machine holds the event loop back for its whole time.)
    void bottomNotificationCountsDown()
    {
        NoticeArea::setTimeScale(1000);
        const auto shortTimes = qScopeGuard([] { NoticeArea::setTimeScale(0.05); });
        Notice* notice = showCorvaneBottomNotification(QStringLiteral("stays"), {}, {});
        CorvaneBottomNotification* content = bottomNotificationOf(notice);
        QVERIFY(content);
        QCOMPARE(content->remaining(), 1.0);
        QTRY_VERIFY(content->remaining() < 1.0);
        QCOMPARE(notice->state(), Notice::State::visible);
    }

    void bottomNotificationsFollowEachOtherForTheirFullTime()
    {
        int closedCount = 0;
        QElapsedTimer clock;
        clock.start();
        Notice* first = showCorvaneBottomNotification(QStringLiteral("one"), {}, [&] { ++closedCount; });
        Notice* second = showCorvaneBottomNotification(QStringLiteral("two"), {}, [&] { ++closedCount; });
        QCOMPARE(first->duration(), 5000ms);
        QCOMPARE(second->state(), Notice::State::queued);

        QTRY_COMPARE(closedCount, 2);
        // Both for their full scaled 250 ms, not the unscaled 5 s each.
        const qint64 total = clock.elapsed();
        QVERIFY2(total >= 2 * earliestEndMs(250ms) && total < 10000, qPrintable(QString::number(total)));
    }

    // Nobody keeps the callback once the call returns, so it can never run.
    void withoutRootAreaNothingShowsAndOnClosedNeverRuns()
    {
        m_stack.reset();
        QVERIFY(!NoticeArea::root());
        bool closed = false;
        auto callbackAlive = std::make_shared<int>(0);
        const std::weak_ptr<int> callback = callbackAlive;
        QVERIFY(!showCorvaneBottomNotification(
            QStringLiteral("lost"), {}, [&closed, callbackAlive = std::move(callbackAlive)] { closed = true; }));
        QVERIFY(callback.expired());
        QVERIFY(!closed);
    }

    void theAreaGoingAwayClosesItsNotices()
    {
        bool closed = false;
        showCorvaneBottomNotification(QStringLiteral("bye"), {}, [&] { closed = true; });
        m_stack.reset();
        QVERIFY(closed);
    }
};

CORVANE_TEST_MAIN(TestNoticeArea)
#include "tst_notice_area.moc"
