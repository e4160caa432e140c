#pragma once

#include <QString>

namespace corvane::core {

// The app's version, filled once at start-up from the package information.
class AppVersionInfo final {
public:
    // Blank values read as "0.0.0" and "0". A second call does nothing.
    static void initialize(const QString& version, const QString& buildNumber);
    static bool isInitialized();

    static QString version();
    static QString buildNumber();
    // The version, or version + "-" + build number when that is not "0".
    static QString versionLabel();

    static void resetForTesting();
};

} // namespace corvane::core
