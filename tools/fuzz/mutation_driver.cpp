// A mutation driver for LLVMFuzzerTestOneInput in builds without libFuzzer
// (GCC, the sanitizer build): it mutates the seed inputs (bit flips, bytes
// set, inserted, removed and repeated, dictionary tokens, splices of two
// inputs) and runs each mutant, for the given time. Without coverage
// feedback; every mutant starts from a seed or a recent mutant. A crash or a
// sanitizer report ends the process with the input written to
// <findings>/crash-input; an input that runs longer than the time limit ends
// it with <findings>/timeout-input. Either prints how many inputs and
// seconds the run took to find it.
//
//   corvane-fuzz-agent-requests --seconds 600 --seeds <dir> --dict <file>
//       --findings <dir> [--max-len 8192] [--timeout 10] [--seed <n>]
//   corvane-fuzz-agent-requests --run <file>...   (each input once, to replay a
//       finding)

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size);
extern "C" void __sanitizer_set_death_callback(void (*callback)());

namespace {

// The input being run, for the death callback and the signal handlers (no
// allocation there: a fixed buffer, its paths, plain system calls).
std::vector<char> g_current;
char g_crashPath[4096];
char g_timeoutPath[4096];
// Inputs run before the current one, and when the run began (seconds of
// CLOCK_MONOTONIC), for the line that reports a finding.
volatile uint64_t g_runs = 0;
time_t g_startedAt = 0;
volatile sig_atomic_t g_reported = 0;

void writeText(const char* text)
{
    (void)!::write(STDERR_FILENO, text, std::strlen(text));
}

void writeNumber(uint64_t number)
{
    char digits[24];
    size_t at = sizeof digits;
    do {
        digits[--at] = char('0' + number % 10);
        number /= 10;
    } while (number != 0 && at > 0);
    (void)!::write(STDERR_FILENO, digits + at, sizeof digits - at);
}

// Writes the current input to the path and says how far the run had come.
void reportFinding(const char* path)
{
    if (g_reported)
        return;
    g_reported = 1;
    const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file >= 0) {
        (void)!::write(file, g_current.data(), g_current.size());
        ::close(file);
    }
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    writeText("corvane-fuzz: finding after ");
    writeNumber(g_runs);
    writeText(" inputs and ");
    writeNumber(uint64_t(now.tv_sec - g_startedAt));
    writeText(" s: ");
    writeText(path);
    writeText("\n");
}

// A sanitizer's report (its death callback), or a crash that no sanitizer
// catches: an abort (UndefinedBehaviorSanitizer with abort_on_error, whose
// runtime keeps a death callback of its own), a trap.
void onDeath()
{
    reportFinding(g_crashPath);
}

void onFatalSignal(int number)
{
    reportFinding(g_crashPath);
    std::signal(number, SIG_DFL);
    ::raise(number);
}

void onAlarm(int)
{
    writeText("corvane-fuzz: an input ran too long\n");
    reportFinding(g_timeoutPath);
    ::_exit(3);
}

QByteArray unescapeToken(const QByteArray& quoted)
{
    // A dictionary line: "text" with \xNN escapes (libFuzzer's format).
    QByteArray token;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        if (quoted.at(i) == '\\' && i + 3 < quoted.size() && quoted.at(i + 1) == 'x') {
            token += char(quoted.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
        } else if (quoted.at(i) == '\\' && i + 1 < quoted.size()) {
            token += quoted.at(++i);
        } else {
            token += quoted.at(i);
        }
    }
    return token;
}

class Mutator {
public:
    Mutator(std::vector<QByteArray> dictionary, qsizetype maxLength, uint64_t seed)
        : m_dictionary(std::move(dictionary))
        , m_maxLength(maxLength)
        , m_random(seed)
    {
    }

    QByteArray mutate(QByteArray input, const QByteArray& other)
    {
        const int steps = 1 + int(pick(8));
        for (int step = 0; step < steps; ++step)
            input = mutateOnce(std::move(input), other);
        if (input.size() > m_maxLength)
            input.truncate(m_maxLength);
        return input;
    }

    uint64_t pick(uint64_t below) { return below == 0 ? 0 : m_random() % below; }

private:
    QByteArray mutateOnce(QByteArray input, const QByteArray& other)
    {
        const qsizetype at = input.isEmpty() ? 0 : qsizetype(pick(uint64_t(input.size()) + 1));
        switch (pick(9)) {
        case 0: // flip a bit
            if (!input.isEmpty())
                input[at % input.size()] = char(input.at(at % input.size()) ^ (1 << pick(8)));
            break;
        case 1: { // set a byte to one that parsers care about
            static const char interesting[] = { '\0', '\r', '\n', ' ', '\t', ':', '/', '%', '.', '?', '#', '\\', ';',
                ',', '"', '\xff', '\x80', '0', '9', 'F', 'z' };
            if (!input.isEmpty())
                input[at % input.size()] = interesting[pick(sizeof interesting)];
            break;
        }
        case 2: // insert random bytes
            input.insert(at, QByteArray(qsizetype(1 + pick(8)), char(pick(256))));
            break;
        case 3: // remove a range
            if (!input.isEmpty())
                input.remove(at % input.size(), qsizetype(1 + pick(16)));
            break;
        case 4: // repeat a range
            if (!input.isEmpty()) {
                const qsizetype from = at % input.size();
                input.insert(at, input.mid(from, qsizetype(1 + pick(64))));
            }
            break;
        case 5: // a dictionary token
        case 6:
            if (!m_dictionary.empty())
                input.insert(at, m_dictionary[pick(m_dictionary.size())]);
            break;
        case 7: // splice with another input
            if (!other.isEmpty())
                input = input.left(at) + other.mid(qsizetype(pick(uint64_t(other.size()))));
            break;
        default: // a number in place of digits
            for (qsizetype i = at; i < input.size(); ++i) {
                if (input.at(i) >= '0' && input.at(i) <= '9') {
                    static const char* const numbers[]
                        = { "0", "1", "65535", "4294967296", "18446744073709551615", "-1", "99999999999999999999" };
                    input.replace(i, 1, numbers[pick(7)]);
                    break;
                }
            }
            break;
        }
        return input;
    }

    std::vector<QByteArray> m_dictionary;
    qsizetype m_maxLength;
    std::mt19937_64 m_random;
};

QString argumentAfter(const QStringList& arguments, const QString& name, const QString& fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const int seconds = argumentAfter(arguments, QStringLiteral("--seconds"), QStringLiteral("600")).toInt();
    const QString seeds = argumentAfter(arguments, QStringLiteral("--seeds"), QStringLiteral("tools/fuzz/seeds"));
    const QString dictionaryFile
        = argumentAfter(arguments, QStringLiteral("--dict"), QStringLiteral("tools/fuzz/http.dict"));
    const QString findings = argumentAfter(arguments, QStringLiteral("--findings"), QStringLiteral("fuzz-findings"));
    const qsizetype maxLength = argumentAfter(arguments, QStringLiteral("--max-len"), QStringLiteral("8192")).toInt();
    const unsigned timeout = argumentAfter(arguments, QStringLiteral("--timeout"), QStringLiteral("10")).toUInt();
    const uint64_t seed = argumentAfter(arguments, QStringLiteral("--seed"),
        QString::number(std::chrono::steady_clock::now().time_since_epoch().count()))
                              .toULongLong();

    const qsizetype replay = arguments.indexOf(QStringLiteral("--run"));
    if (replay >= 0) {
        for (const QString& name : arguments.mid(replay + 1)) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "corvane-fuzz: cannot read %s\n", qPrintable(name));
                return 2;
            }
            const QByteArray input = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
            std::printf("corvane-fuzz: ran %s\n", qPrintable(name));
        }
        return 0;
    }

    QDir().mkpath(findings);
    std::snprintf(g_crashPath, sizeof g_crashPath, "%s/crash-input", qPrintable(findings));
    std::snprintf(g_timeoutPath, sizeof g_timeoutPath, "%s/timeout-input", qPrintable(findings));
    __sanitizer_set_death_callback(onDeath);
    for (const int fatal : { SIGABRT, SIGILL, SIGBUS, SIGFPE })
        std::signal(fatal, onFatalSignal);
    std::signal(SIGALRM, onAlarm);

    std::vector<QByteArray> corpus;
    for (const QString& name : QDir(seeds).entryList(QDir::Files)) {
        QFile file(seeds + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            corpus.push_back(file.readAll());
    }
    if (corpus.empty())
        corpus.push_back(QByteArray("\x01GET / HTTP/1.1\r\nHost: 127.0.0.1:9400\r\n\r\n"));
    std::vector<QByteArray> dictionary;
    QFile dictionaryText(dictionaryFile);
    if (dictionaryText.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : dictionaryText.readAll().split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.size() >= 2 && trimmed.startsWith('"') && trimmed.endsWith('"'))
                dictionary.push_back(unescapeToken(trimmed.mid(1, trimmed.size() - 2)));
        }
    }

    Mutator mutator(dictionary, maxLength, seed);
    std::vector<QByteArray> recent = corpus;
    const auto started = std::chrono::steady_clock::now();
    const auto end = started + std::chrono::seconds(seconds);
    timespec startedAt {};
    ::clock_gettime(CLOCK_MONOTONIC, &startedAt);
    g_startedAt = startedAt.tv_sec;
    auto lastReport = started;
    uint64_t runs = 0;
    std::printf("corvane-fuzz: %zu seeds, %zu tokens, seed %llu, %d s\n", corpus.size(), dictionary.size(),
        static_cast<unsigned long long>(seed), seconds);
    std::fflush(stdout);
    while (std::chrono::steady_clock::now() < end) {
        const QByteArray& base
            = mutator.pick(4) == 0 ? corpus[mutator.pick(corpus.size())] : recent[mutator.pick(recent.size())];
        const QByteArray input = mutator.mutate(base, corpus[mutator.pick(corpus.size())]);
        g_current.assign(input.constData(), input.constData() + input.size());
        ::alarm(timeout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(g_current.data()), g_current.size());
        ::alarm(0);
        // Mutants go on being mutated, so that inputs drift far from the
        // seeds; the pool stays small.
        if (recent.size() < 256)
            recent.push_back(input);
        else
            recent[mutator.pick(recent.size())] = input;
        g_runs = ++runs;
        // Progress every 100,000 inputs, and every minute for slow targets.
        const auto now = std::chrono::steady_clock::now();
        if (runs % 100000 == 0 || now - lastReport >= std::chrono::minutes(1)) {
            lastReport = now;
            std::printf("corvane-fuzz: %llu inputs\n", static_cast<unsigned long long>(runs));
            std::fflush(stdout);
        }
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("corvane-fuzz: %llu inputs in %.0f s (%.0f per second), no crash, no sanitizer report, no hang\n",
        static_cast<unsigned long long>(runs), elapsed, double(runs) / elapsed);
    return 0;
}
