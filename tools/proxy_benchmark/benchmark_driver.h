#pragma once

#include <QString>

namespace corvane::benchmark {

// Runs the whole benchmark: starts the upstream and the agent's proxy in
// processes of their own and nginx as the reference, measures each figure
// for both, and prints every figure beside its target and nginx's. Exit code
// 0 when every target is met.
class BenchmarkDriver final {
public:
    struct Options {
        QString self; // this executable, for the child processes
        QString nginx; // the nginx executable
    };

    static int run(const Options& options);
};

} // namespace corvane::benchmark
