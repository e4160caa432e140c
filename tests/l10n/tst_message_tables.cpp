// The generated message tables of all seven languages: every member through
// the generated index, the plural forms, how values are put in, and the
// lookup of a table by language.

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/app_localizations_index.h"
#include "l10n/plural_rules.h"
#include "l10n/unsupported_locale_exception.h"
#include "support/test_environment.h"

#include <QRegularExpression>
#include <QtTest>

using namespace corvane::l10n;

namespace {

// Matches an identifier in braces, such as {count}; "{}", "{7}" and "{a b}" do not match.
const QRegularExpression placeholderPattern(QStringLiteral("\\{[A-Za-z_][A-Za-z0-9_]*\\}"));

// A text value that shows where it was put and holds nothing a formatter
// could take for a marker of its own.
QString sampleText(const QString& argument)
{
    return QStringLiteral("\u27e6") + argument + QStringLiteral("\u27e7");
}

// Passes ownership of a new table to the caller. The code is read as Latin-1, which is enough for
// language codes.
std::unique_ptr<AppLocalizations> table(const char* language)
{
    return lookupAppLocalizations(QString::fromLatin1(language));
}

} // namespace

// The tests reach a message in two ways: through the index, which finds it by key and calls it
// with a list of QVariant values, or through the member function directly. The index lets
// everyMemberAnswers cover messages without naming them, while the direct calls pin down exact
// texts. Tables come from lookupAppLocalizations, which the later tests check by name, by QLocale
// and for languages without a table.
class TestMessageTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyMemberAnswers_data()
    {
        QTest::addColumn<QString>("language");
        // The rows come from the list of supported languages, so a language added there is tested
        // without a change here.
        for (const QString& language : AppLocalizations::supportedLanguages())
            QTest::newRow(qPrintable(language)) << language;
    }
    void everyMemberAnswers()
    {
        QFETCH(QString, language);
        const auto localizations = lookupAppLocalizations(language);
        QCOMPARE(localizations->localeName(), language);
        // With an empty index the loop below would check nothing and still pass.
        QVERIFY(!appLocalizationsIndex().isEmpty());

        // Plural messages are asked for counts that reach every form.
        const QList<int> pluralCounts { 0, 1, 2, 3, 5, 12, 22, 101 };
        for (const AppLocalizationsIndexEntry& entry : appLocalizationsIndex()) {
            // A message without a plural argument is called once, with 7 for its integers. For
            // Polish the plural counts reach "one" with 1, "few" with 2, 3 and 22, and "many" with
            // 0, 5 and 12.
            const QList<int> counts = entry.pluralArgument.isEmpty() ? QList<int> { 7 } : pluralCounts;
            for (const int count : counts) {
                QVariantList values;
                QStringList literalMarkers;
                QStringList expectedValues;
                for (const AppLocalizationsIndexArgument& argument : entry.arguments) {
                    if (argument.isInteger) {
                        values.append(count);
                        // The plural argument is not required to show up as digits, so a form may
                        // word the number in its own way. Other integers must appear in the text.
                        if (argument.name != entry.pluralArgument)
                            expectedValues.append(QString::number(count));
                    } else {
                        values.append(sampleText(argument.name));
                        // For a literal marker a value is still passed, to keep the argument list
                        // complete, but the text must show the marker itself: an argument named
                        // project has to leave {project} in place.
                        if (argument.isLiteralMarker)
                            literalMarkers.append(QLatin1Char('{') + argument.name + QLatin1Char('}'));
                        else
                            expectedValues.append(sampleText(argument.name));
                    }
                }
                // The values stand in the order of entry.arguments, which is how the call matches
                // them to parameters.
                const QString text = entry.invoke(*localizations, values);
                // The message text goes in last, so a percent marker inside it cannot be replaced
                // by a later arg() call.
                const QString where
                    = QStringLiteral("%1 %2 (count %3): \"%4\"").arg(language, entry.key).arg(count).arg(text);
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(where));
                for (const QString& value : std::as_const(expectedValues))
                    QVERIFY2(text.contains(value), qPrintable(where + QStringLiteral(" lacks ") + value));
                for (const QString& marker : std::as_const(literalMarkers))
                    QVERIFY2(text.contains(marker), qPrintable(where + QStringLiteral(" lost ") + marker));
                // Looks for placeholders that were never filled. The sample values use special
                // brackets instead of braces, so they cannot match; what does match must be one of
                // this message's literal markers.
                QRegularExpressionMatchIterator left = placeholderPattern.globalMatch(text);
                while (left.hasNext()) {
                    const QString marker = left.next().captured();
                    QVERIFY2(literalMarkers.contains(marker), qPrintable(where + QStringLiteral(" keeps ") + marker));
                }
            }
        }
    }

    void pluralForms_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        // One key serves the rows for the rule in each language; the rows on remaining time use
        // messages that lack some forms or a translation.
        const QString projects = QStringLiteral("local_org_project_count");
        QTest::newRow("pl 1") << "pl" << projects << 1 << "1 projekt";
        QTest::newRow("pl 2") << "pl" << projects << 2 << "2 projekty";
        QTest::newRow("pl 4") << "pl" << projects << 4 << "4 projekty";
        // Polish "few" depends on the last digit, so 22 goes with 2 and 4. The exceptions are
        // numbers ending in 12 to 14, which is why 12 and 112 below take the "many" text.
        QTest::newRow("pl 22") << "pl" << projects << 22 << "22 projekty";
        QTest::newRow("pl 5") << "pl" << projects << 5 << QStringLiteral("5 projekt\u00f3w");
        QTest::newRow("pl 12") << "pl" << projects << 12 << QStringLiteral("12 projekt\u00f3w");
        QTest::newRow("pl 0") << "pl" << projects << 0 << QStringLiteral("0 projekt\u00f3w");
        QTest::newRow("pl 112") << "pl" << projects << 112 << QStringLiteral("112 projekt\u00f3w");
        // Zero takes the plural text in French here, unlike the CLDR cardinal rule, which puts 0
        // with 1. pluralRule expects the same, so both tests must change together if this does.
        QTest::newRow("fr 0") << "fr" << projects << 0 << "0 projets";
        QTest::newRow("fr 1") << "fr" << projects << 1 << "1 projet";
        QTest::newRow("fr 2") << "fr" << projects << 2 << "2 projets";
        QTest::newRow("de 1") << "de" << projects << 1 << "1 Projekt";
        QTest::newRow("de 0") << "de" << projects << 0 << "0 Projekte";
        QTest::newRow("en 3") << "en" << projects << 3 << "3 projects";
        // The German table answers with English text for this message, yet still picks singular or
        // plural by the count: 3 gives "hours", 1 gives "hour".
        QTest::newRow("de hours keep English") << "de"
                                               << "local_token_remaining_hours" << 3 << "3 hours left";
        QTest::newRow("de one hour") << "de"
                                     << "local_token_remaining_hours" << 1 << "1 hour left";
        // The count 2 selects "few" in Polish. Where a message does not have that form, the
        // expected result is the general plural wording, not an empty text.
        QTest::newRow("pl days without few form") << "pl"
                                                  << "local_token_remaining_days" << 2 << "2 days left";
        // The same for "many", which Polish selects for 5.
        QTest::newRow("pl minutes without many form") << "pl"
                                                      << "local_token_remaining_minutes" << 5 << "5 minutes left";
    }
    void pluralForms()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(int, count);
        QFETCH(QString, expected);
        const auto localizations = lookupAppLocalizations(language);
        const auto& index = appLocalizationsIndex();
        const auto entry = std::find_if(index.begin(), index.end(), [&](const auto& e) { return e.key == key; });
        // Must come before the entry is used, since an unknown key yields the end iterator.
        QVERIFY(entry != index.end());
        // The list holds the count alone, so rows here can only name messages whose single
        // argument is the count.
        QCOMPARE(entry->invoke(*localizations, { count }), expected);
    }

    void pluralRule()
    {
        // Forms of the rule itself, beyond the counts the texts above show.
        QCOMPARE(pluralFormFor(QStringLiteral("pl"), 13), PluralForm::many);
        QCOMPARE(pluralFormFor(QStringLiteral("pl"), 14), PluralForm::many);
        // Ends in 4 and is not in the teens, so it is "few", while 14 above is "many".
        QCOMPARE(pluralFormFor(QStringLiteral("pl"), 24), PluralForm::few);
        // Only exactly 1 is "one" in Polish; a last digit of 1 is not enough.
        QCOMPARE(pluralFormFor(QStringLiteral("pl"), 21), PluralForm::many);
        QCOMPARE(pluralFormFor(QStringLiteral("pl"), 1), PluralForm::one);
        QCOMPARE(pluralFormFor(QStringLiteral("fr"), 0), PluralForm::other);
        QCOMPARE(pluralFormFor(QStringLiteral("de"), 2), PluralForm::other);
        // The smallest int is -2147483648, whose positive counterpart does not fit into an int, so
        // a plain negation would overflow. Its last digit is 8, which leads to "many".
        QCOMPARE(pluralFormFor(QStringLiteral("pl"), std::numeric_limits<int>::min()), PluralForm::many);
    }

    void valuesGoInUnchanged()
    {
        // Whatever the default locale, numbers are plain digits.
        const QLocale previous;
        // German formatting would group 1234567 as 1.234.567, so a number formatted with the
        // default locale would show up. The tables are created after the switch, which also covers
        // one that reads the locale on construction.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto english = table("en");
        const auto german = table("de");

        // Holds arg() markers, a placeholder in braces, quotes and HTML, all of which must come
        // out exactly as they went in.
        const QString tricky = QStringLiteral("%1 {count} \"quoted\" <b>bold</b> & %2");
        QCOMPARE(english->local_clone_progress(1234567, tricky),
            QStringLiteral("Cloning or updating 1234567 repositories for ") + tricky + QStringLiteral("..."));
        QCOMPARE(german->local_clone_progress(-3, tricky),
            QStringLiteral("Klone bzw. aktualisiere -3 Repositories f\u00fcr ") + tricky + QStringLiteral("..."));
        // The spaces around the value are kept: the one before the placeholder and the two of the
        // value make three in a row.
        QCOMPARE(english->local_clone_progress(2, QStringLiteral("  padded  ")),
            QStringLiteral("Cloning or updating 2 repositories for   padded  ..."));
        // The angle brackets and the ampersand are not escaped, so the result is plain text and
        // not ready-made HTML.
        QCOMPARE(english->local_clone_membership_required_body(QStringLiteral("<A & B>")),
            QStringLiteral("You can see \"<A & B>\" as an organization administrator, but you are not a member of "
                           "this project. Cloning needs Git access, so you must be added as a project member "
                           "first. Open the project in the web and assign yourself."));
        QCOMPARE(english->local_install_help_hint(QStringLiteral("help%1@example.test")),
            QStringLiteral("The installation failed. \u201cGet help\u201d creates a debug file and an email draft "
                           "to help%1@example.test. Please attach the debug file to the email."));
        // 1000 shows that the percentage is neither capped at 100 nor grouped, and that no
        // language puts a space before the sign.
        for (const QString& language : AppLocalizations::supportedLanguages()) {
            QCOMPARE(lookupAppLocalizations(language)->local_progress_percent(1000), QStringLiteral("1000%"));
            QVERIFY(lookupAppLocalizations(language)
                        ->local_install_help_hint(QStringLiteral("support@x.test"))
                        .contains(QStringLiteral("support@x.test")));
        }
        // The default locale belongs to the whole process, so it is put back for the tests that
        // run afterwards.
        QLocale::setDefault(previous);
    }

    void literalMarkersStay()
    {
        const auto english = table("en");
        // The argument is accepted but does not appear; the text keeps {project} for a later
        // replacement.
        QCOMPARE(english->local_remote_overview_clone_in_progress_message(QStringLiteral("Ignored")),
            QStringLiteral("{project} is being cloned. The remote development session starts automatically "
                           "afterwards."));
        // The opposite case: here the argument is filled in, and a value that looks like a marker
        // is shown as it stands.
        QCOMPARE(english->local_remote_overview_missing_dependencies_body(QStringLiteral("{project}")),
            QStringLiteral("These tools are missing for \u201c{project}\u201d. Install them remotely in the "
                           "Corvane App under Devtools on this workspace, then try again."));
    }

    void lookupByLanguage_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("windowTitle");
        QTest::newRow("de") << "de"
                            << "de"
                            << "Corvane-App";
        // Underscore and hyphen are both accepted before the region, and the region is dropped:
        // de_AT and de-AT both give the de table.
        QTest::newRow("de_AT") << "de_AT"
                               << "de"
                               << "Corvane-App";
        QTest::newRow("de-AT") << "de-AT"
                               << "de"
                               << "Corvane-App";
        QTest::newRow("en-GB") << "en-GB"
                               << "en"
                               << "Corvane App";
        QTest::newRow("es") << "es"
                            << "es" << QStringLiteral("Aplicaci\u00f3n Corvane");
        QTest::newRow("fr-CA") << "fr-CA"
                               << "fr"
                               << "Application Corvane";
        QTest::newRow("it") << "it"
                            << "it"
                            << "Applicazione Corvane";
        // The Dutch title differs from the German one only in the case of one letter, so the exact
        // comparison tells the two tables apart.
        QTest::newRow("nl-BE") << "nl-BE"
                               << "nl"
                               << "Corvane-app";
        QTest::newRow("pl") << "pl"
                            << "pl"
                            << "Aplikacja Corvane";
    }
    void lookupByLanguage()
    {
        QFETCH(QString, localeName);
        QFETCH(QString, language);
        QFETCH(QString, windowTitle);
        const auto byName = lookupAppLocalizations(localeName);
        QCOMPARE(byName->localeName(), language);
        QCOMPARE(byName->local_app_window_title(), windowTitle);
        // The overload taking a QLocale must arrive at the same language as the one taking a name.
        const auto byLocale = lookupAppLocalizations(QLocale(localeName));
        QCOMPARE(byLocale->localeName(), language);
        QVERIFY(byLocale.get() != byName.get()); // each lookup is the caller's own table
    }

    void lookupOfAustrianGermanLocale()
    {
        QCOMPARE(
            lookupAppLocalizations(QLocale(QLocale::German, QLocale::Austria))->localeName(), QStringLiteral("de"));
    }

    void unsupportedLanguageRaises_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::newRow("xx") << "xx";
        // Language codes are matched with their case, so "DE" is refused although "de" has a
        // table.
        QTest::newRow("upper-case code") << "DE";
        QTest::newRow("Japanese") << "ja_JP";
        QTest::newRow("empty") << "";
    }
    void unsupportedLanguageRaises()
    {
        QFETCH(QString, localeName);
        // Caught by hand because the message is examined as well as the type. Without an
        // exception, QFAIL ends the test.
        try {
            lookupAppLocalizations(localeName);
            QFAIL("no error");
        } catch (const UnsupportedLocaleException& error) {
            // The message must quote the name as the caller gave it, such as ja_JP, and not a
            // shortened language code.
            const QString prefix
                = QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". ")
                      .arg(localeName);
            QVERIFY2(error.message().startsWith(prefix), qPrintable(error.message()));
            QVERIFY(error.message().size() > prefix.size() + 20); // and a hint what to report
        }
    }

    void delegate()
    {
        const AppLocalizationsDelegate delegate;
        QVERIFY(delegate.isSupported(QLocale(QLocale::German, QLocale::Austria)));
        QVERIFY(delegate.isSupported(QLocale(QLocale::Polish)));
        QVERIFY(!delegate.isSupported(QLocale(QLocale::Japanese)));
        // The C locale has no language of its own and must not be taken for English.
        QVERIFY(!delegate.isSupported(QLocale::c()));
        QCOMPARE(delegate.load(QLocale(QLocale::French, QLocale::Switzerland))->localeName(), QStringLiteral("fr"));
        QVERIFY(!delegate.shouldReload(AppLocalizationsDelegate()));
        // An unsupported locale raises the same exception through the delegate as through the
        // direct lookup, so callers can ask isSupported first.
        QVERIFY_THROWS_EXCEPTION(UnsupportedLocaleException, delegate.load(QLocale(QLocale::Japanese)));
    }

    void supportedLanguagesInOrder()
    {
        const QStringList expected { QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
            QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("nl"), QStringLiteral("pl") };
        QCOMPARE(AppLocalizations::supportedLanguages(), expected);
        // The sizes are compared first because the loop reads the locales by the index of the
        // expected list.
        QCOMPARE(AppLocalizations::supportedLocales().size(), expected.size());
        // Both lists must run in parallel: the locale at position i has the language at position
        // i.
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(QLocale::languageToCode(AppLocalizations::supportedLocales().at(i).language()), expected.at(i));
    }
};

// As the Q_OBJECT class is defined in this source file, its moc output has to be included after
// it.
CORVANE_TEST_MAIN(TestMessageTables)
#include "tst_message_tables.moc"
