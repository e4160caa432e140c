/*
 * Leads each page through a chain of coroutines: openHelp() and openDocs() supply texts and an
 * address function, openHomepagePage() resolves the address, openBrowserPage() asks the user and
 * openUrl() launches the browser. Callers may also enter at openBrowserPage() or openUrl().
 * Without a message table the steps before openUrl() end quietly, and showOpenFailed() shows
 * nothing.
 */
#include "web_page_opener.h"

#include "ui/dialogs/browser_page_confirm_dialog.h"
#include "ui/main_window_roles/main_window_notices.h"

#include "core/app_exception.h"
#include "core/app_platform.h"
#include "core/qb_logger.h"
#include "core/service_links.h"
#include "l10n/app_localizations.h"
#include "platform/plugins/url_launcher.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"

#include <QLocale>

namespace corvane::ui {

WebPageOpener::WebPageOpener(QWidget* context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{
}

bool WebPageOpener::isBrowserUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !url.host().isEmpty();
}

void WebPageOpener::showOpenFailed(const QString& label)
{
    if (const l10n::AppLocalizations* texts = findLocalizations(m_context))
        showMainWindowNotice(texts->local_snackbar_open_failed(label));
}

QCoro::Task<> WebPageOpener::openUrl(QUrl url, QString label)
{
    // A platform without a launcher counts as a failed launch and gives the same notice.
    platform::UrlLauncher* launcher = core::AppPlatform::plugins().urlLauncher;
    const bool opened = launcher && launcher->launch(url);
    if (!opened)
        showOpenFailed(label);
    co_return;
}

// The parameters are taken by value so that they live in the coroutine's frame while the dialog is
// open; references could dangle by then.
QCoro::Task<> WebPageOpener::openBrowserPage(QString body, QString label, QString title, QUrl url)
{
    QPointer<WebPageOpener> self(this);
    const l10n::AppLocalizations* texts = findLocalizations(m_context);
    if (!texts)
        co_return;
    auto* dialog = new BrowserPageConfirmDialog(title, body);
    const std::optional<bool> confirmed = co_await showDialog<bool>(dialog, RouteStack::of(m_context));
    // The opener may have been destroyed during the wait, so self is tested before any member is
    // used. A dialog closed without an answer counts as a refusal.
    if (!self || !confirmed.value_or(false))
        co_return;
    co_await openUrl(url, label);
}

QCoro::Task<> WebPageOpener::openHelp()
{
    const l10n::AppLocalizations* texts = findLocalizations(m_context);
    if (!texts)
        co_return;
    co_await openHomepagePage(&core::corvaneSupportUrl, texts->local_help_open_body(), texts->local_help_page_label(),
        texts->local_help_open_title());
}

QCoro::Task<> WebPageOpener::openDocs()
{
    const l10n::AppLocalizations* texts = findLocalizations(m_context);
    if (!texts)
        co_return;
    co_await openHomepagePage(&core::corvaneDocsUrl, texts->local_docs_open_body(), texts->local_docs_page_label(),
        texts->local_docs_open_title());
}

QCoro::Task<> WebPageOpener::openHomepagePage(PageUrl pageUrl, QString body, QString label, QString title)
{
    const l10n::AppLocalizations* texts = findLocalizations(m_context);
    if (!texts)
        co_return;
    QString url;
    try {
        // The locale comes from the message table, so the page's language follows the texts on
        // screen. The try block covers this lookup alone: an exception from the dialog or the
        // launch goes on to the caller.
        url = pageUrl(QLocale(texts->localeName()));
    } catch (const core::StateError&) {
        // A build without the homepage's address.
        core::QbLogger::error(
            QStringLiteral("[MainWindow] The homepage address is not configured"), std::current_exception());
        showOpenFailed(label);
        co_return;
    }
    co_await openBrowserPage(std::move(body), std::move(label), std::move(title), QUrl(url));
}

} // namespace corvane::ui

#include "moc_web_page_opener.cpp"
