#pragma once

#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

namespace corvane::workspace {
class ToolInstallTask;
}

namespace corvane::debug_report {

// Help for a failed install job: a plain-text debug report written to the
// support folder, a mail draft to the support address naming that file, and
// revealing the file in the file manager. Stateless.
class SupportDebugService final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit SupportDebugService(QObject* parent = nullptr);
    // The context's probe limit bounds revealing a file.
    SupportDebugService(workspace::ProcessContext context, Clock clock, QObject* parent = nullptr);

    // Writes the report into the support folder (created with its parents)
    // and returns the file's path. A report written in the same second as an
    // earlier one for the same tool gets a "-2", "-3", ... before ".txt"
    // instead of replacing it. Raises DebugReportException when the folder
    // or the file cannot be written.
    QString writeDebugReport(const workspace::ToolInstallTask& task) const;
    QString buildDebugReport(const workspace::ToolInstallTask& task) const;

    // A mailto link to the support address with subject and body. Raises a
    // StateError when the build has no support address.
    QUrl buildMailtoUri(const QString& debugFilePath, const workspace::ToolInstallTask& task) const;
    // The mail body as it goes into the link (cut at 1,800 characters).
    QString buildMailBody(const QString& debugFilePath, const workspace::ToolInstallTask& task) const;

    // Selects the file in the file manager ("open -R path"); true when that
    // exits with 0. Never raises.
    QCoro::Task<bool> revealInFileManager(const QString& path) const;

    // key=value members joined by "&", each key and value percent-encoded as
    // a URI component (a blank is %20).
    static QString encodeMailtoQuery(const QList<std::pair<QString, QString>>& members);
    // $HOME/.config/corvane/support; "." stands in for an unset HOME.
    static QString supportDirectoryPath();
    // "debug-" + tool id (characters other than A-Z, a-z, 0-9, "_" and "-"
    // as "_") + "-" + the local time as YYYY-MM-DDTHH-MM-SS + ".txt".
    static QString reportFileName(const QString& executable, const QDateTime& now);

private:
    workspace::ProcessContext m_context;
    Clock m_clock;
};

} // namespace corvane::debug_report
