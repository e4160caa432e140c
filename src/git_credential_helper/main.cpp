// corvane-git-credential: the Git credential helper of Corvane App. The
// workspace Git configuration names it by its absolute path; Git runs it as
// "corvane-git-credential get|store|erase" with the credential's attributes
// on standard input. It keeps the credentials in the platform's secure
// credential store (the keyring, or the app's user-only file where no
// keyring service answers), in the same items the app reads directly. It never
// prints a secret except the answer to "get", which goes to Git alone.

#include "core/async.h"
#include "core/secure_store/platform_credential_store.h"
#include "core/secure_store/secure_store_exception.h"
#include "core/secure_store/secure_store_timeout.h"
#include "workspace/git/git_credential_helper.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Git waits for its helper as long as it runs: a keyring that never answers
// (a hanging daemon, an unlock prompt nobody sees) would hold every fetch up
// (the session bus's own limits add up to 50 s). The helper gives up after
// this long, and git goes on as without it.
constexpr std::chrono::seconds kKeyringAnswerLimit(8);
// Waits that add up (the bus, then the keyring), or one that no limit of
// the store's covers (an input that never ends, a file that never answers),
// end the helper here all the same.
constexpr std::chrono::seconds kRunLimit = kKeyringAnswerLimit + std::chrono::seconds(1);

void reportNoAnswer()
{
    std::fprintf(stderr,
        "corvane-git-credential: Der sichere Schlüsselbund hat nicht innerhalb von %lld s geantwortet; Git fährt "
        "ohne die gespeicherten Zugangsdaten fort.\n",
        static_cast<long long>(kKeyringAnswerLimit.count()));
}

char g_runLimitReport[256];
size_t g_runLimitReportLength = 0;

// Runs in the signal handler: only what is safe there. The keyring's call
// cannot be withdrawn, and a wait in the system (a read, an open) cannot be
// left otherwise: the process ends without unwinding (nothing is half
// written: the file store writes in one step of the event loop).
void endAtTheRunLimit(int)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, g_runLimitReport, g_runLimitReportLength);
    ::_exit(1);
}

// The limit is the system's alarm, so it holds wherever the helper waits,
// also outside its event loop.
void armRunLimit()
{
    const int length = std::snprintf(g_runLimitReport, sizeof g_runLimitReport,
        "corvane-git-credential: Keine Antwort innerhalb von %lld s; Git fährt ohne die gespeicherten "
        "Zugangsdaten fort.\n",
        static_cast<long long>(kRunLimit.count()));
    g_runLimitReportLength = length > 0 ? std::min(size_t(length), sizeof g_runLimitReport - 1) : 0;
    struct sigaction action { };
    action.sa_handler = endAtTheRunLimit;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(unsigned(kRunLimit.count()));
}

struct Run {
    QString operation;
    QByteArray input;
    QByteArray output;
    int status = 0;
};

QCoro::Task<> handle(Run* run)
{
    // The same store the app uses: the keyring, or the user-only file where
    // no keyring service answers.
    corvane::core::PlatformCredentialStore store;
    // Each wait for the bus or the keyring ends in time; after the first
    // one that does not, the store asks no more.
    store.setAnswerTimeLimit(kKeyringAnswerLimit);
    corvane::workspace::GitCredentialHelper helper(store);
    try {
        run->output = co_await helper.handle(run->operation, run->input);
    } catch (const corvane::core::SecureStoreTimeout&) {
        reportNoAnswer();
        run->status = 1;
    } catch (const corvane::core::SecureStoreException& error) {
        std::fprintf(stderr, "corvane-git-credential: %s (%s)\n", error.what(), qUtf8Printable(error.detail()));
        run->status = 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "corvane-git-credential: %s\n", error.what());
        run->status = 1;
    }
    QCoreApplication::exit(run->status);
}

} // namespace

int main(int argc, char** argv)
{
    armRunLimit();
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: corvane-git-credential get|store|erase\n");
        return 2;
    }

    Run run;
    run.operation = arguments.at(1);
    QFile input;
    if (input.open(stdin, QIODevice::ReadOnly))
        run.input = input.readAll();

    QTimer::singleShot(0, &application, [&run] { corvane::core::spawnDetached(handle(&run)); });
    const int status = QCoreApplication::exec();
    if (status == 0 && !run.output.isEmpty()) {
        std::fwrite(run.output.constData(), 1, size_t(run.output.size()), stdout);
        std::fflush(stdout);
    }
    return status;
}
