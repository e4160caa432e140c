/*
 * Finds the extension package for an install and removes it again if it was downloaded. A package
 * in a share folder wins and is used where it lies; otherwise the address is checked, the body
 * fetched and written to a fresh temporary folder. The downloaded flag travels with the path, so
 * the caller hands the same VsixPackage to deleteIfDownloaded once the install is over.
 */
#include "vsix_package_source.h"

#include "core/app_exception.h"
#include "core/text_file.h"
#include "session/backend_answer.h"
#include "session/backend_http_client.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QUrl>

#include <utility>

namespace corvane::workspace {

namespace {

const QString packageFileName = QStringLiteral("corvane.vsix");
const QString temporaryFolderPrefix = QStringLiteral("corvane-vsix-");
// An extension package with bundled tools is larger than a backend answer.
constexpr qint64 maxPackageBytes = 128 * 1024 * 1024;

QString shownUrl(const QUrl& url)
{
    // Messages show the address without user info, query and fragment, since these parts can carry
    // passwords or access tokens.
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

VsixPackageSource::VsixPackageSource(ProcessContext context, std::chrono::milliseconds downloadLimit)
    : m_context(std::move(context))
    , m_downloadLimit(downloadLimit)
{
}

QCoro::Task<VsixPackage> VsixPackageSource::resolve(QString url, Progress onProgress) const
{
    static const QStringList sharedPackages { QStringLiteral("/usr/local/share/quelbrook/corvane.vsix"),
        QStringLiteral("/usr/share/quelbrook/corvane.vsix") };
    // The list order is the preference: the first regular file found ends the search, and the url
    // is then not even checked.
    for (const QString& shared : sharedPackages) {
        const QString path = m_context.path(shared);
        if (QFileInfo(path).isFile()) {
            onProgress(QStringLiteral("Nutze lokale Corvane-Extension (") + path + QStringLiteral(")."));
            co_return VsixPackage { path, false };
        }
    }
    onProgress(QStringLiteral("Lade Corvane-Extension herunter..."));
    const QString path = co_await download(url);
    onProgress(QStringLiteral("Corvane-Extension heruntergeladen."));
    co_return VsixPackage { path, true };
}

void VsixPackageSource::deleteIfDownloaded(const VsixPackage& package)
{
    // Two conditions guard the recursive delete: the flag and the folder name. For
    // /tmp/corvane-vsix-a1B2c3/corvane.vsix the folder /tmp/corvane-vsix-a1B2c3 goes with all its
    // content.
    if (package.downloaded && isDownloadedTempVsix(package.path))
        QDir(QFileInfo(package.path).path()).removeRecursively();
}

bool VsixPackageSource::isDownloadedTempVsix(const QString& path)
{
    // Tests the folder part alone, so a matching file name does not count.
    return QFileInfo(path).path().contains(temporaryFolderPrefix);
}

void VsixPackageSource::checkDownloadUrl(const QString& url)
{
    if (url.trimmed().isEmpty())
        throw core::AppException(QStringLiteral("Keine Download-Adresse für die Corvane-Extension bekannt."));
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    const bool secure
        = scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(parsed.host()));
    if (!parsed.isValid() || parsed.host().isEmpty() || !secure)
        throw core::AppException(
            QStringLiteral("Die Download-Adresse der Corvane-Extension ist nicht sicher (nur https): ")
            + shownUrl(parsed));
}

QCoro::Task<QString> VsixPackageSource::download(QString url) const
{
    checkDownloadUrl(url);
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    // The whole answer within the limit; redirects stay within the origin.
    session::BackendHttpClient http(m_downloadLimit, maxPackageBytes);
    const session::BackendAnswer answer = co_await http.send(QByteArrayLiteral("GET"), parsed, {});
    // Other success codes, such as 204, count as failures too.
    if (answer.status != 200)
        throw core::AppException(QStringLiteral("VSIX-Download fehlgeschlagen (%1): %2")
                                     .arg(QString::number(answer.status), shownUrl(parsed)));

    // Qt replaces the XXXXXX with random characters. Until auto-removal is switched off below, an
    // exception while writing still deletes the folder.
    QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') + temporaryFolderPrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid())
        throw core::AppException(
            QStringLiteral("No temporary folder for the extension package: ") + folder.errorString());
    const QString path = folder.filePath(packageFileName);
    core::writeFileAtomically(path, answer.body);
    // The folder outlives this step; the install deletes it after use.
    folder.setAutoRemove(false);
    co_return path;
}

} // namespace corvane::workspace
