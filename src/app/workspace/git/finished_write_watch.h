#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvane::workspace {

// Tells when one of a few files has been written to its end: closed after
// writing, or another file renamed into its place. Never while a writer
// still holds it open: a file read then may be half written, and one
// replaced then would take the rest of the writer's bytes with it. Each file
// is watched by its name in its folder, so a file made, replaced or renamed
// there later is seen as well, and as itself, for a write through another
// of its names. A folder that does not exist is passed over.
class FinishedWriteWatch final {
public:
    using Callback = std::function<void()>;

    // The callback runs on the event loop, once for each burst of finished
    // writes.
    explicit FinishedWriteWatch(Callback onFinishedWrite);
    ~FinishedWriteWatch();
    Q_DISABLE_COPY_MOVE(FinishedWriteWatch)

    // Watches exactly these files (absolute paths) from now on.
    void watch(const QStringList& files);

private:
    struct Watches;
    std::unique_ptr<Watches> m_watches;
};

} // namespace corvane::workspace
