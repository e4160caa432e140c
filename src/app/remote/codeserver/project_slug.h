#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane::remote {

// A project's slug, which names the project's folder below the workspace
// root. A slug from outside (a path segment of a request) is normalised once,
// where it comes in, and only that value travels on; the same folder-name
// rule guards every place that makes a folder of a slug.
class ProjectSlug final {
public:
    ProjectSlug() = delete;

    // One folder name that stays where it is put: not empty, at most 255
    // bytes in UTF-8, no "/", "\" or control character, and not made only of
    // dots and blanks (".", "..", ". ." and the like).
    static bool isSingleFolderName(const QString& name);

    enum class Verdict { valid, undecodable, refused };
    struct Normalised {
        Verdict verdict = Verdict::refused;
        QString slug; // when valid
        QString problem; // otherwise, for the answer
    };
    // The slug of a raw (percent-encoded) path segment: decoded once (every
    // escape two hexadecimal digits, the bytes UTF-8), then refused when it
    // has white space at either end or breaks the folder-name rule.
    static Normalised fromPathSegment(const QByteArray& rawSegment);
};

} // namespace corvane::remote
