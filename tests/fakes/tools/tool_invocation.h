#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace corvane::testing {

// One recorded call of a fake tool.
struct ToolInvocation {
    // The name the tool was added with ("git", "/usr/bin/osascript").
    QString tool;
    QStringList arguments;
    // Everything the tool read on its standard input (it reads to the end).
    QByteArray standardInput;
    QHash<QString, QString> environment;
    QString workingDirectory;
    qint64 processId = 0;
};

} // namespace corvane::testing
