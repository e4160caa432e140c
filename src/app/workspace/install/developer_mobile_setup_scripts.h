#pragma once

#include "core/system_paths.h"

#include <QString>
#include <QStringList>

namespace corvane::workspace {

class HomebrewShell;

// The two long bash scripts that prepare this computer for mobile app
// development: the Android SDK bootstrap (command-line tools, licences,
// packages, a default emulator, the shell profile block) and the Xcode
// set-up (xcodes, Xcode, xcode-select, licence, simulator runtimes). Both
// run with "set -euo pipefail".
class DeveloperMobileSetupScripts final {
public:
    struct AndroidSources {
        // Google's Android repository, ending in "/".
        QString repositoryUrl;
        // The platform's archive of the command-line tools in it.
        QString commandLineToolsArchive;
        // The SHA-256 digest of that archive: the archive is unpacked and
        // run only when it matches.
        QString commandLineToolsSha256;
        // The SDK folder when neither ANDROID_HOME nor ANDROID_SDK_ROOT
        // names one, as shell text.
        QString defaultSdkFolder;
        // The Java 17 folders tried after JAVA_HOME and asdf's, in order.
        QStringList javaHomes;
    };

    static inline const QString macOsCommandLineToolsArchive
        = QStringLiteral("commandlinetools-mac-11076708_latest.zip");
    static inline const QString linuxCommandLineToolsArchive
        = QStringLiteral("commandlinetools-linux-11076708_latest.zip");
    // Android Studio's defaults.
    static inline const QString macOsDefaultSdkFolder = QStringLiteral("${HOME}/Library/Android/sdk");
    static inline const QString linuxDefaultSdkFolder = QStringLiteral("${HOME}/Android/Sdk");
    // Android Studio's own runtime on macOS, then the system's.
    static inline const QStringList macOsJavaHomes
        = { QStringLiteral("/Applications/Android Studio.app/Contents/jbr/Contents/Home"),
              QStringLiteral("/usr/lib/jvm/java-17-openjdk"), QStringLiteral("/usr/lib/jvm/java-17") };
    static inline const QStringList linuxJavaHomes
        = { QStringLiteral("/usr/lib/jvm/java-17-openjdk"), QStringLiteral("/usr/lib/jvm/java-17") };
    static inline const QString defaultAvdName = QStringLiteral("corvane_api_35_pixel");
    static inline const QString xcodeVersion = QStringLiteral("26.5");

    // paths: where the fixed Java folders lie.
    static QString androidSdkBootstrapScript(const AndroidSources& sources, const core::SystemPaths& paths);
    // The package arguments of sdkmanager, one per line: two blanks, the id
    // in double quotes, a blank and a backslash.
    static QString androidSdkPackagesScript();
    // paths: where /Applications/Xcode.app lies.
    static QString xcodeSetupScript(const HomebrewShell& homebrew, const core::SystemPaths& paths);
};

} // namespace corvane::workspace
