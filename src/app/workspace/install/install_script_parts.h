#pragma once

#include <QString>

namespace corvane::workspace {

// Shell text that several install scripts share.
class InstallScriptParts final {
public:
    // A curl command that downloads over HTTPS only (redirects too), fails on
    // an HTTP error and writes the body to the output. Both arguments are
    // shell words as they go into the script (a quoted text or "$variable").
    static QString httpsDownload(const QString& urlWord, const QString& outputWord);

    // Defines _cv_sha256_matches FILE DIGEST: true when the file's SHA-256
    // digest (sha256sum, or macOS's shasum) is the given one; prints why
    // not otherwise.
    static QString sha256Function();

    // Defines _cv_single_quote TEXT: prints the text as one single-quoted
    // shell word, so that it can be written into a start-up file without
    // being expanded there.
    static QString singleQuoteFunction();
};

} // namespace corvane::workspace
