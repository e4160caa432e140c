// corvane-startup-benchmark: starts the app again and again on the X display
// of $DISPLAY and measures each start: the time from the start of the
// process to the mapping of its first top-level window, its resident memory
// a while later, and, with the demo peers started by this program, the time
// of the last request the peers received within that while. Prints each
// start and the medians. Not part of the app or the tests (see
// scripts/run-startup-benchmark.sh).

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Launches a command repeatedly, one process at a time, and reduces what it observes to medians
// and an exit code. main first connects to X and selects root window events, then waits for the
// peers, then runs the prepare command, and only then starts measuring. measureOnce takes one
// process from spawn to reaping and returns a Start; the X connection and the PeerLog outlive it
// and are shared by successive starts. main drops the warm-ups, gathers the other results in three
// lists and judges their medians against the targets.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::vector<std::string> app;
    std::vector<std::string> peers;
    std::vector<std::string> prepare;
    int runs = 10;
    int warmUps = 1;
    // Prints each request of each start with its time, to see which ones
    // wait for which.
    bool showRequests = false;
    // Targets of the medians; none: not judged.
    std::optional<double> mappedTargetMs;
    std::optional<double> rssTargetMb;
    std::optional<double> lastRequestTargetMs;
    std::chrono::milliseconds settle { 5000 };
    // A start whose window is not mapped by then is given up (longer under a
    // profiler).
    std::chrono::milliseconds mapLimit { 10000 };
};

// An empty optional means the event was not seen during the start, which main prints as "-" and
// leaves out of that median.
struct Start {
    std::optional<double> mappedMs;
    long rssKiB = 0;
    std::optional<double> lastRequestMs;
    int requests = 0;
    // Each request with its time since the start.
    std::vector<std::pair<double, std::string>> requestLines;
};

[[noreturn]] void usage()
{
    std::fprintf(stderr,
        "usage: corvane-startup-benchmark [--runs N] [--warm-ups N] [--settle-ms N] [--map-limit-ms N] "
        "[--target-mapped-ms N] [--target-rss-mb N] [--target-last-request-ms N] [--show-requests] "
        "[--peers COMMAND... --] [--prepare COMMAND... --] -- APP [ARGUMENTS...]\n");
    std::exit(2);
}

// Starts a command found through PATH and returns its pid without waiting; the caller must reap it
// if it needs the end. The command must not be empty, since its first part names the program. With
// standardOutput set, the caller receives the read end of a pipe fed by the child's output. A
// failure here ends the whole benchmark.
pid_t spawn(const std::vector<std::string>& command, int* standardOutput = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer. The other entries point
    // into the command's own strings, which must stay unchanged until the call returns.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = { -1, -1 };
    if (standardOutput) {
        if (pipe(pipeEnds) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    }
    pid_t pid = 0;
    // The error comes back as the return value, not in errno, hence strerror on it below.
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(failed));
        std::exit(1);
    }
    if (standardOutput) {
        // While the parent held the write end, the pipe could never report end of file after the
        // child is gone.
        close(pipeEnds[1]);
        *standardOutput = pipeEnds[0];
    }
    return pid;
}

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number follows the six characters of the label; strtol skips the blanks and stops at
        // the unit, so "VmRSS:   51200 kB" gives 51200. Without such a line, or without the
        // process, the result is 0.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The peers' log: complete lines, each timestamped when it arrives.
class PeerLog {
public:
    explicit PeerLog(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    int descriptor() const { return m_descriptor; }
    // Reads what is there; calls onLine for each complete line.
    template <typename OnLine> bool read(OnLine onLine)
    {
        char buffer[4096];
        // Reads just once per call, so that a call made after poll reported data does not block.
        // End of file and errors both return false.
        const ssize_t count = ::read(m_descriptor, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        m_pending.append(buffer, static_cast<size_t>(count));
        size_t end = 0;
        // One read can bring several lines or end inside one. With "a\nb\nc" pending, onLine gets
        // "a" and "b", and "c" stays until a later read completes it.
        while ((end = m_pending.find('\n')) != std::string::npos) {
            onLine(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
        return true;
    }

private:
    int m_descriptor;
    std::string m_pending;
};

bool isRequestLine(const std::string& line)
{
    // "HH:MM:SS peer     METHOD /path"
    for (const char* method : { " GET /", " POST /", " PUT /", " PATCH /", " DELETE /" }) {
        if (line.find(method) != std::string::npos)
            return true;
    }
    return false;
}

Start measureOnce(const Options& options, xcb_connection_t* x, PeerLog* peers)
{
    Start start;
    // Taken before the spawn, so the cost of creating the process is part of the figures.
    const Clock::time_point begun = Clock::now();
    const pid_t app = spawn(options.app);
    const Clock::time_point settled = begun + options.settle;
    const int xDescriptor = xcb_get_file_descriptor(x);
    while (Clock::now() < settled) {
        // Without peers the second descriptor is -1 and the count passed to poll is 1, so only X
        // is watched.
        pollfd watched[2] = { { xDescriptor, POLLIN, 0 }, { peers ? peers->descriptor() : -1, POLLIN, 0 } };
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(settled - Clock::now());
        // The clock may pass the end between the loop's check and this line; a negative timeout
        // would make poll wait without limit, so it is held at 0.
        poll(watched, peers ? 2 : 1, static_cast<int>(std::max<long>(left.count(), 0)));
        // Drains the queue fully, because xcb can take several events off the socket at once and
        // poll would not report those already read. Each event belongs to the caller and must be
        // freed.
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            // The mask removes the top bit, which marks events sent by another client. Only the
            // first mapping counts. The owner of the window is not checked, so nothing else should
            // open windows on this display meanwhile.
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !start.mappedMs) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                // Menus, tooltips and the like set this flag to bypass the window manager; they do
                // not count as the app's window.
                if (!map->override_redirect)
                    start.mappedMs = millisecondsSince(begun);
            }
            std::free(event);
        }
        if (peers && (watched[1].revents & POLLIN)) {
            peers->read([&](const std::string& line) {
                if (!isRequestLine(line))
                    return;
                ++start.requests;
                // The time is that of arrival here, not the one printed in the line, so peers that
                // buffer their output would make requests look later. Overwritten by each request,
                // it ends as the last one's.
                start.lastRequestMs = millisecondsSince(begun);
                start.requestLines.emplace_back(*start.lastRequestMs, line);
            });
        }
        if (!start.mappedMs && Clock::now() - begun > options.mapLimit)
            break;
    }
    // Must come before the signal, as the memory figure is gone once the process has ended.
    start.rssKiB = residentKiB(app);
    kill(app, SIGTERM);
    int status = 0;
    // Reaps the app so that the next start does not overlap with this one. The wait has no limit,
    // so the app has to end on SIGTERM.
    waitpid(app, &status, 0);
    return start;
}

// Takes a copy because it sorts. An even count averages the two middle values: 10, 20, 30, 40
// gives 25. An empty list gives 0, which callers must tell apart from a real figure.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    int index = 1;
    for (; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--") {
            ++index;
            break;
        }
        if (argument == "--runs" && index + 1 < argc) {
            options.runs = std::atoi(argv[++index]);
        } else if (argument == "--warm-ups" && index + 1 < argc) {
            options.warmUps = std::atoi(argv[++index]);
        } else if (argument == "--settle-ms" && index + 1 < argc) {
            options.settle = std::chrono::milliseconds(std::atoi(argv[++index]));
        } else if (argument == "--map-limit-ms" && index + 1 < argc) {
            options.mapLimit = std::chrono::milliseconds(std::atoi(argv[++index]));
        } else if (argument == "--target-mapped-ms" && index + 1 < argc) {
            options.mappedTargetMs = std::atof(argv[++index]);
        } else if (argument == "--target-rss-mb" && index + 1 < argc) {
            options.rssTargetMb = std::atof(argv[++index]);
        } else if (argument == "--target-last-request-ms" && index + 1 < argc) {
            options.lastRequestTargetMs = std::atof(argv[++index]);
        } else if (argument == "--show-requests") {
            options.showRequests = true;
        } else if (argument == "--peers") {
            // Stops on the closing "--", which the outer loop then steps over, so further options
            // may follow: "--peers a b -- --runs 3 -- app" gives the peers a and b, 3 runs and the
            // app.
            while (++index < argc && std::string(argv[index]) != "--")
                options.peers.emplace_back(argv[index]);
        } else if (argument == "--prepare") {
            while (++index < argc && std::string(argv[index]) != "--")
                options.prepare.emplace_back(argv[index]);
        } else {
            usage();
        }
    }
    for (; index < argc; ++index)
        options.app.emplace_back(argv[index]);
    if (options.app.empty() || options.runs < 1)
        usage();

    int screenNumber = 0;
    xcb_connection_t* x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display (DISPLAY=%s)\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    // A display such as ":0.1" selects screen 1, so the iterator moves on once to reach its root.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    // Reports the mapping of direct children of the root, which is how top-level windows of other
    // clients are seen.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    // Requests are buffered; without the flush the selection might not reach the server before the
    // first start.
    xcb_flush(x);

    std::optional<PeerLog> peers;
    // 0 stands for no peers. The checks before each later kill matter, since signalling pid 0
    // would hit the benchmark's own process group.
    pid_t peersPid = 0;
    if (!options.peers.empty()) {
        int descriptor = -1;
        peersPid = spawn(options.peers, &descriptor);
        peers.emplace(descriptor);
        // Ready once they printed their first line.
        bool ready = false;
        const Clock::time_point begun = Clock::now();
        while (!ready && Clock::now() - begun < std::chrono::seconds(10)) {
            pollfd watched { descriptor, POLLIN, 0 };
            // The short timeout lets the loop check its ten-second limit even when the peers stay
            // silent.
            poll(&watched, 1, 200);
            if (watched.revents & POLLIN)
                peers->read([&](const std::string&) { ready = true; });
        }
        if (!ready) {
            std::fprintf(stderr, "the peers did not start\n");
            kill(peersPid, SIGTERM);
            return 1;
        }
    }

    // Runs once the peers are there, before the first start.
    if (!options.prepare.empty()) {
        int status = 0;
        waitpid(spawn(options.prepare), &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed\n", options.prepare.front().c_str());
            if (peersPid)
                kill(peersPid, SIGTERM);
            return 1;
        }
    }

    std::vector<double> mapped;
    std::vector<double> resident;
    std::vector<double> lastRequests;
    // Warm-ups have negative numbers: with 1 warm-up and 10 runs, run goes from -1 to 9, -1 is
    // discarded and 0 to 9 print as starts 1 to 10.
    for (int run = -options.warmUps; run < options.runs; ++run) {
        const Start start = measureOnce(options, x, peers ? &*peers : nullptr);
        if (run < 0)
            continue;
        std::printf("start %2d: window mapped %s ms, RSS after %lld s %.1f MB", run + 1,
            start.mappedMs ? std::to_string(static_cast<int>(*start.mappedMs + 0.5)).c_str() : "-",
            static_cast<long long>(options.settle.count() / 1000), start.rssKiB / 1024.0);
        if (peers)
            std::printf(", %d requests, the last at %s ms", start.requests,
                start.lastRequestMs ? std::to_string(static_cast<int>(*start.lastRequestMs + 0.5)).c_str() : "-");
        std::printf("\n");
        if (options.showRequests) {
            for (const auto& [ms, line] : start.requestLines)
                std::printf("  %6.0f ms  %s\n", ms, line.c_str());
        }
        if (start.mappedMs)
            mapped.push_back(*start.mappedMs);
        resident.push_back(start.rssKiB / 1024.0);
        if (start.lastRequestMs)
            lastRequests.push_back(*start.lastRequestMs);
    }
    std::printf(
        "median of %d starts: window mapped %.0f ms, RSS %.1f MB", options.runs, median(mapped), median(resident));
    if (peers)
        std::printf(", last start-up request %.0f ms", median(lastRequests));
    std::printf("\n");
    // Each median beside its target; the exit code tells whether all are met.
    bool met = mapped.size() == static_cast<size_t>(options.runs);
    const auto judge = [&met](const char* figure, double value, const std::optional<double>& target, const char* unit) {
        if (!target)
            return;
        const bool within = value <= *target;
        met = met && within;
        std::printf("%-28s %8.1f %s (target at most %.0f %s) %s\n", figure, value, unit, *target, unit,
            within ? "met" : "MISSED");
    };
    judge("window mapped", median(mapped), options.mappedTargetMs, "ms");
    judge("RSS after the start", median(resident), options.rssTargetMb, "MB");
    // With no request seen, median would return 0 and pass as very fast; the huge value makes the
    // target count as missed instead.
    if (peers)
        judge("last start-up request", lastRequests.empty() ? 1e9 : median(lastRequests), options.lastRequestTargetMs,
            "ms");
    if (peersPid)
        kill(peersPid, SIGTERM);
    xcb_disconnect(x);
    return met ? 0 : 1;
}
