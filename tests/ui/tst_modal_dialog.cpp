/*
 * Follows a dialog's answer from the click, key press or teardown that ends it to the coroutine
 * that awaits it. Each awaiting test starts openAndRecord() detached and then watches a shared
 * Answer while the event loop runs. The outcomes told apart are a value, no value, and no answer
 * yet. The stack is built afresh for every test and is not the root unless a test makes it so.
 */
#include "support/test_environment.h"
#include "ui_test_fixture.h"

#include "core/async.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/route_stack.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace corvane::ui;

namespace {

// Two fields because an empty value is itself an answer: arrived false means still waiting,
// arrived true with no value means dismissed.
struct Answer {
    bool arrived = false;
    std::optional<bool> value;
};

// The opener: awaits the dialog's answer as a screen would.
QCoro::Task<> openAndRecord(ModalDialog* dialog, RouteStack* stack, std::shared_ptr<Answer> answer)
{
    // The value is stored before the flag is raised, so whoever sees arrived may read value. The
    // shared pointer keeps the record alive even if the test function has returned before the
    // coroutine resumes.
    answer->value = co_await showDialog<bool>(dialog, stack);
    answer->arrived = true;
}

ModalDialog* confirmation(QPushButton** yes = nullptr)
{
    auto* dialog = new ModalDialog;
    dialog->contentLayout()->addWidget(new QLabel(QStringLiteral("Open the page?")));
    auto* button = new QPushButton(QStringLiteral("Open"));
    // The dialog is the context object, so the connection ends with it and the lambda cannot run
    // on a deleted dialog.
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog] { dialog->done(true); });
    dialog->contentLayout()->addWidget(button);
    if (yes)
        *yes = button;
    return dialog;
}

} // namespace

class TestModalDialog : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RouteStack> m_stack;

private slots:
    void init()
    {
        m_stack = corvane::testing::makeOneScreenStack();
        m_stack->show();
    }
    void cleanup() { m_stack.reset(); }

    void theResultReachesTheAwaitingOpener()
    {
        QPushButton* yes = nullptr;
        ModalDialog* dialog = confirmation(&yes);
        auto answer = std::make_shared<Answer>();
        corvane::core::spawnDetached(openAndRecord(dialog, m_stack.get(), answer));
        // No waiting is needed: the coroutine runs inside spawnDetached() up to its first
        // suspension, and by then the dialog is open.
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_VERIFY(answer->arrived);
        QCOMPARE(answer->value, std::optional<bool>(true));
        QVERIFY(m_stack->openDialogs().isEmpty());
    }

    void scrimAndEscapeFollowOneRule_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("useEscape");
        QTest::newRow("dismissible, click outside") << true << false;
        QTest::newRow("dismissible, Esc") << true << true;
        QTest::newRow("fixed, click outside") << false << false;
        QTest::newRow("fixed, Esc") << false << true;
    }
    void scrimAndEscapeFollowOneRule()
    {
        QFETCH(bool, dismissible);
        QFETCH(bool, useEscape);
        ModalDialog* dialog = confirmation();
        dialog->setBarrierDismissible(dismissible);
        // Watches for deletion, because a dismissed dialog is destroyed later from the event loop.
        QPointer<ModalDialog> guarded(dialog);
        auto answer = std::make_shared<Answer>();
        corvane::core::spawnDetached(openAndRecord(dialog, m_stack.get(), answer));

        // A click on the card never closes it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->surface()->geometry().center());
        QVERIFY(!dialog->isFinished());

        if (useEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        // Gives a wrongly sent answer the chance to arrive, so that the checks of the fixed case
        // below mean something.
        QCoreApplication::processEvents();
        if (dismissible) {
            QTRY_VERIFY(answer->arrived);
            // Dismissal yields no value, which differs from the false that done(false) sends.
            QVERIFY(!answer->value.has_value());
            QTRY_VERIFY(guarded.isNull());
        } else {
            QVERIFY(!answer->arrived);
            QVERIFY(dialog->isVisible());
            QCOMPARE(m_stack->openDialogs().size(), 1);
            // Barring the scrim and Esc does not bar done(): the code can still close a fixed
            // dialog, and the opener gets its false.
            dialog->done(false);
            QTRY_VERIFY(answer->arrived);
            QCOMPARE(answer->value, std::optional<bool>(false));
        }
    }

    void scrimDimsTheScreenBelow()
    {
        ModalDialog* dialog = confirmation();
        dialog->open(m_stack.get());
        const QImage image = m_stack->grab().toImage();
        // Black at 54 % over the screen's light background.
        const QColor corner = image.pixelColor(3, 3);
        // Even pure white dimmed this way comes to 255 x 0.46, about 117, which stays below 140;
        // an undimmed light screen would lie well above it.
        QVERIFY2(corner.lightness() < 140, qPrintable(corner.name()));
        dialog->dismissWithoutResult();
    }

    void openerGetsNoResultWhenTheStackGoes()
    {
        ModalDialog* dialog = confirmation();
        auto answer = std::make_shared<Answer>();
        corvane::core::spawnDetached(openAndRecord(dialog, m_stack.get(), answer));
        // Destroying the stack under an open dialog must still resume the opener, or it would wait
        // for ever.
        m_stack.reset();
        QTRY_VERIFY(answer->arrived);
        QVERIFY(!answer->value.has_value());
    }

    void withoutRouteStackTheDialogAnswersAtOnce()
    {
        // init() has made a stack, but no one called makeRoot() on it, so a null stack argument
        // finds nothing to open on.
        QVERIFY(!RouteStack::root());
        auto answer = std::make_shared<Answer>();
        QPointer<ModalDialog> dialog = confirmation();
        corvane::core::spawnDetached(openAndRecord(dialog, nullptr, answer));
        // Checked without waiting: the coroutine has run to its end inside spawnDetached(). Only
        // the deletion of the dialog is left to the event loop.
        QVERIFY(answer->arrived);
        QVERIFY(!answer->value.has_value());
        QTRY_VERIFY(dialog.isNull());
    }

    void theRootStackServesWhenNoneIsNamed()
    {
        m_stack->makeRoot();
        QPushButton* yes = nullptr;
        ModalDialog* dialog = confirmation(&yes);
        auto answer = std::make_shared<Answer>();
        corvane::core::spawnDetached(openAndRecord(dialog, nullptr, answer));
        // The null argument has led to the root stack, which now holds the dialog.
        QCOMPARE(m_stack->openDialogs().size(), 1);
        yes->click();
        QTRY_VERIFY(answer->arrived);
        QCOMPARE(answer->value, std::optional<bool>(true));
    }
};

CORVANE_TEST_MAIN(TestModalDialog)
#include "tst_modal_dialog.moc"
