#pragma once

#include <QLocale>
#include <QString>
#include <QUrl>

namespace corvane::core {

// Language of the product homepage's localized pages.
class CorvaneHomepageLanguage final {
public:
    enum Value { de, en };

    static Value fromLocale(const QLocale& locale);
    static QString pathSegment(Value language);
};

// Links to the product homepage. Each raises a StateError when
// HOMEPAGE_BASE_URL is not configured.
QString kCorvaneHomepageBaseUrl();
QUrl corvaneLocalClientVersionManifestUri();
QUrl corvaneVscodePluginVersionManifestUri();
QUrl corvaneCvCliVersionManifestUri();
QString corvaneSupportUrl(const QLocale& locale);
QString corvaneDocsUrl(const QLocale& locale);
QString corvaneSetupAppUrl(const QLocale& locale);

// Pages of the web frontend. Each raises a StateError when FRONTEND_URL is
// not configured.
class CorvaneFrontendUrl final {
public:
    static QString baseUrl();
    static QUrl baseUri();
    static QUrl settingsUri();
    static QUrl wikiUri();
    static QUrl projectEditUri(const QString& projectId);
    static QUrl projectsCreateUri();
};

} // namespace corvane::core
