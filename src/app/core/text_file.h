#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::core {

// The whole content of a file. Raises AppException when it cannot be read.
QByteArray readFileContent(const QString& path);

// Creates the folder with its parents when it is missing. Raises
// AppException when that fails.
void createFolder(const QString& path);

// Replaces a file's content as one step: the bytes go to a temporary file
// beside it, which then takes the file's place, so a failed write leaves the
// old content whole. A link is followed and its target replaced; the file
// keeps its permissions. Raises AppException when the file cannot be written.
void writeFileAtomically(const QString& path, const QByteArray& content);

} // namespace corvane::core
