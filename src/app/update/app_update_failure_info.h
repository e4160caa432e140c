#pragma once

#include <QString>

namespace corvane::update {

// An update that an earlier run could not install: the log its installer
// script wrote.
struct AppUpdateFailureInfo {
    QString logPath;
};

} // namespace corvane::update
