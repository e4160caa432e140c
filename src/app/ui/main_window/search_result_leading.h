#pragma once

#include "search_target.h"

#include <QWidget>

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

// The picture in front of a quick-search result, 36 x 36: the project's icon
// tile, the organization's logo, or a rounded tile with the glyph of the
// documentation or the section.
class SearchResultLeading final : public QWidget {
    Q_OBJECT
public:
    static constexpr int size = 36;

    SearchResultLeading(
        const session::AuthSessionService& session, const SearchTarget& target, QWidget* parent = nullptr);

    // The glyph of the tile; empty for projects and organizations.
    const QString& glyph() const { return m_glyph; }
    static QString glyphFor(const SearchTarget& target);

private:
    QString m_glyph;
};

} // namespace corvane::ui
