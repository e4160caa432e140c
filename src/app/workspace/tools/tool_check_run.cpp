/*
 * Runs a tool check as coroutines that share one State. start() prepares the pending rows, run()
 * publishes them and starts the workers, and each worker draws rows from the shared counter until
 * it reaches the end. When all workers are done, run() hands the collected statuses to the finish
 * step and publishes the last event.
 */
#include "tool_check_run.h"

#include "tool_inspection.h"

#include <memory>
#include <utility>
#include <vector>

namespace corvane::workspace {

struct ToolCheckRun::State {
    QList<ToolCheckEntry> entries;
    QList<ToolCheckItem> items;
    qsizetype next = 0;

    void publish(const ProgressStream<ToolCheckProgress>& stream, bool done) const
    {
        stream.add(ToolCheckProgress(items, done));
    }
};

ProgressStream<ToolCheckProgress> ToolCheckRun::start(QList<ToolCheckEntry> entries, Finish finish)
{
    auto state = std::make_shared<State>();
    for (const ToolCheckEntry& entry : entries)
        state->items.append(ToolCheckItem(entry.name(), entry.executable(), ToolCheckItemStatus::pending));
    // Moved only after the loop above has read the names and ids.
    state->entries = std::move(entries);
    return ProgressStream<ToolCheckProgress>::start(
        [state, finish = std::move(finish)](
            ProgressStream<ToolCheckProgress> stream) { return run(std::move(stream), state, finish); });
}

QCoro::Task<> ToolCheckRun::run(ProgressStream<ToolCheckProgress> stream, std::shared_ptr<State> state, Finish finish)
{
    state->publish(stream, false);
    std::vector<QCoro::Task<>> workers;
    for (int i = 0; i < workerCount; ++i)
        workers.push_back(work(stream, state));
    // The workers already run side by side, since a QCoro task starts when it is created; this
    // only waits for them all.
    for (QCoro::Task<>& worker : workers)
        co_await worker;

    QList<DeveloperToolStatus> tools;
    // Row order, not order of completion: if row 1 ends before row 0, row 0 still comes first.
    for (const ToolCheckItem& item : std::as_const(state->items)) {
        if (item.tool())
            tools.append(*item.tool());
    }
    co_await finish(std::move(tools));
    state->publish(stream, true);
}

// Takes the next row until none is left. The rows and the counter change
// only between waits, so no row is taken twice.
QCoro::Task<> ToolCheckRun::work(ProgressStream<ToolCheckProgress> stream, std::shared_ptr<State> state)
{
    while (state->next < state->entries.size()) {
        const qsizetype row = state->next++;
        state->items[row] = state->items.at(row).withStatus(ToolCheckItemStatus::checking);
        state->publish(stream, false);
        // The shared counter may have moved on after this wait, so the result is stored by the
        // local row.
        const DeveloperToolStatus tool = co_await ToolInspection::inspectOrFallback(state->entries.at(row));
        state->items[row] = state->items.at(row).withResult(tool);
        state->publish(stream, false);
    }
}

} // namespace corvane::workspace
