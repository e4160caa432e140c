#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace corvane::ui {

// Web pages opened from the main window. openBrowserPage asks first; label
// names the page in the notice shown when it cannot be opened.
class MainWindowWebPages {
public:
    virtual ~MainWindowWebPages() = default;

    virtual QCoro::Task<> openUrl(QUrl url, QString label) = 0;
    virtual QCoro::Task<> openBrowserPage(QString body, QString label, QString title, QUrl url) = 0;
    virtual QCoro::Task<> openHelp() = 0;
    virtual QCoro::Task<> openDocs() = 0;
};

} // namespace corvane::ui
