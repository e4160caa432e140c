#pragma once

#include "ui/main_window_roles/main_window_web_pages.h"

#include <QCoroTask>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QWidget;

namespace corvane::ui {

// The main window's web pages: opening a URL in the browser (a notice when
// that fails), asking first, and the help and documentation pages. It lives
// as long as the window; after each wait it goes on only while it does.
class WebPageOpener final : public QObject, public MainWindowWebPages {
    Q_OBJECT
public:
    // The context view gives the message table, the locale and the route
    // stack of the confirmation dialog.
    explicit WebPageOpener(QWidget* context, QObject* parent = nullptr);

    QCoro::Task<> openUrl(QUrl url, QString label) override;
    QCoro::Task<> openBrowserPage(QString body, QString label, QString title, QUrl url) override;
    QCoro::Task<> openHelp() override;
    QCoro::Task<> openDocs() override;

    // The notice that the labelled page could not be opened.
    void showOpenFailed(const QString& label);

    // A URL a browser may be given: http or https with a host.
    static bool isBrowserUrl(const QUrl& url);

private:
    using PageUrl = QString (*)(const QLocale&);
    QCoro::Task<> openHomepagePage(PageUrl pageUrl, QString body, QString label, QString title);

    QPointer<QWidget> m_context;
};

} // namespace corvane::ui
