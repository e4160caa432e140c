#pragma once

#include <QCoroTask>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QWidget;

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

class MainWindowServices;

// The main window's web pages: opening a URL in the browser (a notice when
// that fails), asking first, the help and documentation pages and the
// remote-development overview. It lives as long as the window; after each
// wait it goes on only while it does.
class WebPageOpener final : public QObject {
    Q_OBJECT
public:
    // The context view gives the message table, the locale and the route
    // stack of the confirmation dialog.
    WebPageOpener(QWidget* context, session::AuthSessionService& session, MainWindowServices& services,
        QObject* parent = nullptr);

    QCoro::Task<> openUrl(QUrl url, QString label);
    QCoro::Task<> openBrowserPage(QString body, QString label, QString title, QUrl url);
    QCoro::Task<> openHelp();
    QCoro::Task<> openDocs();
    // In cloud mode through a browser session of the backend; else the URL
    // itself.
    QCoro::Task<> openRemoteDevelopmentOverview(QUrl url, QString label);

    // The browser session's URL, when it is one a browser may open: http or
    // https with a host.
    static bool isBrowserUrl(const QUrl& url);

private:
    using PageUrl = QString (*)(const QLocale&);
    QCoro::Task<> openHomepagePage(PageUrl pageUrl, QString body, QString label, QString title);
    void showOpenFailed(const QString& label);

    QPointer<QWidget> m_context;
    session::AuthSessionService& m_session;
    MainWindowServices& m_services;
};

} // namespace corvane::ui
