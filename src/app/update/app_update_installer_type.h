#pragma once

#include <QString>

namespace corvane::update {

// The kind of an update download. Only a disk image installs on this
// platform; the others come from the manifests of other platforms.
class AppUpdateInstallerType final {
public:
    enum Value { dmg, exe, deb, unknown };

    AppUpdateInstallerType() = delete;

    // The value whose name equals the text, trimmed and lower-cased; unknown
    // for any other text.
    static Value fromString(const QString& text);
    static QString name(Value value);
};

} // namespace corvane::update
