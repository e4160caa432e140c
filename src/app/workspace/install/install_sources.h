#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace corvane::workspace {

// Where the install scripts download from, and how long the Xcode Command
// Line Tools step waits for the system installer. A release build takes the
// defaults; tests point them at fixtures and shorten the wait.
struct InstallSources {
    // The public Git host of the asdf plug-in repositories.
    static QString defaultAsdfPluginHost();
    // The code-server project's install script.
    static QString defaultCodeServerInstallerUrl();
    // Google's Android repository, with the trailing "/".
    static QString defaultAndroidRepositoryUrl();
    // The SHA-256 digest that Google publishes for the fixed archive of the
    // Android command-line tools (commandlinetools-mac-11076708_latest.zip).
    static QString defaultAndroidCommandLineToolsSha256();
    // The same for the Linux archive (commandlinetools-linux-11076708_latest.zip).
    static QString defaultAndroidLinuxCommandLineToolsSha256();

    QString asdfPluginHost = defaultAsdfPluginHost();
    QString codeServerInstallerUrl = defaultCodeServerInstallerUrl();
    QString androidRepositoryUrl = defaultAndroidRepositoryUrl();
    QString androidCommandLineToolsSha256 = defaultAndroidCommandLineToolsSha256();
    QString androidLinuxCommandLineToolsSha256 = defaultAndroidLinuxCommandLineToolsSha256();
    // The cv CLI version manifest; none: the homepage's, read when a cv
    // install step is built (an unset HOMEPAGE_BASE_URL raises there).
    std::optional<QString> cvCliManifestUrl;

    // The Xcode Command Line Tools step looks every interval, at most for
    // the limit, whether the system installer has finished.
    std::chrono::seconds xcodeCltWaitLimit = std::chrono::seconds(1800);
    std::chrono::milliseconds xcodeCltPollInterval = std::chrono::seconds(5);
};

} // namespace corvane::workspace
