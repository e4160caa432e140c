#pragma once

#include "tool_description.h"
#include "tool_probes.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

namespace corvane::workspace {

// The Android SDK: where its home is (ANDROID_HOME, ANDROID_SDK_ROOT, the
// usual folders below the home folder) and whether it holds adb plus
// sdkmanager or a platform. The file tests are synchronous.
class AndroidSdkInspector final {
public:
    explicit AndroidSdkInspector(ToolProbes probes);

    QCoro::Task<DeveloperToolStatus> inspect() const;

    // The candidate homes in order, absolute, without blanks and repeats.
    QStringList sdkHomeCandidates() const;
    // The first candidate that holds platform-tools/adb, else the first
    // existing one.
    std::optional<QString> resolveSdkHome() const;

    // The SDK home when the row counts the SDK installed (isInstalledSdk of
    // resolveSdkHome); none otherwise. A removal checks with it what is left.
    std::optional<QString> installedSdkHome() const;
    // The home holds adb, and sdkmanager or a platform.
    static bool isInstalledSdk(const QString& home);

    static std::optional<QString> findAdbPath(const QString& home);
    static std::optional<QString> findSdkmanagerPath(const QString& home);
    static bool hasPlatform(const QString& home);
    static ToolDescription description();

private:
    ToolProbes m_probes;
};

} // namespace corvane::workspace
