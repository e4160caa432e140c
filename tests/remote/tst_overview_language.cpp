/*
 * Runs tables of language tags and Accept-Language values through the overview page's language
 * functions and compares the codes that come out. Qt Test calls each test slot once per row of the
 * slot with the same name plus _data, and no state passes between rows.
 */
#include "remote/overview_language.h"
#include "support/test_environment.h"

#include <QtTest>

using namespace corvane::remote;

// The overview page's language: from a language tag (the "lang" parameter,
// the settings' language) and from a request's Accept-Language header.
class TestOverviewLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void overviewLanguage_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("code"); // "" for none
        QTest::newRow("region") << "de-CH"
                                << "de";
        QTest::newRow("underscore, capitals") << "DE_de"
                                              << "de";
        QTest::newRow("blanks") << "  en  "
                                << "en";
        QTest::newRow("unsupported") << "pt-BR"
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void overviewLanguage()
    {
        QFETCH(QString, tag);
        QFETCH(QString, code);
        // An empty code in the table stands for no result: value_or turns nullopt into a null
        // QString, which compares equal to "".
        QCOMPARE(overviewLanguageCode(tag).value_or(QString()), code);
        // Resolving has to end in a usable code, so "pt-BR", which gives none above, gives "de"
        // here.
        QCOMPARE(resolveOverviewLanguage(tag), code.isEmpty() ? QStringLiteral("de") : code);
    }

    void acceptLanguage_data()
    {
        QTest::addColumn<QString>("header"); // "<none>" for a missing header
        QTest::addColumn<QString>("code");
        QTest::newRow("missing") << "<none>"
                                 << "de";
        QTest::newRow("empty") << ""
                               << "de";
        // "pt-BR" has no page and is skipped; "pl" is the next entry.
        QTest::newRow("first supported entry wins") << "pt-BR, pl"
                                                    << "pl";
        // The order in the header decides: "fr" stands first and wins with 0.1 against 0.9.
        QTest::newRow("weights are not compared") << "fr;q=0.1, de;q=0.9"
                                                  << "fr";
        QTest::newRow("nothing supported") << "ja, zh-CN"
                                           << "de";
    }
    void acceptLanguage()
    {
        QFETCH(QString, header);
        QFETCH(QString, code);
        // The column is a plain QString, so a marker text stands for the missing header and
        // becomes nullopt; "" stays a header that is present but empty.
        const auto value = header == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(header);
        QCOMPARE(resolveOverviewLanguageFromAcceptLanguage(value), code);
    }
};

CORVANE_TEST_MAIN(TestOverviewLanguage)
#include "tst_overview_language.moc"
