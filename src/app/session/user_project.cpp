#include "user_project.h"

#include "json_format_error.h"

#include <QJsonArray>

namespace corvane::session {

namespace {

QDateTime epochLocal()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime);
}

QDateTime parseCreatedAt(const std::optional<QString>& text)
{
    if (!text)
        return epochLocal();
    QString iso = text->trimmed();
    // A blank instead of the "T" between date and time is read as well.
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    const QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return epochLocal();
    if (parsed.timeSpec() == Qt::LocalTime)
        return parsed;
    return parsed.toUTC();
}

void checkRepositories(const QJsonObject& json)
{
    const QJsonValue repositories = json.value(QStringLiteral("repositories"));
    if (repositories.isUndefined() || repositories.isNull())
        return;
    if (!repositories.isArray())
        throw JsonFormatError(QStringLiteral("JSON member \"repositories\" is not a list."));
    for (const QJsonValue& entry : repositories.toArray()) {
        if (!entry.isObject())
            continue;
        json::optionalText(entry.toObject(), QStringLiteral("type"));
        json::optionalText(entry.toObject(), QStringLiteral("name"));
    }
}

} // namespace

UserProject UserProject::fromJson(const QJsonObject& json)
{
    checkRepositories(json);

    UserProject project;
    project.id = json::requiredText(json, QStringLiteral("id"));
    project.name = json::requiredText(json, QStringLiteral("name"));
    project.slug = json::requiredText(json, QStringLiteral("slug"));
    project.description = json::optionalText(json, QStringLiteral("description")).value_or(QString());
    project.gitlabGroupPath = json::optionalText(json, QStringLiteral("gitlabGroupPath")).value_or(QString());
    project.accessLevel = json::optionalText(json, QStringLiteral("accessLevel"));
    project.createdAt = parseCreatedAt(json::optionalText(json, QStringLiteral("createdAt")));
    project.iconUrl = json::optionalText(json, QStringLiteral("iconUrl"));
    return project;
}

bool UserProject::listsEqual(const QList<UserProject>& a, const QList<UserProject>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const UserProject& x = a.at(i);
        const UserProject& y = b.at(i);
        if (x.id != y.id || x.name != y.name || x.slug != y.slug || x.description != y.description
            || x.gitlabGroupPath != y.gitlabGroupPath || x.accessLevel != y.accessLevel || x.createdAt != y.createdAt
            || x.createdAt.timeSpec() != y.createdAt.timeSpec())
            return false;
    }
    return true;
}

} // namespace corvane::session
