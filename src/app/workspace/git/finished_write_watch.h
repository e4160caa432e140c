#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvane::workspace {

// Tells when one of a few files has been written to its end: closed after
// writing, or another file renamed into its place; and when one of them is
// made, removed or moved away (a link put in the place of a file, a lock
// file let go). Each file is watched by its name in its folder, so a file
// made, replaced or renamed there later is seen as well, and as itself, for
// a write through another of its names. A folder that does not exist is
// passed over. The close of one writer says nothing of another one that
// still holds the file open, nor is a file just made written yet: a caller
// that replaces the file asks FileWriterProbe first.
class FinishedWriteWatch final {
public:
    using Callback = std::function<void()>;

    // The callback runs on the event loop, once for each burst of finished
    // writes.
    explicit FinishedWriteWatch(Callback onFinishedWrite);
    ~FinishedWriteWatch();
    Q_DISABLE_COPY_MOVE(FinishedWriteWatch)

    // Watches exactly these files (absolute paths) from now on; a folder
    // among them (a folder link) by its name in its folder only.
    void watch(const QStringList& files);

private:
    struct Watches;
    std::unique_ptr<Watches> m_watches;
};

} // namespace corvane::workspace
