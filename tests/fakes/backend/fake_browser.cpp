/*
 * Records the URLs it accepts and, for http ones, fetches the page and walks its redirects one
 * request at a time. launch() only starts that walk; its results come later through visits(), and
 * isIdle() tells when no walk is running.
 */
#include "fake_browser.h"

#include "core/async.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>

namespace corvane::testing {

FakeBrowser::FakeBrowser(QObject* parent)
    : platform::UrlLauncher(parent)
{
    // Qt does not follow redirects here, so that navigate() sees each hop, can rewrite its URL and
    // records it as a visit.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

bool FakeBrowser::launch(const QUrl& url)
{
    if (!m_available)
        return false;
    m_opened.append(url);
    if (m_follow && url.scheme() == QLatin1String("http"))
        core::spawnDetached(navigate(url));
    return true;
}

QCoro::Task<> FakeBrowser::navigate(QUrl url)
{
    ++m_running;
    for (int hop = 0; hop < 10 && url.isValid(); ++hop) {
        if (m_rewrite)
            url = m_rewrite(url);
        QNetworkReply* reply = m_network.get(QNetworkRequest(url));
        co_await reply;
        Visit visit { url, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll() };
        m_visits.append(visit);
        const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
        reply->deleteLater();
        if (visit.status < 300 || visit.status > 399 || location.isEmpty())
            break;
        url = url.resolved(location);
    }
    --m_running;
}

} // namespace corvane::testing

#include "moc_fake_browser.cpp"
