/*
 * Turns the signals of an open file dialog into something a coroutine can wait for.
 * chooseFolderWithDialog() opens the dialog and suspends on a FolderDialogEnd, which resumes it on
 * whichever comes first, the finished signal or the dialog's destruction.
 */
#include "folder_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <coroutine>

namespace corvane::ui {

namespace {

// Resumes when the dialog finished, or when it was destroyed first (its
// window closed).
class FolderDialogEnd {
public:
    explicit FolderDialogEnd(QFileDialog* dialog)
        : m_dialog(dialog)
    {
    }

    // A dialog that is gone or not on screen has no end to wait for, and the result stays
    // Rejected; this is why open() comes before the await.
    bool await_ready() const { return !m_dialog || !m_dialog->isVisible(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        const auto resume = [this, waiting](int result) {
            // Both connections go first, so that deleting the dialog later cannot resume the
            // coroutine a second time. The result is stored before resume(), after which this
            // object may be gone.
            QObject::disconnect(m_finished);
            QObject::disconnect(m_destroyed);
            m_result = result;
            waiting.resume();
        };
        m_finished = QObject::connect(m_dialog, &QDialog::finished, m_dialog, resume);
        m_destroyed = QObject::connect(m_dialog, &QObject::destroyed, qApp, [resume] { resume(QDialog::Rejected); });
    }
    int await_resume() const { return m_result; }

private:
    QPointer<QFileDialog> m_dialog;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
    int m_result = QDialog::Rejected;
};

} // namespace

QCoro::Task<std::optional<QString>> chooseFolderWithDialog(QString initialPath, QString prompt)
{
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), prompt, initialPath);
    dialog->setObjectName(QStringLiteral("corvane-folder-dialog"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await FolderDialogEnd(dialog);
    if (!dialog)
        co_return std::nullopt;
    // Read before the dialog is let go, which is done with deleteLater() because this code may be
    // running inside the dialog's own finished signal.
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.first().trimmed().isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

} // namespace corvane::ui
