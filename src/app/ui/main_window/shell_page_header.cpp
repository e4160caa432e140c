/*
 * Lays out the row above the content and passes clicks on its buttons to the callbacks given at
 * construction. The title and the install state are pushed in from outside, while the button texts
 * are looked up by the header itself. The constructor sets no texts: they arrive with the first
 * parent or language change that finds localizations.
 */
#include "shell_page_header.h"

#include "downloads_toolbar_button.h"
#include "shell_utility_button.h"

#include "l10n/app_localizations.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/localized.h"

#include <QEvent>
#include <QHBoxLayout>

namespace corvane::ui {

ShellPageHeader::ShellPageHeader(std::function<void()> onHelp, std::function<void()> onDownloads, QWidget* parent)
    : QWidget(parent)
    , m_title(new ElidedLabel)
    , m_downloads(new DownloadsToolbarButton)
    , m_help(new ShellUtilityButton(QString()))
{
    setObjectName(QStringLiteral("shell-page-header"));
    m_title->setObjectName(QStringLiteral("shell-page-title"));
    m_title->setFontSpec(26, QFont::Bold);
    m_title->setMinimumHeight(40);
    m_help->setObjectName(QStringLiteral("shell-help"));
    // An empty std::function throws when called, so a header built without a callback just ignores
    // the click.
    connect(m_downloads, &DownloadsToolbarButton::clicked, this, [onDownloads = std::move(onDownloads)] {
        if (onDownloads)
            onDownloads();
    });
    connect(m_help, &ShellUtilityButton::clicked, this, [onHelp = std::move(onHelp)] {
        if (onHelp)
            onHelp();
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(28, 20, 28, 12);
    layout->setSpacing(10);
    // The title alone stretches, which keeps the buttons at the right edge.
    layout->addWidget(m_title, 1);
    layout->addWidget(m_downloads);
    layout->addWidget(m_help);
}

void ShellPageHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

void ShellPageHeader::setInstallState(int activeCount, bool hasFailedTasks)
{
    m_downloads->setState(activeCount, hasFailedTasks);
}

void ShellPageHeader::changeEvent(QEvent* event)
{
    // A new parent can bring the localizations into reach for the first time, so it counts like a
    // language change.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ShellPageHeader::retranslate()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    // Outside a tree with localizations the present texts stay.
    if (!texts)
        return;
    m_downloads->setToolTip(texts->local_install_queue_tooltip());
    m_downloads->setAccessibleDescription(texts->local_install_queue_tooltip());
    m_help->setText(texts->corvane_nav_help());
}

} // namespace corvane::ui

#include "moc_shell_page_header.cpp"
