#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace corvane::testing {

// What the demo peers answer, read from one JSON file: the signed-in user,
// the organizations with their projects (and each project's repositories),
// one provisioned workspace with its bootstrap and agent tokens, the Git
// token the backend hands out, and the homepage's version manifests. The
// file is only read, never run; a member of the wrong kind fails the load
// with the place it was found. Texts may name the peers' addresses as
// "{backend}", "{signIn}", "{homepage}" and "{git}" (see withAddresses()).
class DemoScenario final {
public:
    struct Workspace {
        QString id;
        QString organizationId;
        QString bootstrapToken;
        QString agentToken;
        QJsonObject entry; // as GET /my/workspaces lists it
        QJsonObject config; // GET /workspace-agent/<id>/config
    };

    struct GitAccess {
        QString username;
        QString patName;
        QString token;
        QString expiresAt; // empty: no expiry
    };

    // Raises core::AppException (file) or core::JsonFormatError (content).
    static DemoScenario fromFile(const QString& path);
    static DemoScenario fromJson(const QJsonObject& root);

    // The scenario with every "{name}" in its texts replaced by the value of
    // that name.
    DemoScenario withAddresses(const QHash<QString, QString>& addresses) const;

    QJsonObject user() const { return m_user; }
    // As GET /my/organizations answers: without the nested projects, with
    // "projectCount".
    QJsonArray organizations() const { return m_organizations; }
    QHash<QString, QJsonArray> projectsByOrganization() const { return m_projects; }
    // Per project id, as GET /my/local-app/projects/<id>/clone-repositories
    // answers.
    QHash<QString, QJsonObject> cloneRepositories() const { return m_cloneRepositories; }
    Workspace workspace() const { return m_workspace; }
    GitAccess git() const { return m_git; }
    // Per file name, such as "local-client-version.json".
    QHash<QString, QJsonObject> manifests() const { return m_manifests; }

private:
    explicit DemoScenario(const QJsonObject& root);

    QJsonObject m_root;
    QJsonObject m_user;
    QJsonArray m_organizations;
    QHash<QString, QJsonArray> m_projects;
    QHash<QString, QJsonObject> m_cloneRepositories;
    Workspace m_workspace;
    GitAccess m_git;
    QHash<QString, QJsonObject> m_manifests;
};

} // namespace corvane::testing
