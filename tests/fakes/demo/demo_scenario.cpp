/*
 * Turns a JSON file into checked values that the demo peers can serve. Loading goes from file to
 * document to the private constructor, which reads each section, fails at the first error and
 * derives the lists and per-id tables the getters return. The unchanged root object is kept beside
 * them, so withAddresses() can replace placeholders in it and build a second scenario through the
 * same constructor. Helpers check the kind of a member, and a wrapper puts the place in front of a
 * format error.
 */
#include "demo_scenario.h"

#include "core/app_exception.h"
#include "core/json_format_error.h"
#include "core/json_reader.h"

#include <QFile>
#include <QJsonDocument>
#include <QSet>

namespace corvane::testing {

namespace {

using core::JsonFormatError;
using core::JsonReader;

// Runs a read of the member at `place` and names that place in a format error.
template <typename Read> auto at(const QString& place, Read read)
{
    // Nested calls add their places from the inside out, as in "scenario demo.json:
    // organizations[0].projects[1]: ...". Exceptions of other types pass through unchanged.
    try {
        return read();
    } catch (const JsonFormatError& error) {
        throw JsonFormatError(place + QStringLiteral(": ") + error.message());
    }
}

QJsonValue member(
    const QJsonObject& object, const QString& key, QJsonValue::Type type, const QString& kind, bool required)
{
    const QJsonValue value = object.value(key);
    // Null counts as missing for an optional member. The null value returned here becomes an empty
    // object or list in the two helpers below.
    if ((value.isUndefined() || value.isNull()) && !required)
        return {};
    // A required member that is missing is undefined and so fails here too, as does an optional
    // one that is present with the wrong kind.
    if (value.type() != type)
        throw JsonFormatError::wrongKind(key, kind);
    return value;
}

QJsonObject objectMember(const QJsonObject& object, const QString& key, bool required = true)
{
    return member(object, key, QJsonValue::Object, QStringLiteral("ein Objekt"), required).toObject();
}

QJsonArray arrayMember(const QJsonObject& object, const QString& key, bool required = true)
{
    return member(object, key, QJsonValue::Array, QStringLiteral("eine Liste"), required).toArray();
}

void requireTexts(const QJsonObject& object, const QStringList& keys)
{
    // The texts read are thrown away; the reads are there only for the error they raise.
    const JsonReader reader(object);
    for (const QString& key : keys)
        reader.requiredString(key);
}

// Walks lists and objects down to their texts and returns a changed copy; numbers, booleans, null
// and object keys stay as they are.
QJsonValue substituted(const QJsonValue& value, const QHash<QString, QString>& addresses)
{
    if (value.isString()) {
        QString text = value.toString();
        for (auto it = addresses.constBegin(); it != addresses.constEnd(); ++it)
            text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
        return text;
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& element : value.toArray())
            array.append(substituted(element, addresses));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        // Only values are assigned and no key is added or removed, so the iterator stays valid.
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = substituted(it.value(), addresses);
        return object;
    }
    return value;
}

} // namespace

DemoScenario DemoScenario::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw core::AppException(QStringLiteral("cannot read the scenario %1: %2").arg(path, file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw JsonFormatError(QStringLiteral("scenario %1 is not JSON: %2 at byte %3")
                                  .arg(path, parseError.errorString())
                                  .arg(parseError.offset));
    }
    // Valid JSON can also be a list at the top, which would otherwise turn into an empty object.
    if (!document.isObject())
        throw JsonFormatError(QStringLiteral("scenario %1 must hold one JSON object").arg(path));
    return at(QStringLiteral("scenario ") + path, [&] { return fromJson(document.object()); });
}

DemoScenario DemoScenario::fromJson(const QJsonObject& root)
{
    return DemoScenario(root);
}

DemoScenario::DemoScenario(const QJsonObject& root)
    : m_root(root)
{
    m_user = at(QStringLiteral("user"), [&] {
        const QJsonObject user = objectMember(root, QStringLiteral("user"));
        requireTexts(user, { "id", "username", "email", "name" });
        return user;
    });

    // Collected across all organizations, because the clone repositories are stored by project id
    // alone and a second use of an id would replace the first entry.
    QSet<QString> projectIds;
    const QJsonArray organizations = arrayMember(root, QStringLiteral("organizations"));
    for (qsizetype o = 0; o < organizations.size(); ++o) {
        const QString place = QStringLiteral("organizations[%1]").arg(o);
        // A changeable copy, as the nested projects are taken out of it further down.
        QJsonObject organization = at(place, [&] {
            const QJsonObject object = JsonReader::objectElement(organizations.at(o));
            requireTexts(object, { "id", "name", "slug", "role" });
            return object;
        });
        const QString organizationId = organization.value("id").toString();
        // The projects table also serves as the record of ids seen. That works because every
        // organization is inserted, even one without projects.
        if (m_projects.contains(organizationId))
            throw JsonFormatError(place + QStringLiteral(": the id %1 is taken twice").arg(organizationId));
        const QJsonArray projects
            = at(place, [&] { return arrayMember(organization, QStringLiteral("projects"), false); });
        for (qsizetype p = 0; p < projects.size(); ++p) {
            const QString projectPlace = place + QStringLiteral(".projects[%1]").arg(p);
            const QJsonObject project = at(projectPlace, [&] {
                const QJsonObject object = JsonReader::objectElement(projects.at(p));
                requireTexts(object, { "id", "name", "slug" });
                // A project may leave out its repositories, but each one listed needs a name.
                const QJsonArray repositories = arrayMember(object, QStringLiteral("repositories"), false);
                for (const QJsonValue& repository : repositories)
                    requireTexts(JsonReader::objectElement(repository), { "name" });
                return object;
            });
            const QString projectId = project.value("id").toString();
            if (projectIds.contains(projectId))
                throw JsonFormatError(projectPlace + QStringLiteral(": the id %1 is taken twice").arg(projectId));
            projectIds.insert(projectId);
            // Members the project leaves out become an empty text or an empty list, so every entry
            // has the same four members.
            m_cloneRepositories.insert(projectId,
                QJsonObject { { "organizationId", organizationId }, { "projectId", projectId },
                    { "gitlabGroupPath", project.value("gitlabGroupPath").toString() },
                    { "repositories", project.value("repositories").toArray() } });
        }
        m_projects.insert(organizationId, projects);
        organization.remove(QStringLiteral("projects"));
        // A count given in the file wins; otherwise two listed projects give a projectCount of 2.
        if (!organization.contains(QStringLiteral("projectCount")))
            organization.insert(QStringLiteral("projectCount"), projects.size());
        m_organizations.append(organization);
    }

    // The lambda fills the fields directly and returns nothing, which at() allows because its
    // return type is deduced.
    at(QStringLiteral("workspace"), [&] {
        const QJsonObject workspace = objectMember(root, QStringLiteral("workspace"));
        requireTexts(workspace, { "id", "organizationId", "bootstrapToken", "agentToken" });
        const JsonReader reader(workspace);
        m_workspace.id = reader.requiredString("id");
        m_workspace.organizationId = reader.requiredString("organizationId");
        m_workspace.bootstrapToken = reader.requiredString("bootstrapToken");
        m_workspace.agentToken = reader.requiredString("agentToken");
        // The listed entry is built from chosen members only, so the bootstrap and agent tokens do
        // not appear in it.
        m_workspace.entry = { { "id", m_workspace.id }, { "organizationId", m_workspace.organizationId } };
        if (const std::optional<QString> name = reader.optionalString("name"))
            m_workspace.entry.insert("name", *name);
        // Without a "config" member this is an empty object, not an error.
        m_workspace.config = objectMember(workspace, QStringLiteral("config"), false);
    });

    at(QStringLiteral("git"), [&] {
        const JsonReader reader(objectMember(root, QStringLiteral("git")));
        m_git.token = reader.requiredString("token");
        m_git.username = reader.string("username");
        m_git.patName = reader.string("patName");
        m_git.expiresAt = reader.string("expiresAt");
    });

    at(QStringLiteral("manifests"), [&] {
        const QJsonObject manifests = objectMember(root, QStringLiteral("manifests"));
        // Every member has to be an object, and its key is kept as the manifest's file name.
        for (auto it = manifests.constBegin(); it != manifests.constEnd(); ++it)
            m_manifests.insert(it.key(), objectMember(manifests, it.key()));
    });
}

DemoScenario DemoScenario::withAddresses(const QHash<QString, QString>& addresses) const
{
    // Building from the root again repeats every check on the replaced texts and keeps derived
    // values, such as the ids used as keys, in step with them. This scenario stays unchanged and
    // can be filled again with other addresses.
    return DemoScenario(substituted(m_root, addresses).toObject());
}

} // namespace corvane::testing
