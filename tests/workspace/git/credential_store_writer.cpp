// Stands in for many runs of the Git credential helper on a machine without
// a keyring: the helper's "get" and "store" on the user-only file store, for
// the host "w<writer>.example.test", once per round. Before each store it
// checks that the store still holds its previous round's password: another
// process that wrote a stale copy of the file would have lost it. Exit
// status 3 says so. (Starting the real program hundreds of times is too
// slow for a sanitizer build.)
//   corvane-test-credential-writer <store file> <writer> <rounds>

#include "core/secure_store/file_credential_store.h"
#include "workspace/git/git_credential_helper.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

QByteArray credentialRequest(const QString& writer, std::optional<int> round)
{
    QString request = QStringLiteral("protocol=https\nhost=w%1.example.test\n").arg(writer);
    if (round)
        request += QStringLiteral("username=dev\npassword=p%1-%2\n").arg(writer).arg(*round);
    return (request + QLatin1Char('\n')).toUtf8();
}

QCoro::Task<> writeRounds(QString storeFile, QString writer, int rounds)
{
    int status = 0;
    try {
        corvane::core::FileCredentialStore store(storeFile);
        corvane::workspace::GitCredentialHelper helper(store);
        for (int round = 0; round < rounds && status == 0; ++round) {
            const QByteArray held = co_await helper.handle(QStringLiteral("get"), credentialRequest(writer, {}));
            const QByteArray expected = round == 0
                ? QByteArray()
                : QStringLiteral("username=dev\npassword=p%1-%2\n").arg(writer).arg(round - 1).toUtf8();
            if (held != expected) {
                std::fprintf(stderr, "writer %s lost round %d\n", qUtf8Printable(writer), round - 1);
                status = 3;
                break;
            }
            co_await helper.handle(QStringLiteral("store"), credentialRequest(writer, round));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "writer %s: %s\n", qUtf8Printable(writer), error.what());
        status = 1;
    }
    QCoreApplication::exit(status);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    QCoro::Task<> running;
    QTimer::singleShot(
        0, &application, [&] { running = writeRounds(arguments.at(1), arguments.at(2), arguments.at(3).toInt()); });
    return QCoreApplication::exec();
}
