#pragma once

#include "remote/codeserver/code_server_instance.h"
#include "remote/config/remote_development_config_service.h"

#include "platform/plugins/memory_preference_store.h"

#include <QCoreApplication>
#include <QList>

#include <memory>

namespace corvane::fuzz {

// What the fuzz targets share: the application object, the agent's
// configuration as on a cloud workspace (its public host and overview URL
// count for the Host and Origin rules), and three running projects
// ("shop", "docs", "a b"), each with its code-server on 127.0.0.1:9001. The
// configuration goes before the preferences and the application object.
struct FuzzWorld {
    explicit FuzzWorld(const char* programName);
    Q_DISABLE_COPY_MOVE(FuzzWorld)

    std::unique_ptr<QCoreApplication> application;
    platform::MemoryPreferenceStore preferences;
    std::unique_ptr<remote::RemoteDevelopmentConfigService> config;
    QList<remote::CodeServerInstance> instances;
};

} // namespace corvane::fuzz
