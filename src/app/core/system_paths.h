#pragma once

#include <QString>

namespace corvane::core {

// Where the fixed absolute paths of the system live (/usr/bin/swift,
// /Applications, /opt/homebrew/bin, ...). A release build uses the paths as
// they stand; tests hand services a value that puts every such path under a
// fixture tree. Services take this value when they are built; nothing reads
// it from the environment.
class SystemPaths final {
public:
    // The real system: path("/usr/bin/swift") is "/usr/bin/swift".
    static SystemPaths system();
    // Every fixed path below the given folder: path("/usr/bin/swift") is
    // root + "/usr/bin/swift".
    static SystemPaths under(const QString& root);

    // The location of a fixed absolute path ("/..." ) on this system.
    QString path(const QString& absolutePath) const;
    // Empty for the real system.
    const QString& root() const { return m_root; }

private:
    explicit SystemPaths(QString root);
    QString m_root;
};

} // namespace corvane::core
