/*
 * Works out once whether the process runs in a workspace, and which API URL follows from that. The
 * launch flag or a readable context file switches workspace mode on; load() caches the context,
 * and apiBackendUrl() builds on it and caches its own result. Launch arguments must therefore be
 * parsed before the first call of either.
 */
#include "workspace_context_service.h"

#include "workspace_backend_url.h"

#include <QFile>
#include <QJsonDocument>

namespace corvane::core {

namespace {

// The provisioning writes texts; a member of another JSON kind is treated as
// absent rather than turned into some text.
std::optional<QString> textMember(const std::optional<QJsonObject>& object, const QString& name)
{
    if (!object)
        return std::nullopt;
    const QJsonValue value = object->value(name);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

void WorkspaceContextService::parseLaunchArguments(const QStringList& arguments)
{
    // The match is exact and case-sensitive; parsing again replaces the earlier flag.
    m_launchFlag = arguments.contains(QStringLiteral("--workspace-mode"));
}

const WorkspaceContext& WorkspaceContextService::load()
{
    if (m_context)
        return *m_context;
    const std::optional<QJsonObject> file = readContextFile();
    // Either sign is enough. Even an empty JSON object counts as a file, and the flag alone gives
    // a workspace whose id and backend URL are absent.
    if (!file && !m_launchFlag) {
        m_context = WorkspaceContext::localContext();
        return *m_context;
    }
    WorkspaceContext context;
    context.mode = WorkspaceRuntimeMode::workspace;
    context.workspaceCorvaneId = textMember(file, QStringLiteral("workspaceCorvaneId"));
    context.backendUrl = textMember(file, QStringLiteral("backendUrl"));
    // Both token paths are filled in without checking that the files exist.
    context.agentTokenPath = corvaneConfigPath(QStringLiteral("workspace-agent.token"));
    context.bootstrapTokenPath = corvaneConfigPath(QStringLiteral("workspace-bootstrap.token"));
    m_context = context;
    return *m_context;
}

QString WorkspaceContextService::apiBackendUrl(const QString& compiledUrl)
{
    // The first call settles the answer: a different compiledUrl passed later has no effect.
    if (m_apiBackendUrl)
        return *m_apiBackendUrl;
    const WorkspaceContext& context = load();
    m_apiBackendUrl = WorkspaceBackendUrl::resolve(compiledUrl, context.backendUrl, context.isWorkspace());
    return *m_apiBackendUrl;
}

QString WorkspaceContextService::corvaneConfigPath(const QString& fileName)
{
    // An unset HOME reads as empty, which leaves a path starting at "/Library".
    return qEnvironmentVariable("HOME") + QStringLiteral("/Library/Application Support/corvane/") + fileName;
}

std::optional<QJsonObject> WorkspaceContextService::readContextFile() const
{
    QFile file(corvaneConfigPath(QStringLiteral("workspace-context.json")));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Broken JSON, or a root that is an array, counts the same as no file, so without the flag the
    // process stays in local mode.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace corvane::core

#include "moc_workspace_context_service.cpp"
