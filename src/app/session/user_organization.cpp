#include "user_organization.h"

#include "json_format_error.h"

namespace corvane::session {

UserOrganization UserOrganization::fromJson(const QJsonObject& json)
{
    json::optionalText(json, QStringLiteral("description")); // checked, not kept

    UserOrganization organization;
    organization.id = json::requiredText(json, QStringLiteral("id"));
    organization.name = json::requiredText(json, QStringLiteral("name"));
    organization.slug = json::requiredText(json, QStringLiteral("slug"));
    organization.role = json::requiredText(json, QStringLiteral("role"));
    organization.projectCount = json::optionalWholeNumber(json, QStringLiteral("projectCount")).value_or(0);
    organization.logoUrl = json::optionalText(json, QStringLiteral("logoUrl"));
    return organization;
}

} // namespace corvane::session
