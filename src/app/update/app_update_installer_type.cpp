/*
 * Converts between installer kinds and their lower-case names; parsing compares with the names
 * that printing returns, so both directions stay in step.
 */
#include "app_update_installer_type.h"

namespace corvane::update {

AppUpdateInstallerType::Value AppUpdateInstallerType::fromString(const QString& text)
{
    const QString key = text.trimmed().toLower();
    // The text "unknown" needs no try: it falls through to that value.
    for (const Value value : { dmg, exe, deb }) {
        if (key == name(value))
            return value;
    }
    return unknown;
}

QString AppUpdateInstallerType::name(Value value)
{
    switch (value) {
    case dmg:
        return QStringLiteral("dmg");
    case exe:
        return QStringLiteral("exe");
    case deb:
        return QStringLiteral("deb");
    case unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace corvane::update
