/*
 * Runs a headless Chromium and drives one page of it over the DevTools protocol, a WebSocket
 * carrying JSON messages. The constructor starts the process, connects and attaches to a new page.
 * Later calls work through command(), which sends a message and runs the event loop until
 * onMessage() has stored the answer, so the caller is held up while timers and servers in the same
 * thread keep working. A failed command returns nothing and leaves its reason in m_error.
 */
#include "headless_chromium.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace corvane::testing {

namespace {

constexpr int kStartLimitMs = 30000;

} // namespace

QString HeadlessChromium::executable()
{
    for (const char* name : { "chromium", "chromium-browser" }) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

HeadlessChromium::HeadlessChromium()
{
    QObject::connect(
        &m_socket, &QWebSocket::textMessageReceived, &m_socket, [this](const QString& text) { onMessage(text); });
    start();
}

HeadlessChromium::~HeadlessChromium()
{
    // Browser.close goes to the browser, not the page, and lets Chromium end by itself. The steps
    // are bounded: 2 seconds for the answer, 3 for the exit, then a kill and at most 3 more.
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        command(QStringLiteral("Browser.close"), {}, false, 2000);
    m_socket.abort();
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void HeadlessChromium::start()
{
    const QString program = executable();
    if (program.isEmpty()) {
        m_error = QStringLiteral("Chromium is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_profile.path());
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program,
        { QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
            QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
            QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
            QStringLiteral("--disable-sync"), QStringLiteral("--disable-extensions"),
            QStringLiteral("--disable-default-apps"), QStringLiteral("--disable-dev-shm-usage"),
            QStringLiteral("--no-pings"), QStringLiteral("--mute-audio"), QStringLiteral("--hide-scrollbars"),
            QStringLiteral("--font-render-hinting=none"), QStringLiteral("--accept-lang=de-DE"),
            // Nothing but the test's own servers.
            QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1"),
            QStringLiteral("--remote-debugging-address=127.0.0.1"), QStringLiteral("--remote-debugging-port=0"),
            QStringLiteral("--user-data-dir=") + m_profile.path() + QStringLiteral("/profile"),
            QStringLiteral("about:blank") });
    // Port 0 lets Chromium choose a free port, so the address is known only from this line on its
    // standard error.
    static const QRegularExpression listening(QStringLiteral("DevTools listening on (ws://\\S+)"));
    QString output;
    QString endpoint;
    const QDeadlineTimer deadline(kStartLimitMs);
    // A process that ends early stops the loop at once, not after the 30 seconds. The wait runs
    // the event loop, through which the process state and output arrive.
    while (endpoint.isEmpty() && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        QTest::qWait(20);
        output += QString::fromLocal8Bit(m_process.readAllStandardError());
        if (const QRegularExpressionMatch match = listening.match(output); match.hasMatch())
            endpoint = match.captured(1);
    }
    if (endpoint.isEmpty()) {
        m_error = QStringLiteral("Chromium did not start: ") + output.right(2000);
        return;
    }
    m_socket.open(QUrl(endpoint));
    if (!QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 10000)) {
        m_error = QStringLiteral("No DevTools connection: ") + m_socket.errorString();
        return;
    }
    const std::optional<QJsonObject> target
        = command(QStringLiteral("Target.createTarget"), { { "url", "about:blank" } }, false);
    if (!target) {
        m_error = QStringLiteral("No page: ") + m_error;
        return;
    }
    // With flatten, page messages travel on this same socket and are told apart by a sessionId,
    // which command() adds once m_sessionId is set.
    const std::optional<QJsonObject> attached = command(QStringLiteral("Target.attachToTarget"),
        { { "targetId", target->value("targetId") }, { "flatten", true } }, false);
    if (!attached)
        return;
    m_sessionId = attached->value("sessionId").toString();
    // Without Page.enable no load event is sent, and open() would wait out its 30 seconds.
    command(QStringLiteral("Page.enable"));
    command(QStringLiteral("Runtime.enable"));
}

void HeadlessChromium::onMessage(const QString& text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    // Answers carry the id of their command, events have none. Of an event only the name is kept,
    // which is all that open() needs.
    if (message.contains(QStringLiteral("id")))
        m_answers.insert(message.value("id").toInt(), message);
    else
        m_events.append(message.value("method").toString());
}

std::optional<QJsonObject> HeadlessChromium::command(
    const QString& method, const QJsonObject& params, bool toPage, int timeoutMs)
{
    // The counter serves browser and page commands alike and ids are not reused, so an answer that
    // comes after its timeout cannot be taken for that of a later command.
    const int id = ++m_nextId;
    QJsonObject message { { "id", id }, { "method", method }, { "params", params } };
    if (toPage && m_sessionId)
        message.insert(QStringLiteral("sessionId"), *m_sessionId);
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    if (!QTest::qWaitFor([this, id] { return m_answers.contains(id); }, timeoutMs)) {
        m_error = method + QStringLiteral(" got no answer");
        return std::nullopt;
    }
    const QJsonObject answer = m_answers.take(id);
    if (answer.contains(QStringLiteral("error"))) {
        m_error = method + QStringLiteral(": ")
            + QString::fromUtf8(QJsonDocument(answer.value("error").toObject()).toJson(QJsonDocument::Compact));
        return std::nullopt;
    }
    return answer.value("result").toObject();
}

bool HeadlessChromium::open(const QUrl& url, QSize viewport, bool dark)
{
    command(QStringLiteral("Emulation.setDeviceMetricsOverride"),
        { { "width", viewport.width() }, { "height", viewport.height() }, { "deviceScaleFactor", 1 },
            { "mobile", false } });
    setDarkMode(dark);
    // Cleared before the navigation and not after it: the load event may arrive while command()
    // still waits for the answer, and one left from an earlier page would end the wait too soon.
    m_events.clear();
    if (!command(QStringLiteral("Page.navigate"), { { "url", url.toString() } }))
        return false;
    return QTest::qWaitFor([this] { return m_events.contains(QStringLiteral("Page.loadEventFired")); }, 30000);
}

void HeadlessChromium::setDarkMode(bool dark)
{
    command(QStringLiteral("Emulation.setEmulatedMedia"),
        { { "features",
            QJsonArray {
                QJsonObject { { "name", "prefers-color-scheme" }, { "value", dark ? "dark" : "light" } } } } });
}

QJsonValue HeadlessChromium::evaluate(const QString& expression)
{
    const std::optional<QJsonObject> result = command(QStringLiteral("Runtime.evaluate"),
        { { "expression", expression }, { "returnByValue", true }, { "awaitPromise", true } });
    if (!result)
        return QJsonValue(QJsonValue::Undefined);
    if (result->contains(QStringLiteral("exceptionDetails"))) {
        m_error = QString::fromUtf8(
            QJsonDocument(result->value("exceptionDetails").toObject()).toJson(QJsonDocument::Compact));
        return QJsonValue(QJsonValue::Undefined);
    }
    // A JavaScript undefined has no value member here, so it looks the same to the caller as a
    // failure.
    return result->value("result").toObject().value("value");
}

bool HeadlessChromium::waitFor(const QString& expression, int timeoutMs)
{
    // toBool() is true only for a JSON true, so the expression must give a boolean: 1 or a
    // non-empty text counts as false. A failed evaluation also counts as not yet, and is tried
    // again until the time is up.
    return QTest::qWaitFor([this, &expression] { return evaluate(expression).toBool(); }, timeoutMs);
}

QByteArray HeadlessChromium::screenshot()
{
    const std::optional<QJsonObject> result = command(QStringLiteral("Page.captureScreenshot"),
        { { "format", "png" }, { "captureBeyondViewport", true }, { "fromSurface", true } });
    if (!result)
        return {};
    return QByteArray::fromBase64(result->value("data").toString().toLatin1());
}

} // namespace corvane::testing
