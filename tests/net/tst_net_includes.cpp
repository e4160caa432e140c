// The includes inside src/app/net point one way: no two of its files (a
// header and its source counted as one) reach each other through their
// includes. What a server and its connections share (the limits, the
// request handler) and what a client and its exchanges share (the pool of
// connections) sit below both.

#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// The files of the folder that each file includes (by base name).
QHash<QString, QSet<QString>> includeGraph(const QString& folder)
{
    const QDir dir(folder);
    QSet<QString> units;
    const QFileInfoList files = dir.entryInfoList({ "*.h", "*.cpp" }, QDir::Files);
    for (const QFileInfo& file : files)
        units.insert(file.completeBaseName());
    static const QRegularExpression include(QStringLiteral("^#include \"([^\"/]+)\\.h\""));
    QHash<QString, QSet<QString>> graph;
    for (const QFileInfo& file : files) {
        QFile source(file.absoluteFilePath());
        if (!source.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.absoluteFilePath()));
        const QString unit = file.completeBaseName();
        graph[unit];
        for (const QString& line : QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = include.match(line);
            if (match.hasMatch() && units.contains(match.captured(1)) && match.captured(1) != unit)
                graph[unit].insert(match.captured(1));
        }
    }
    return graph;
}

QSet<QString> reachable(const QHash<QString, QSet<QString>>& graph, const QString& from)
{
    QSet<QString> seen;
    QStringList next { from };
    while (!next.isEmpty()) {
        for (const QString& unit : graph.value(next.takeLast())) {
            if (!seen.contains(unit)) {
                seen.insert(unit);
                next.append(unit);
            }
        }
    }
    return seen;
}

} // namespace

class TestNetIncludes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void includesPointOneWay()
    {
        const QHash<QString, QSet<QString>> graph = includeGraph(QStringLiteral(CORVANE_NET_SOURCES));
        QVERIFY(graph.contains(QStringLiteral("http_server")));
        QStringList circles;
        for (auto unit = graph.cbegin(); unit != graph.cend(); ++unit) {
            for (const QString& other : reachable(graph, unit.key())) {
                if (unit.key() < other && reachable(graph, other).contains(unit.key()))
                    circles.append(unit.key() + QStringLiteral(" <-> ") + other);
            }
        }
        circles.sort();
        QVERIFY2(circles.isEmpty(), qPrintable(circles.join(QStringLiteral(", "))));
    }
};

CORVANE_TEST_MAIN(TestNetIncludes)
#include "tst_net_includes.moc"
