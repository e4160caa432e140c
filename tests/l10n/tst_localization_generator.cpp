// Runs tools/generate_localizations.py on a small fixture catalogue, once as it
// is and once for each kind of fault the generator must refuse.

#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The order matters little to the checks, but the whole list goes to the generator as its
// languages, and acceptsValidMessages looks for a source and a header for each code.
const QStringList languages { QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr"),
    QStringLiteral("it"), QStringLiteral("nl"), QStringLiteral("pl") };

// A file that cannot be opened, broken JSON and a top-level array all come back as an empty
// object, so a caller that needs real content has to test for emptiness.
QJsonObject readObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Even an empty object serialises to a few bytes, so a count above zero means the write was
// accepted. The local QFile closes on return, which flushes the data before the generator process
// reads the file.
bool writeObject(const QString& path, const QJsonObject& object)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(object).toJson()) > 0;
}

struct GeneratorRun {
    // Stays -1 when the process did not start, timed out or crashed, so a comparison with 0 or 1
    // cannot pass by accident.
    int exitCode = -1;
    QString errors;
};

} // namespace

// Each test prepares a message folder, runs the generator on it as a separate process through
// generate(), and judges it by exit code, error output and the files it leaves. The faulty cases
// work on a copy from copyFixture(), so that one altered entry is the difference from the valid
// fixture. readObject and writeObject make that alteration.
class TestLocalizationGenerator : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the run and deleted with the object. Each test therefore needs a
    // folder name of its own; QFile::copy does not overwrite, so a reused name would keep the
    // files altered earlier.
    QTemporaryDir m_work;

    // A fresh copy of the fixture messages in a new folder.
    QString copyFixture(const QString& name)
    {
        const QString folder = m_work.filePath(name);
        QDir().mkpath(folder);
        const QDir fixtures(QStringLiteral(CORVANE_L10N_FIXTURES));
        for (const QString& file : fixtures.entryList({ QStringLiteral("*.json") }, QDir::Files))
            QFile::copy(fixtures.filePath(file), folder + QLatin1Char('/') + file);
        return folder;
    }

    // Blocks until the generator ends. Only its error output is collected; standard output is not
    // read.
    GeneratorRun generate(const QString& messagesDir, const QString& outputDir)
    {
        QProcess process;
        process.setProgram(QStringLiteral(CORVANE_PYTHON3));
        // The arguments go to the process as a list without a shell, so a path with spaces stays
        // one argument. Each language code is a separate argument after the last option.
        process.setArguments(QStringList { QStringLiteral(CORVANE_L10N_GENERATOR), QStringLiteral("--messages-dir"),
                                 messagesDir, QStringLiteral("--output-dir"), outputDir, QStringLiteral("--languages") }
            + languages);
        process.start();
        // Waits at most 30 seconds. This also returns false when the interpreter could not be
        // started, and the default result then carries -1 with empty errors. A process still
        // running is killed when the QProcess is destroyed.
        if (!process.waitForFinished(30000))
            return {};
        // The exit code means something only after a normal exit, so a crash is mapped to -1.
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError()) };
    }

private Q_SLOTS:
    // When this fails, Qt Test runs none of the test functions, so the others can rely on the
    // folder.
    void initTestCase() { QVERIFY(m_work.isValid()); }

    void acceptsValidMessages()
    {
        const QString output = m_work.filePath(QStringLiteral("valid-out"));
        const GeneratorRun run = generate(QStringLiteral(CORVANE_L10N_FIXTURES), output);
        // Compared before the exit code so that a failure prints what the generator reported. It
        // also demands silence on success. A run that never started has empty errors too and is
        // caught by the exit code check that follows.
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.exitCode, 0);
        // Seven languages with two files each make 14 files; the six shared files are checked
        // after them.
        for (const QString& language : languages) {
            QVERIFY(QFile::exists(output + QStringLiteral("/app_localizations_%1.cpp").arg(language)));
            QVERIFY(QFile::exists(output + QStringLiteral("/app_localizations_%1.h").arg(language)));
        }
        for (const char* name : { "app_localizations.h", "app_localizations.cpp", "app_localizations_delegate.h",
                 "app_localizations_delegate.cpp", "app_localizations_index.h", "app_localizations_index.cpp" })
            QVERIFY2(QFile::exists(output + QLatin1Char('/') + QLatin1String(name)), name);

        // Values are joined with the text pieces, never formatted with arg(),
        // so a value holding "%1" or "{count}" cannot be taken for a marker.
        QFile polish(output + QStringLiteral("/app_localizations_pl.cpp"));
        QVERIFY(polish.open(QIODevice::ReadOnly));
        const QByteArray code = polish.readAll();
        QVERIFY(!code.contains(".arg("));
        // The doubled backslash makes the test look for the escape sequence itself in the
        // generated source, not for the accented letter. The count must be joined in front of the
        // text piece.
        QVERIFY(code.contains("QString::number(count) + QStringLiteral(\" element\\u00f3w\")"));
    }

    // Each row changes one entry of one file of the fixture (a JSON value, or
    // "<remove>") and names what the error must mention.
    void refusesFaultyMessages_data()
    {
        // The test fetches these columns by name, so names and types must match its QFETCH lines.
        // The row name also becomes the folder name and has to be unique.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("missing key") << "fr.json"
                                     << "local_plain"
                                     << "<remove>"
                                     << "fr.json: key \"local_plain\": missing key";
        QTest::newRow("extra key") << "de.json"
                                   << "local_unknown"
                                   << "\"Neu\""
                                   << "de.json: key \"local_unknown\": extra key";
        QTest::newRow("empty text") << "it.json"
                                    << "local_plain"
                                    << "\"\""
                                    << "it.json: key \"local_plain\": empty text";
        // Two spaces must give the same error as a text of length zero, so a check for length
        // alone would not pass this row.
        QTest::newRow("blank text") << "es.json"
                                    << "local_plain"
                                    << "\"  \""
                                    << "es.json: key \"local_plain\": empty text";
        // The text still uses count, which leaves tool as the one argument without a place.
        QTest::newRow("unused placeholder") << "nl.json"
                                            << "local_tool_progress"
                                            << "\"{count} stappen\""
                                            << "nl.json: key \"local_tool_progress\": argument 'tool' is not used";
        QTest::newRow("undeclared placeholder")
            << "en.json"
            << "local_plain"
            << "\"Done for {name}\""
            << "en.json: key \"local_plain\": placeholder {name} is not a declared argument";
        QTest::newRow("plural without forms") << "pl.json"
                                              << "local_item_count"
                                              << "\"{count} elementy\""
                                              << "pl.json: key \"local_item_count\": plural message without its forms";
        QTest::newRow("plural without other") << "de.json"
                                              << "local_item_count"
                                              << "{\"one\": \"1 Eintrag\"}"
                                              << "de.json: key \"local_item_count\": plural form \"other\" is missing";
        // "one" and "other" are both given, so the complaint can only concern the surplus "few", a
        // form that Polish has and French lacks.
        QTest::newRow("plural form the language lacks")
            << "fr.json"
            << "local_item_count"
            << "{\"one\": \"1\", \"few\": \"{count}\", \"other\": \"{count}\"}"
            << "fr.json: key \"local_item_count\": plural form \"few\" does not exist in language \"fr\"";
        // Both forms leave out {count}, but the row asks only for the complaint about "other",
        // whose form name follows the key in brackets.
        QTest::newRow("plural count missing from other")
            << "en.json"
            << "local_item_count"
            << "{\"one\": \"1 item\", \"other\": \"items\"}"
            << "en.json: key \"local_item_count (other)\": argument 'count' is not used";
        QTest::newRow("literal marker dropped") << "nl.json"
                                                << "local_overview_message"
                                                << "\"Wordt gekloond.\""
                                                << "literal marker {project} is missing";
        // 42 is valid JSON, so the file parses and the refusal must come from the check of the
        // value's type.
        QTest::newRow("text that is no string") << "de.json"
                                                << "local_plain"
                                                << "42"
                                                << "de.json: key \"local_plain\": the text must be a JSON string";
        QTest::newRow("plural on a text argument")
            << "catalogue.json"
            << "local_overview_message"
            << "{\"args\": [{\"name\": \"project\", \"type\": \"String\"}], \"plural\": \"project\"}"
            << "catalogue.json: key \"local_overview_message\": plural argument 'project' must be a declared int";
        QTest::newRow("unknown argument type")
            << "catalogue.json"
            << "local_tool_progress"
            << "{\"args\": [{\"name\": \"tool\", \"type\": \"String\"}, {\"name\": \"count\", \"type\": \"double\"}]}"
            << "argument 'count' has type 'double'";
        // A hyphen cannot occur in a C++ identifier. The insert adds this as a new entry beside
        // local_plain instead of replacing it.
        QTest::newRow("key that is no C++ name") << "catalogue.json"
                                                 << "local-plain"
                                                 << "{}"
                                                 << "key 'local-plain' is not a valid name";
    }
    void refusesFaultyMessages()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);

        // Turns the row name into a folder name: "missing key" becomes "missing-key".
        const QString folder
            = copyFixture(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        const QString path = folder + QLatin1Char('/') + file;
        QJsonObject object = readObject(path);
        // Stops here if the file could not be read; otherwise a nearly empty file would be written
        // and the generator would report other faults than the one under test.
        QVERIFY(!object.isEmpty());
        if (value == QLatin1String("<remove>")) {
            // Removing an absent key does nothing, and the generator would then see an unchanged
            // file.
            QVERIFY(object.contains(key));
            object.remove(key);
        } else {
            // QJsonDocument parses only an object or an array at the top level, so a bare string
            // or number is put into an array first: 42 becomes [42], and the first element is
            // taken back out.
            const QJsonDocument wrapped = QJsonDocument::fromJson(QByteArray("[") + value.toUtf8() + "]");
            QVERIFY2(wrapped.isArray(), qPrintable(value));
            object.insert(key, wrapped.array().first());
        }
        QVERIFY(writeObject(path, object));

        const QString output = folder + QStringLiteral("/out");
        const GeneratorRun run = generate(folder, output);
        // Python also exits with 1 on an uncaught exception, so the checks of the error text are
        // needed to tell a proper refusal from a traceback.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(expected), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(QLatin1String("were not generated")), qPrintable(run.errors));
        // A refused run must not even create the output folder, so no partial set of sources is
        // left for a build to pick up.
        QVERIFY(!QDir(output).exists());
    }

    void refusesInvalidJson()
    {
        const QString folder = copyFixture(QStringLiteral("invalid-json"));
        QFile file(folder + QStringLiteral("/es.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The comma after the last member is what makes this invalid JSON.
        file.write("{\"local_plain\": \"Hecho\",}");
        // Flushes the buffered text to disk before the other process opens the file.
        file.close();
        const GeneratorRun run = generate(folder, folder + QStringLiteral("/out"));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QLatin1String("es.json: not valid JSON")), qPrintable(run.errors));
    }

    // Puts different faults into two files and expects both in the errors of one run, so the
    // generator may not stop at the first file that fails.
    void namesEveryFaultInOneRun()
    {
        const QString folder = copyFixture(QStringLiteral("several-faults"));
        QJsonObject german = readObject(folder + QStringLiteral("/de.json"));
        german.remove(QStringLiteral("local_plain"));
        QVERIFY(writeObject(folder + QStringLiteral("/de.json"), german));
        QJsonObject polish = readObject(folder + QStringLiteral("/pl.json"));
        polish.insert(QStringLiteral("local_tool_progress"), QStringLiteral(""));
        QVERIFY(writeObject(folder + QStringLiteral("/pl.json"), polish));

        const GeneratorRun run = generate(folder, folder + QStringLiteral("/out"));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(
            run.errors.contains(QLatin1String("de.json: key \"local_plain\": missing key")), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(QLatin1String("pl.json: key \"local_tool_progress\": empty text")),
            qPrintable(run.errors));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
CORVANE_TEST_MAIN(TestLocalizationGenerator)
#include "tst_localization_generator.moc"
