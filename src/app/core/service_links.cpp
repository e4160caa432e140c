/*
 * Builds links by joining fixed paths to two base URLs, which are read from BuildSettings through
 * requireEnvUrl on each call and not kept here. The homepage's support, docs and download pages
 * carry a language segment picked from the locale, while the version manifests sit directly under
 * the base. The joins are plain text: each path brings its own leading slash, and the base is used
 * as it comes.
 */
#include "service_links.h"

#include "build_settings.h"

namespace corvane::core {

namespace {

// The page must start with a slash, since none is added after the language: a German locale and
// "/docs/" give the base plus "/de/docs/".
QString homepagePage(const QLocale& locale, const QString& page)
{
    return kCorvaneHomepageBaseUrl() + QLatin1Char('/')
        + CorvaneHomepageLanguage::pathSegment(CorvaneHomepageLanguage::fromLocale(locale)) + page;
}

} // namespace

// Only the language counts, not the territory: Austrian German gives de, and French falls back to
// en.
CorvaneHomepageLanguage::Value CorvaneHomepageLanguage::fromLocale(const QLocale& locale)
{
    // QLocale already maps deprecated language codes to their current ones.
    return locale.language() == QLocale::German ? de : en;
}

QString CorvaneHomepageLanguage::pathSegment(Value language)
{
    return language == de ? QStringLiteral("de") : QStringLiteral("en");
}

QString kCorvaneHomepageBaseUrl()
{
    return requireEnvUrl(BuildSettings::homepageBaseUrl);
}

QUrl corvaneLocalClientVersionManifestUri()
{
    return QUrl(kCorvaneHomepageBaseUrl() + QStringLiteral("/local-client-version.json"));
}

QUrl corvaneVscodePluginVersionManifestUri()
{
    return QUrl(kCorvaneHomepageBaseUrl() + QStringLiteral("/vscode-plugin-version.json"));
}

QUrl corvaneCvCliVersionManifestUri()
{
    return QUrl(kCorvaneHomepageBaseUrl() + QStringLiteral("/cv-cli-version.json"));
}

QString corvaneSupportUrl(const QLocale& locale)
{
    return homepagePage(locale, QStringLiteral("/support/"));
}

QString corvaneDocsUrl(const QLocale& locale)
{
    return homepagePage(locale, QStringLiteral("/docs/"));
}

QString corvaneSetupAppUrl(const QLocale& locale)
{
    return homepagePage(locale, QStringLiteral("/downloads/"));
}

QString CorvaneFrontendUrl::baseUrl()
{
    return requireEnvUrl(BuildSettings::frontendUrl);
}

QUrl CorvaneFrontendUrl::baseUri()
{
    // The final slash lets QUrl::resolved() append a relative path to a base that has a path of
    // its own, instead of replacing its last segment.
    return QUrl(baseUrl() + QLatin1Char('/'));
}

QUrl CorvaneFrontendUrl::settingsUri()
{
    return QUrl(baseUrl() + QStringLiteral("/settings"));
}

QUrl CorvaneFrontendUrl::wikiUri()
{
    return QUrl(baseUrl() + QStringLiteral("/wiki"));
}

QUrl CorvaneFrontendUrl::projectEditUri(const QString& projectId)
{
    // The id is one path segment: encode what would change the path.
    const QString segment = QString::fromUtf8(QUrl::toPercentEncoding(projectId.trimmed()));
    // An id "a/b" becomes "a%2Fb", so the path stays "/projects/a%2Fb/edit".
    return QUrl(baseUrl() + QStringLiteral("/projects/") + segment + QStringLiteral("/edit"));
}

QUrl CorvaneFrontendUrl::projectsCreateUri()
{
    return QUrl(baseUrl() + QStringLiteral("/projects/new/wizard"));
}

} // namespace corvane::core
