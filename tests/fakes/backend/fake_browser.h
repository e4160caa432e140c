#pragma once

#include "platform/plugins/url_launcher.h"

#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QUrl>

#include <functional>

namespace corvane::testing {

// Stands in for the user's browser: takes the URLs the app opens and, for
// http URLs, does what a browser does with them: GET the page and follow its
// redirects (so a sign-in goes from the provider's authorize page to the
// app's loopback callback).
class FakeBrowser final : public platform::UrlLauncher {
    Q_OBJECT
public:
    struct Visit {
        QUrl url;
        int status = 0; // 0: no answer
        QByteArray body;
    };

    explicit FakeBrowser(QObject* parent = nullptr);

    bool launch(const QUrl& url) override;

    // While false, launch() refuses every URL, as a system without a browser.
    void setAvailable(bool available) { m_available = available; }
    // While false, opened URLs are only recorded.
    void setFollowLinks(bool follow) { m_follow = follow; }
    // Changes each URL before the browser goes there (such as the callback).
    void setRewrite(std::function<QUrl(const QUrl&)> rewrite) { m_rewrite = std::move(rewrite); }

    const QList<QUrl>& openedUrls() const { return m_opened; }
    const QList<Visit>& visits() const { return m_visits; }
    bool isIdle() const { return m_running == 0; }

private:
    QCoro::Task<> navigate(QUrl url);

    QNetworkAccessManager m_network;
    QList<QUrl> m_opened;
    QList<Visit> m_visits;
    std::function<QUrl(const QUrl&)> m_rewrite;
    bool m_available = true;
    bool m_follow = true;
    int m_running = 0;
};

} // namespace corvane::testing
