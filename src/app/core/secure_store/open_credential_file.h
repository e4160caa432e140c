#pragma once

#include <QString>

namespace corvane::core {

// A credential file (the store's file or its lock) as it was opened.
struct OpenedCredentialFile {
    // The open descriptor, which the caller closes; -1 when not opened.
    int descriptor = -1;
    // The open's errno when it failed (ENOENT: there is no such file).
    int error = 0;
    // Why the file is not used, naming its path; empty when it is open.
    QString refusal;
};

// Opens the file with the flags (and the mode, for a file that O_CREAT
// makes) without following a link in its place, which would send the tokens
// to, or read them from, a file that is not the store's, and only as a
// regular file: a FIFO or a device in its place is refused at once, where
// its open or read would wait for another program for good.
OpenedCredentialFile openCredentialFile(const QString& path, int flags, unsigned int mode = 0600);

} // namespace corvane::core
