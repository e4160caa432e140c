#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

// What a workspace snapshot was built for: the selected organization and the
// ids of its projects as the session held them. A load begun for one
// context stores its result only while the session still holds that
// context; during an organization switch the session holds the new
// organization with the old projects for a moment, which is a context of
// its own that no switch ends in.
struct SnapshotContext {
    std::optional<QString> organizationId;
    QStringList projectIds;

    static SnapshotContext of(const session::AuthSessionService& session);

    friend bool operator==(const SnapshotContext&, const SnapshotContext&) = default;
};

} // namespace corvane::ui
