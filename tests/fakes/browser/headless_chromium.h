#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebSocket>

#include <memory>
#include <optional>

namespace corvane::testing {

// Debian's Chromium, headless, with one page, driven over the DevTools
// protocol: open a page, run script in it, take a screenshot. It has a
// profile and HOME of its own in a temporary folder and resolves no name
// but 127.0.0.1, so it reaches nothing but the test's own servers. Its
// language is German (navigator.language "de-DE"). Waiting
// spins the event loop, so servers in the test process keep answering.
//
//   HeadlessChromium browser;
//   if (!browser.isReady()) QSKIP(...);
//   browser.open(server.url("/"), QSize(1100, 800), false);
//   QVERIFY(browser.waitFor("document.querySelector('.card') !== null"));
//   QCOMPARE(browser.evaluate("document.title").toString(), "...");
class HeadlessChromium final {
public:
    // The browser's program, or empty when none is installed.
    static QString executable();

    HeadlessChromium();
    ~HeadlessChromium();
    Q_DISABLE_COPY_MOVE(HeadlessChromium)

    bool isReady() const { return m_sessionId.has_value(); }
    const QString& errorString() const { return m_error; }

    // Loads the page at that size and colour scheme and waits for its load
    // event. False when it did not load in time.
    bool open(const QUrl& url, QSize viewport, bool dark);
    // Switches the colour scheme of the page (prefers-color-scheme).
    void setDarkMode(bool dark);
    // The value of a script expression (a promise is awaited); an exception
    // in the page fails with its text in errorString() and gives undefined.
    QJsonValue evaluate(const QString& expression);
    // Polls the expression until it is true.
    bool waitFor(const QString& expression, int timeoutMs = 30000);
    // A PNG of the whole page (not only the viewport).
    QByteArray screenshot();

    // One protocol command to the page (or the browser); its result, or
    // none after an error or time-out.
    std::optional<QJsonObject> command(
        const QString& method, const QJsonObject& params = {}, bool toPage = true, int timeoutMs = 30000);

private:
    void start();
    void onMessage(const QString& text);

    QTemporaryDir m_profile;
    QProcess m_process;
    QWebSocket m_socket;
    QString m_error;
    std::optional<QString> m_sessionId;
    int m_nextId = 0;
    QHash<int, QJsonObject> m_answers;
    QStringList m_events;
};

} // namespace corvane::testing
