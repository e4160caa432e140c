#pragma once

#include "workspace/models/git_connection_status.h"
#include "workspace/models/gitlab_cli_connection_status.h"

#include <QCoroTask>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QString>

#include <chrono>

namespace corvane::workspace {

class GitlabPublicConfigLoader;

// Checks a Git token against the Git server's API (header "PRIVATE-TOKEN").
// Every request has a time limit, follows no redirect (the token would go
// along), and goes only to an https API address, or plain http on this
// computer's loopback address. The checks never fail towards the caller.
class GitTokenInspector final {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::seconds(15);
    static inline const QString defaultMissingTokenMessage
        = QStringLiteral("Auf diesem Rechner ist noch kein Git Token hinterlegt.");

    // The loader must outlive the inspector.
    explicit GitTokenInspector(
        GitlabPublicConfigLoader& gitlabConfig, std::chrono::milliseconds timeLimit = defaultTimeLimit);
    Q_DISABLE_COPY_MOVE(GitTokenInspector)

    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

    QCoro::Task<GitConnectionStatus> inspectGitToken(
        QString token, QString missingTokenMessage = defaultMissingTokenMessage);
    QCoro::Task<GitlabCliConnectionStatus> inspectGitlabCliConnection(QString token);

    // The German label of the time left until the expiry: "abgelaufen", or
    // whole days, hours or minutes (1 to 59) with the unit's word.
    static QString remainingValidityLabel(const QDateTime& expiry, const QDateTime& now = QDateTime::currentDateTime());

private:
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    QCoro::Task<Answer> get(QString url, QString token);

    GitlabPublicConfigLoader& m_gitlabConfig;
    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace corvane::workspace
