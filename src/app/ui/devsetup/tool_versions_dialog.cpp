/*
 * Shows which versions of a tool are installed. The constructor builds either a box with a message
 * or a flow of tags, depending on whether the list is empty, and keeps a pointer to the one it
 * built. The two query methods answer from those pointers and the labels on screen, as the list
 * itself is not stored.
 */
#include "tool_versions_dialog.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "ui/dialogs/tool_dialog_title.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/themed_label.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr char versionTagName[] = "local-tool-version-tag";

} // namespace

ToolVersionsDialog::ToolVersionsDialog(const l10n::AppLocalizations& texts, const workspace::DeveloperToolStatus& tool,
    const QStringList& versions, QWidget* parent)
    : ModalDialog(parent)
    , m_close(new QPushButton(texts.corvane_action_close()))
{
    setObjectName(QStringLiteral("local-tool-versions-dialog"));
    setSurfaceWidth(360, 520);
    contentLayout()->setSpacing(12);
    contentLayout()->addWidget(new ToolDialogTitle(tool, texts.local_tool_versions_title(tool.name())));
    contentLayout()->addWidget(ThemedLabel::wrapped(
        l10n::LocalClientMessages::localizedToolInstallHint(texts, tool), &AppColorPalette::textSecondary));
    contentLayout()->addWidget(ThemedLabel::wrapped(
        versions.isEmpty() ? texts.local_tool_versions_none_installed() : texts.local_tool_versions_installed_heading(),
        &AppColorPalette::textPrimary));
    // Just one of m_empty and m_tags is set from here on; the other stays null, and shownVersions
    // and showsEmptyBox depend on that.
    if (versions.isEmpty()) {
        auto* box = new RoundedBox(&AppColorPalette::surfaceMuted, 12);
        box->setObjectName(QStringLiteral("local-tool-versions-empty"));
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(16, 14, 16, 14);
        layout->addWidget(ThemedLabel::wrapped(texts.local_tool_versions_empty(), &AppColorPalette::textSecondary));
        contentLayout()->addWidget(box);
        m_empty = box;
    } else {
        m_tags = new QWidget;
        auto* flow = new FlowLayout(m_tags, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        // One tag for each entry in the order given; nothing is sorted or merged, so a version
        // listed twice gets two tags.
        for (const QString& version : versions) {
            auto* tag = new RoundedBox(&AppColorPalette::primarySoft, 8);
            tag->setObjectName(QString::fromLatin1(versionTagName));
            auto* label = new ThemedLabel(version);
            label->setFontSpec(13, QFont::DemiBold);
            label->setColorRole(&AppColorPalette::primary);
            auto* layout = new QHBoxLayout(tag);
            layout->setContentsMargins(10, 4, 10, 4);
            layout->addWidget(label);
            flow->addWidget(tag);
        }
        contentLayout()->addWidget(m_tags);
    }
    setButtonVariant(m_close, ButtonVariant::filled);
    setAutomationId(m_close, QStringLiteral("local-tool-versions-close"));
    connect(m_close, &QPushButton::clicked, this, &ModalDialog::dismissWithoutResult);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    contentLayout()->addSpacing(4);
    contentLayout()->addLayout(buttons);
}

// Reads the versions back from the tag labels, so the result is what the dialog displays. With the
// empty box showing there is no tag container and the list is empty.
QStringList ToolVersionsDialog::shownVersions() const
{
    QStringList shown;
    if (!m_tags)
        return shown;
    // The search is recursive and takes every ThemedLabel below the container. It yields one entry
    // per version because a tag holds a single such label; a second one inside a tag would be
    // reported as a version too.
    for (ThemedLabel* label : m_tags->findChildren<ThemedLabel*>())
        shown.append(label->text());
    return shown;
}

bool ToolVersionsDialog::showsEmptyBox() const
{
    return m_empty != nullptr;
}

} // namespace corvane::ui

#include "moc_tool_versions_dialog.cpp"
