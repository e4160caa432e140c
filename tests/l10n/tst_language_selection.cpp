// Choosing the language of the screens and the localization scope that views
// find their table through.

#include "l10n/app_localizations.h"
#include "l10n/language_resolution.h"
#include "l10n/localization_scope.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace corvane::l10n;

// Covers the pure choice of a language from a preference list, the search for the scope that
// belongs to an object, and how a scope reacts when the system's languages change while it lives.
class TestLanguageSelection : public QObject {
    Q_OBJECT

private:
    // Sends the event straight to the application object. sendEvent() returns after delivery, so a
    // scope has already reacted when the next line of a test runs.
    static void announceLocaleChange()
    {
        QEvent event(QEvent::LocaleChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    }

private Q_SLOTS:
    void resolvesPreferredLanguages_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("expected");
        // ja-JP has no table, so the next entry counts; de-AT matches the table de by its language
        // alone.
        QTest::newRow("Japanese, Austrian German") << QStringList { "ja-JP", "de-AT" } << "de";
        QTest::newRow("Swiss French") << QStringList { "fr-CH" } << "fr";
        QTest::newRow("Brazilian Portuguese, Spanish") << QStringList { "pt-BR", "es" } << "es";
        // Without a match the result is de, as for an empty list.
        QTest::newRow("Japanese only") << QStringList { "ja" } << "de";
        QTest::newRow("nothing") << QStringList {} << "de";
        QTest::newRow("C locale") << QStringList { "C" } << "de";
        // The leading entry is taken at once although it matches by language alone; the exact
        // match en behind it does not overrule it.
        QTest::newRow("first with region wins") << QStringList { "de-AT", "en" } << "de";
        QTest::newRow("region then same language") << QStringList { "en-US", "en" } << "en";
        QTest::newRow("locale-name form") << QStringList { "nl_NL" } << "nl";
        QTest::newRow("script and region") << QStringList { "pl-Latn-PL" } << "pl";
        // Here de-AT is not the leading entry, so its language match is held back while the search
        // goes on, and the exact en wins. In the next row nothing exact follows it-CH, so the held
        // match it is used.
        QTest::newRow("later exact match beats later region match") << QStringList { "ja", "de-AT", "en" } << "en";
        QTest::newRow("later region match kept") << QStringList { "ja", "it-CH", "ko" } << "it";
        // Old codes are taken as they stand and not turned into their successors, so neither entry
        // matches.
        QTest::newRow("deprecated code is another language") << QStringList { "iw", "mo" } << "de";
        QTest::newRow("codes are exact") << QStringList { "EN" } << "de";
    }
    void resolvesPreferredLanguages()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, expected);
        QCOMPARE(resolveLanguage(preferred, AppLocalizations::supportedLanguages()), expected);
    }

    void ofFindsTheNearestScope()
    {
        QObject root;
        auto* scope = new LocalizationScope([] { return QStringList { QStringLiteral("fr-CH") }; }, &root);
        auto* screen = new QObject(&root);
        auto* button = new QObject(screen);

        // Compares addresses: callers get the scope's own table, not an equal copy. The search
        // climbs from the button over the screen to the root, which has the scope among its
        // children.
        QCOMPARE(&AppLocalizations::of(button), &scope->localizations());
        QCOMPARE(&AppLocalizations::of(&root), &scope->localizations());
        QCOMPARE(&AppLocalizations::of(scope), &scope->localizations());
        QCOMPARE(AppLocalizations::of(button).localeName(), QStringLiteral("fr"));

        // A scope further down wins for the views below it.
        auto* inner = new LocalizationScope([] { return QStringList { QStringLiteral("pl") }; }, screen);
        // The same button now gets another table, so the search is made anew on each call and a
        // result is not remembered for the object.
        QCOMPARE(AppLocalizations::of(button).localeName(), QStringLiteral("pl"));
        QCOMPARE(&AppLocalizations::of(button), &inner->localizations());
    }

    void ofWithoutScopeIsAnError()
    {
        QObject orphan;
        QObject child(&orphan);
        // A missing scope is a mistake in the program, so it throws instead of falling back to a
        // default language. A null object is treated the same way.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, AppLocalizations::of(&child));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, AppLocalizations::of(nullptr));
    }

    void followsSystemLanguageChanges()
    {
        QStringList system { QStringLiteral("ja"), QStringLiteral("de-AT") };
        // The lambda reads the list by reference, so changing the variable changes what the scope
        // sees at its next look, but not before.
        LocalizationScope scope([&system] { return system; });
        QSignalSpy changed(&scope, &LocalizationScope::localizationsChanged);
        QCOMPARE(scope.languageCode(), QStringLiteral("de"));
        // Kept as a reference across the changes below, to show that the scope does not destroy a
        // table when it switches to another.
        const AppLocalizations& german = scope.localizations();

        announceLocaleChange(); // same languages: nothing to do
        QCOMPARE(changed.count(), 0);

        system = { QStringLiteral("en-US"), QStringLiteral("en") };
        announceLocaleChange();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(scope.languageCode(), QStringLiteral("en"));
        QCOMPARE(scope.localizations().local_app_window_title(), QStringLiteral("Corvane App"));
        // A table handed out before the change is still there.
        QCOMPARE(german.local_app_window_title(), QStringLiteral("Corvane-App"));

        system = { QStringLiteral("de") };
        scope.reload();
        QCOMPARE(changed.count(), 2);
        // Going back to German yields the very same object, so the scope reuses a table it already
        // made.
        QCOMPARE(&scope.localizations(), &german);

        // Other events of the application leave the scope alone.
        system = { QStringLiteral("pl") };
        // Qt itself sends LanguageChange when a translator is installed, so a scope that reacted
        // to it would answer its own switch of translations. The system list differs by now, so a
        // reaction would raise the count to 3.
        QEvent languageChange(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &languageChange);
        QCOMPARE(changed.count(), 2);
    }

    void installsQtTranslationsOfTheLanguage()
    {
        // Looks the text up on each call, so it shows the translators installed at that moment.
        const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
        QCOMPARE(cancel(), QStringLiteral("Cancel"));
        QStringList system { QStringLiteral("de-DE") };
        {
            LocalizationScope scope([&system] { return system; });
            QCOMPARE(cancel(), QStringLiteral("Abbrechen"));
            system = { QStringLiteral("fr-FR") };
            scope.reload();
            QCOMPARE(cancel(), QStringLiteral("Annuler"));
            // English brings back the source text, which shows that the French translator was
            // removed and not merely covered.
            system = { QStringLiteral("en") };
            scope.reload();
            QCOMPARE(cancel(), QStringLiteral("Cancel"));
            system = { QStringLiteral("pl") };
            scope.reload();
            QCOMPARE(cancel(), QStringLiteral("Anuluj"));
        }
        // The scope takes its translator along when it is destroyed; otherwise Polish texts would
        // stay for the whole application.
        QCOMPARE(cancel(), QStringLiteral("Cancel"));
    }
};

CORVANE_TEST_MAIN(TestLanguageSelection)
#include "tst_language_selection.moc"
