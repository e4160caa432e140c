/*
 * Builds projects from JSON and compares lists of them. fromJson first checks the repositories,
 * which it does not keep, then fills the members through JsonReader. The creation time is more
 * lenient than the rest: a text that is no date falls back to the epoch instead of raising, so it
 * does not cost the whole project.
 */
#include "user_project.h"

#include "core/json_format_error.h"
#include "core/json_reader.h"

#include <QJsonArray>

namespace corvane::session {

namespace {

// A fixed fallback rather than the current time, so two loads of a project without a readable date
// compare equal in listsEqual.
QDateTime epochLocal()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime);
}

QDateTime parseCreatedAt(const std::optional<QString>& text)
{
    if (!text)
        return epochLocal();
    // Trimmed first because the separator is looked for at a fixed index: in "2024-05-01
    // 10:00:00Z" the blank stands at 10. A bare date has ten characters, thus no index 10, and
    // stays as it is.
    QString iso = text->trimmed();
    // A blank instead of the "T" between date and time is read as well.
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    const QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return epochLocal();
    // Without a zone or offset in the text the result is local time and is returned unconverted.
    if (parsed.timeSpec() == Qt::LocalTime)
        return parsed;
    // Offsets are brought to one form: "2024-05-01T12:00:00+02:00" becomes 10:00 UTC.
    return parsed.toUTC();
}

// Raises or returns nothing. A missing or null list passes and entries that are not objects are
// skipped, but an object whose "type" or "name" is of the wrong kind fails the whole project.
void checkRepositories(const QJsonObject& json)
{
    const QJsonValue repositories = json.value(QStringLiteral("repositories"));
    if (repositories.isUndefined() || repositories.isNull())
        return;
    if (!repositories.isArray())
        throw core::JsonFormatError::wrongKind(QStringLiteral("repositories"), QStringLiteral("eine Liste"));
    for (const QJsonValue& entry : repositories.toArray()) {
        if (!entry.isObject())
            continue;
        const core::JsonReader entryReader(entry.toObject());
        entryReader.optionalString(QStringLiteral("type"));
        entryReader.optionalString(QStringLiteral("name"));
    }
}

} // namespace

UserProject UserProject::fromJson(const QJsonObject& json)
{
    const core::JsonReader reader(json);
    checkRepositories(json);

    UserProject project;
    project.id = reader.requiredString(QStringLiteral("id"));
    project.name = reader.requiredString(QStringLiteral("name"));
    project.slug = reader.requiredString(QStringLiteral("slug"));
    project.description = reader.optionalString(QStringLiteral("description")).value_or(QString());
    project.gitlabGroupPath = reader.optionalString(QStringLiteral("gitlabGroupPath")).value_or(QString());
    project.accessLevel = reader.optionalString(QStringLiteral("accessLevel"));
    project.createdAt = parseCreatedAt(reader.optionalString(QStringLiteral("createdAt")));
    project.iconUrl = reader.optionalString(QStringLiteral("iconUrl"));
    return project;
}

// Compares position by position, so the same projects in another order count as different.
bool UserProject::listsEqual(const QList<UserProject>& a, const QList<UserProject>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const UserProject& x = a.at(i);
        const UserProject& y = b.at(i);
        // QDateTime compares instants only: 10:00 UTC equals 12:00 local time at +02:00. The time
        // spec is compared as well to tell the two forms apart.
        if (x.id != y.id || x.name != y.name || x.slug != y.slug || x.description != y.description
            || x.gitlabGroupPath != y.gitlabGroupPath || x.accessLevel != y.accessLevel || x.createdAt != y.createdAt
            || x.createdAt.timeSpec() != y.createdAt.timeSpec())
            return false;
    }
    return true;
}

} // namespace corvane::session
