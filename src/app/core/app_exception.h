#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace corvane::core {

// Base of the errors that operations a user waits for raise: the message is
// shown to the user unchanged.
class AppException : public std::exception {
public:
    explicit AppException(QString message);

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A required setting or state is missing (such as a build setting that is not
// configured).
class StateError : public AppException {
public:
    using AppException::AppException;
};

// The text of an error object for logs and reports.
QString describeException(const std::exception_ptr& error);

} // namespace corvane::core
