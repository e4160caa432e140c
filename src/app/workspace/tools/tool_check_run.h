#pragma once

#include "tool_check_entry.h"

#include "workspace/progress/progress_stream.h"
#include "workspace/progress/tool_check_progress.h"

#include <QCoroTask>
#include <QList>

#include <functional>

namespace corvane::workspace {

// The first-run tool check: the catalogue inspected row by row, three rows at
// a time, in catalogue order, with an event for every change. Events: all
// rows pending; each row checking, then its verdict; after the finish step
// (gate and persist the tools) the last event with done set, then the end. A
// raising inspector gives its row the fallback status. The rows keep the
// statuses as the inspectors gave them.
class ToolCheckRun final {
public:
    using Finish = std::function<QCoro::Task<>(QList<DeveloperToolStatus> tools)>;

    static constexpr int workerCount = 3;

    // Starts at once; the events wait in the stream until someone reads. An
    // error of the finish step ends the stream without the done event.
    static ProgressStream<ToolCheckProgress> start(QList<ToolCheckEntry> entries, Finish finish);

private:
    struct State;
    static QCoro::Task<> run(ProgressStream<ToolCheckProgress> stream, std::shared_ptr<State> state, Finish finish);
    static QCoro::Task<> work(ProgressStream<ToolCheckProgress> stream, std::shared_ptr<State> state);
};

} // namespace corvane::workspace
