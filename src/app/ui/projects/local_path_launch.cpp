#include "local_path_launch.h"

#include "core/qb_logger.h"
#include "ui/main/main_window_services.h"

namespace corvane::ui {

QCoro::Task<bool> launchLocalPath(std::shared_ptr<MainWindowServices> services, QString path, bool inTerminal)
{
    try {
        QCoro::Task<bool> open = inTerminal ? services->openPathInTerminal(std::move(path))
                                            : services->openPathInFileManager(std::move(path));
        const bool opened = co_await std::move(open);
        co_return opened;
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[MainWindow] A project folder could not be opened"), std::current_exception());
    }
    co_return false;
}

} // namespace corvane::ui
