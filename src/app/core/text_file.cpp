/*
 * Reads and writes whole files and creates folders, turning failures to open, create or write into
 * AppException with the path in the message.
 */
#include "text_file.h"

#include "app_exception.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace corvane::core {

QByteArray readFileContent(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    return file.readAll();
}

void createFolder(const QString& path)
{
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(path))
        throw AppException(QStringLiteral("The folder %1 cannot be created.").arg(path));
}

void writeFileAtomically(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    // The target changes only in commit(). After a failed open or a short write it is not reached,
    // and QSaveFile discards the temporary file when it is destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw AppException(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
}

} // namespace corvane::core
