/*
 * Runs nginx as a child process on a configuration written to a temporary folder, and waits until
 * its port takes connections. start chooses the port first, because the configuration contains it,
 * and leaves the reason in m_error when it fails. The worker's process id can be asked for once
 * nginx runs. The destructor stops the process before the folder is removed.
 */
#include "nginx_reference.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

namespace corvane::benchmark {

namespace {

// Port 0 lets the system choose. The probe closes on return, which leaves the port for nginx to
// bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool accepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

} // namespace

NginxReference::NginxReference(QString executable, quint16 upstreamPort)
    : m_executable(std::move(executable))
    , m_upstreamPort(upstreamPort)
{
}

NginxReference::~NginxReference()
{
    // This body runs before the members are destroyed, so nginx still has its folder while it
    // shuts down.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate(); // nginx: fast shutdown on SIGTERM
        if (!m_process->waitForFinished(5000))
            m_process->kill();
        // Collects the process after a kill; if it has already finished, this returns at once.
        m_process->waitForFinished(2000);
    }
}

QString NginxReference::configuration() const
{
    const QString folder = m_folder.path();
    QString config;
    // As root nginx would run its worker as "nobody", which cannot use the
    // temporary folder.
    if (::geteuid() == 0)
        config += QStringLiteral("user root;\n");
    // Each arg call fills the lowest marker left, so their order must stay folder, upstream port,
    // own port. The slash after codeserver replaces the location's prefix: /project/bench/a
    // reaches the upstream as /a. For requests without an upgrade the map empties the Connection
    // header, where nginx would otherwise send "close" and defeat the kept-alive upstream
    // connections.
    config += QStringLiteral(R"(worker_processes 1;
worker_rlimit_nofile 65536;
pid %1/nginx.pid;
error_log %1/error.log warn;
events { worker_connections 16384; }
http {
  access_log off;
  client_body_temp_path %1/client_body;
  proxy_temp_path %1/proxy;
  fastcgi_temp_path %1/fastcgi;
  uwsgi_temp_path %1/uwsgi;
  scgi_temp_path %1/scgi;
  client_max_body_size 128m;
  keepalive_requests 1000000;
  upstream codeserver {
    server 127.0.0.1:%2;
    keepalive 64;
  }
  map $http_upgrade $connection_upgrade {
    default upgrade;
    '' '';
  }
  server {
    listen 127.0.0.1:%3 backlog=4096;
    location /project/bench/ {
      proxy_pass http://codeserver/;
      proxy_http_version 1.1;
      proxy_set_header Host 127.0.0.1:%2;
      proxy_set_header Upgrade $http_upgrade;
      proxy_set_header Connection $connection_upgrade;
      proxy_max_temp_file_size 0;
      proxy_read_timeout 60s;
    }
  }
}
)")
                  .arg(folder)
                  .arg(m_upstreamPort)
                  .arg(m_port);
    return config;
}

bool NginxReference::start()
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_port = freePort();
    QFile file(m_folder.filePath(QStringLiteral("nginx.conf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration().toUtf8()) < 0) {
        m_error = QStringLiteral("cannot write the configuration");
        return false;
    }
    // Closing writes out what is still buffered, so nginx finds the whole file.
    file.close();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // In the foreground the nginx master is the direct child, so terminate and processId act on
    // it. A daemon would detach and leave neither usable.
    m_process->start(m_executable,
        { QStringLiteral("-p"), m_folder.path(), QStringLiteral("-c"), file.fileName(), QStringLiteral("-g"),
            QStringLiteral("daemon off;") });
    if (!m_process->waitForStarted(5000)) {
        m_error = m_process->errorString();
        return false;
    }
    // Having started does not mean listening yet. The pauses alone allow about 5 seconds, and each
    // connection attempt can add up to 200 ms.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (accepts(m_port))
            return true;
        if (m_process->state() == QProcess::NotRunning)
            break;
        QThread::msleep(100);
    }
    QFile log(m_folder.filePath(QStringLiteral("error.log")));
    log.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("nginx did not start: ") + QString::fromUtf8(log.readAll()).trimmed();
    return false;
}

// Reads the master's children from /proc, a list such as "4312 ". With one worker process the
// first entry is taken; an empty list or unreadable file gives 0.
qint64 NginxReference::workerPid() const
{
    if (!m_process)
        return 0;
    const qint64 master = m_process->processId();
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(master));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(children.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0).toLongLong();
}

} // namespace corvane::benchmark
