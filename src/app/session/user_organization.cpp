/*
 * Builds an organization from a JSON object through JsonReader. An error raised by any read leaves
 * fromJson at once, so the caller never gets a partly filled organization.
 */
#include "user_organization.h"

#include "core/json_format_error.h"
#include "core/json_reader.h"

namespace corvane::session {

UserOrganization UserOrganization::fromJson(const QJsonObject& json)
{
    const core::JsonReader reader(json);
    reader.optionalString(QStringLiteral("description")); // checked, not kept

    UserOrganization organization;
    organization.id = reader.requiredString(QStringLiteral("id"));
    organization.name = reader.requiredString(QStringLiteral("name"));
    organization.slug = reader.requiredString(QStringLiteral("slug"));
    organization.role = reader.requiredString(QStringLiteral("role"));
    // An absent count becomes 0 and cannot be told from a real zero; the logo URL stays optional
    // and keeps that difference.
    organization.projectCount = reader.optionalWholeNumber(QStringLiteral("projectCount")).value_or(0);
    organization.logoUrl = reader.optionalString(QStringLiteral("logoUrl"));
    return organization;
}

} // namespace corvane::session
