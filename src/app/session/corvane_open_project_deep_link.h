#pragma once

#include <QString>

#include <optional>

namespace corvane::session {

// An open-project link of the web frontend:
// corvane://open-project?projectId=<id>&organizationSlug=<slug>.
struct CorvaneOpenProjectDeepLink {
    QString projectId; // never empty
    std::optional<QString> organizationSlug; // never empty text

    friend bool operator==(const CorvaneOpenProjectDeepLink&, const CorvaneOpenProjectDeepLink&) = default;
};

// The link, or none when the text is no open-project link: the scheme
// "corvane", the host or the path "open-project" (any letter case, a leading
// "/" allowed in the path) and a non-blank "projectId". Query values are
// trimmed; a blank "organizationSlug" counts as absent.
std::optional<CorvaneOpenProjectDeepLink> parseCorvaneOpenProjectDeepLink(const QString& uri);

} // namespace corvane::session
