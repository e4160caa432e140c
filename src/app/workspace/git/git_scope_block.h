#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::workspace {

// The marked block in the user's global Git configuration that includes the
// workspace Git configuration for repositories below the workspace root only:
//
//   # BEGIN corvane workspace git scope
//   [includeIf "gitdir:<root>/"]
//   	path = <workspace configuration>
//   # END corvane workspace git scope
//
// Paths are written in Git's configuration syntax: characters that Git would
// read as a glob in the gitdir condition (* ? [ \) are escaped, a double
// quote or backslash in a name is escaped, and a value holding a comment
// character (# ;) or quote is written quoted. A path with a line break
// cannot be written and is refused.
class GitScopeBlock final {
public:
    static inline const QString beginMarker = QStringLiteral("# BEGIN corvane workspace git scope");
    static inline const QString endMarker = QStringLiteral("# END corvane workspace git scope");

    // The four lines joined with "\n", without a final line break. Raises
    // core::AppException for a path holding a line break or NUL.
    static QString build(const QString& gitdirPath, const QString& configPath);

    // The file's bytes with the block as its last section, after one empty
    // line: a block found elsewhere (each complete BEGIN...END) is taken out
    // and the text around it closes up with one line break. The result ends
    // with "\n", and a file that is already so comes back byte for byte.
    // Works on the bytes as they are (only ASCII white space at the ends and
    // around a taken-out block is trimmed), so a file in any encoding keeps
    // every other byte.
    static QByteArray replace(const QByteArray& text, const QByteArray& block);

    // The text does not end with a line end, nor with the block's END
    // marker: a writer's last line that may not be finished yet, which stays
    // where it is until it is.
    static bool endsInAnUnfinishedLine(const QByteArray& text);

    // Where the text after the last block (as replace() recognises one)
    // starts: right after its END marker; 0 where the text holds none.
    static qsizetype endOfTheBlock(const QByteArray& text);

    // A path as the gitdir pattern of an includeIf section name.
    static QString gitdirCondition(const QString& gitdirPath);
    // A path as a configuration value.
    static QString configValue(const QString& path);
};

} // namespace corvane::workspace
