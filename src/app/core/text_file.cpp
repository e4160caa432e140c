#include "text_file.h"

#include "app_exception.h"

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

void writeFileAtomically(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw AppException(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
}

} // namespace corvane::core
