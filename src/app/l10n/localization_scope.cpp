/*
 * Picks the language of the screens, keeps the message table of each language used so far, and
 * tells views when the language changed. The constructor and reload() both resolve the preferred
 * languages and go through apply(), which sets the current table and then swaps Qt's translator.
 * The scope filters the application object's events, so a locale change there ends in reload().
 * Views reach the table through localizationsFor(), which searches the object tree upwards.
 */
#include "localization_scope.h"

#include "core/qb_logger.h"
#include "l10n/language_resolution.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <stdexcept>
#include <utility>

namespace corvane::l10n {

LocalizationScope::LocalizationScope(QObject* parent)
    : LocalizationScope([] { return QLocale::system().uiLanguages(); }, parent)
{
}

LocalizationScope::LocalizationScope(PreferredLanguagesSource preferredLanguages, QObject* parent)
    : QObject(parent)
    , m_preferredLanguages(std::move(preferredLanguages))
{
    // Comes before the event filter, and gives m_current its table: localizations() dereferences
    // that pointer without a check.
    apply(resolveLanguage(m_preferredLanguages(), AppLocalizations::supportedLanguages()));
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

LocalizationScope::~LocalizationScope()
{
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
}

const AppLocalizations& LocalizationScope::localizationsFor(const QObject* context)
{
    // At each level the object itself is tested before its direct children, so the nearest scope
    // wins. A null context skips the loop and throws.
    for (const QObject* object = context; object; object = object->parent()) {
        if (const auto* scope = qobject_cast<const LocalizationScope*>(object))
            return scope->localizations();
        if (const auto* scope = object->findChild<LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly))
            return scope->localizations();
    }
    throw std::logic_error("AppLocalizations::of: no LocalizationScope above this object; "
                           "every view must be created below the root view");
}

void LocalizationScope::reload()
{
    const QString languageCode = resolveLanguage(m_preferredLanguages(), AppLocalizations::supportedLanguages());
    // A locale change that resolves to the same language loads nothing and emits no signal.
    if (languageCode == m_languageCode)
        return;
    apply(languageCode);
    Q_EMIT localizationsChanged();
}

bool LocalizationScope::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
        reload();
    return QObject::eventFilter(watched, event);
}

void LocalizationScope::apply(const QString& languageCode)
{
    const QLocale locale(languageCode);
    Q_ASSERT(m_delegate.isSupported(locale));
    // A new language gets an empty slot that is filled below; one that comes back finds its old
    // table. Going from de to pl and back loads two tables.
    auto& table = m_tables[languageCode];
    if (!table)
        table = m_delegate.load(locale);
    m_current = table.get();
    m_languageCode = languageCode;
    core::QbLogger::info(QStringLiteral("[Localization] Language of the screens: %1").arg(languageCode));
    installQtTranslations(languageCode);
}

void LocalizationScope::installQtTranslations(const QString& languageCode)
{
    // Removed before the new file is tried, so that a language without one shows Qt's built-in
    // texts and not the previous language's.
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
    }
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + languageCode, folder)) {
        core::QbLogger::info(
            QStringLiteral("[Localization] No Qt translations for %1 in %2").arg(languageCode, folder));
        return;
    }
    // Qt keeps only the pointer, so the member must own the translator while it is installed.
    QCoreApplication::installTranslator(translator.get());
    m_qtTranslator = std::move(translator);
}

} // namespace corvane::l10n

#include "moc_localization_scope.cpp"
