/*
 * Creates the app's configuration folder below the given home and writes the context and the two
 * token files into it. The first failing step raises, so files written before it stay in place.
 */
#include "demo_workspace_files.h"

#include "core/app_exception.h"

#include <QDir>
#include <QJsonDocument>
#include <QSaveFile>

namespace corvane::testing {

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    // QSaveFile replaces the target only on commit(), so a failed write leaves an earlier file as
    // it was. The permissions come last because they are set on the final path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        throw core::AppException(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace

void writeDemoWorkspaceFiles(const QString& home, const DemoScenario::Workspace& workspace, const QString& backendUrl)
{
    const QString folder = home + QStringLiteral("/Library/Application Support/corvane");
    if (!QDir().mkpath(folder))
        throw core::AppException(QStringLiteral("cannot create %1").arg(folder));
    // The owner's execute bit is needed to enter the folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QJsonObject context { { "workspaceCorvaneId", workspace.id }, { "backendUrl", backendUrl } };
    writeFile(folder + QStringLiteral("/workspace-context.json"), QJsonDocument(context).toJson());
    writeFile(folder + QStringLiteral("/workspace-bootstrap.token"), workspace.bootstrapToken.toUtf8());
    writeFile(folder + QStringLiteral("/workspace-agent.token"), workspace.agentToken.toUtf8());
}

} // namespace corvane::testing
