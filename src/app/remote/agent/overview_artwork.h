#pragma once

#include <QString>

namespace corvane::remote {

// The overview page's own artwork, drawn once and inlined as data URLs (the
// page loads nothing from elsewhere).
class OverviewArtwork final {
public:
    OverviewArtwork() = delete;

    // The 160 x 160 PNG page and touch icon.
    static QString pageIconDataUrl();
    // The 36 x 36 PNG of "macos", "windows" or "linux"; empty for any other
    // key.
    static QString osIconDataUrl(const QString& osKey);
    // The 24 x 24 SVG of "stop", "open", "clone" or "play", drawn in the
    // current text colour; empty for any other name.
    static QString buttonIconSvg(const QString& name);
};

} // namespace corvane::remote
