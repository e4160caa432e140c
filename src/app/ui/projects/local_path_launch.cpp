/*
 * Awaits one of two folder-opening operations and turns an exception from either into a logged
 * error and a false result, so a caller handles a failure in one way.
 */
#include "local_path_launch.h"

#include "core/qb_logger.h"
#include "workspace/service/project_operations.h"

namespace corvane::ui {

QCoro::Task<bool> launchLocalPath(workspace::ProjectOperations& operations, QString path, bool inTerminal)
{
    try {
        // Only the chosen branch runs, so path is moved from once.
        QCoro::Task<bool> open = inTerminal ? operations.openProjectFolderInTerminal(std::move(path))
                                            : operations.openProjectFolderInFileManager(std::move(path));
        const bool opened = co_await std::move(open);
        co_return opened;
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[MainWindow] A project folder could not be opened"), std::current_exception());
    }
    co_return false;
}

} // namespace corvane::ui
