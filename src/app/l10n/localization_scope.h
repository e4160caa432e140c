#pragma once

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QTranslator;

namespace corvane::l10n {

// The place in the object tree where the message table of the screens lives.
// The root view owns one; AppLocalizations::of finds it from any object below
// that view. The scope resolves the language from the system's preferred
// languages (German when none is supported), loads the table through
// AppLocalizationsDelegate, installs Qt's own translations of its built-in
// controls for that language, and follows changes of the system's languages.
//
// Tables stay alive as long as the scope, also after a language change, so a
// reference taken from AppLocalizations::of never dangles while the scope
// lives; after localizationsChanged() views ask again for the current one.
class LocalizationScope final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalizationScope)

public:
    // Returns the user's preferred languages, most preferred first.
    using PreferredLanguagesSource = std::function<QStringList()>;

    // Reads the preferred languages from the system (QLocale::uiLanguages).
    explicit LocalizationScope(QObject* parent = nullptr);
    LocalizationScope(PreferredLanguagesSource preferredLanguages, QObject* parent = nullptr);
    ~LocalizationScope() override;

    const AppLocalizations& localizations() const { return *m_current; }
    // The resolved language code, one of AppLocalizations::supportedLanguages().
    const QString& languageCode() const { return m_languageCode; }

    // The table behind AppLocalizations::of: the scope is the context itself,
    // an ancestor, or a direct child of one of them (the root view owns its
    // scope). Throws std::logic_error when there is none.
    static const AppLocalizations& localizationsFor(const QObject* context);

public Q_SLOTS:
    // Reads the preferred languages again; loads the table and emits
    // localizationsChanged() when the resolved language changed. Runs by
    // itself when the system reports a locale change.
    void reload();

Q_SIGNALS:
    void localizationsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const QString& languageCode);
    void installQtTranslations(const QString& languageCode);

    PreferredLanguagesSource m_preferredLanguages;
    AppLocalizationsDelegate m_delegate;
    std::map<QString, std::unique_ptr<AppLocalizations>> m_tables;
    const AppLocalizations* m_current = nullptr;
    QString m_languageCode;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

} // namespace corvane::l10n
