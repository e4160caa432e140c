/*
 * Moves both strings into the object, which has no setters, so they stay as given.
 */
#include "package_info.h"

#include <utility>

namespace corvane::platform {

PackageInfo::PackageInfo(QString version, QString buildNumber, QObject* parent)
    : QObject(parent)
    , m_version(std::move(version))
    , m_buildNumber(std::move(buildNumber))
{
}

} // namespace corvane::platform

#include "moc_package_info.cpp"
