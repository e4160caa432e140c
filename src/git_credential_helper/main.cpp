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
#include "workspace/git/git_credential_helper.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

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
    corvane::workspace::GitCredentialHelper helper(store);
    try {
        run->output = co_await helper.handle(run->operation, run->input);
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
