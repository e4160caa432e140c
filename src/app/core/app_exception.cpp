/*
 * Keeps each message as UTF-8 too, so the pointer from what() stays valid as long as the error.
 */
#include "app_exception.h"

#include <utility>

namespace corvane::core {

AppException::AppException(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

QString describeException(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        // The type behind an exception_ptr shows only when rethrown; AppException is caught before
        // its base class.
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace corvane::core
