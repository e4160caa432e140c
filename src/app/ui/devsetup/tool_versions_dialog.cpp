#include "tool_versions_dialog.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/themed_label.h"
#include "ui/tools/asset_or_icon.h"
#include "ui/tools/tool_icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr char versionTagName[] = "local-tool-version-tag";

ThemedLabel* wrapped(const QString& text, ThemedLabel::ColorRole role)
{
    auto* label = new ThemedLabel(text);
    label->setColorRole(role);
    label->setWordWrap(true);
    return label;
}

// The tool's title row; the tool settings dialog's title row takes its
// place once that dialog is there.
QWidget* titleRow(const workspace::DeveloperToolStatus& tool, const QString& title)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* icon = new AssetOrIcon(toolAssetPath(tool), toolIcon(tool), 28);
    icon->setColorRole(&AppColorPalette::primary);
    auto* heading = new ThemedLabel(title);
    heading->setFontSpec(22, QFont::Bold);
    heading->setWordWrap(true);
    layout->addWidget(icon);
    layout->addWidget(heading, 1);
    return row;
}

} // namespace

ToolVersionsDialog::ToolVersionsDialog(const l10n::AppLocalizations& texts, const workspace::DeveloperToolStatus& tool,
    const QStringList& versions, QWidget* parent)
    : ModalDialog(parent)
    , m_close(new QPushButton(texts.corvane_action_close()))
{
    setObjectName(QStringLiteral("local-tool-versions-dialog"));
    setSurfaceWidth(360, 520);
    contentLayout()->setSpacing(12);
    contentLayout()->addWidget(titleRow(tool, texts.local_tool_versions_title(tool.name())));
    contentLayout()->addWidget(
        wrapped(l10n::LocalClientMessages::localizedToolInstallHint(texts, tool), &AppColorPalette::textSecondary));
    contentLayout()->addWidget(wrapped(
        versions.isEmpty() ? texts.local_tool_versions_none_installed() : texts.local_tool_versions_installed_heading(),
        &AppColorPalette::textPrimary));
    if (versions.isEmpty()) {
        auto* box = new RoundedBox(&AppColorPalette::surfaceMuted, 12);
        box->setObjectName(QStringLiteral("local-tool-versions-empty"));
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(16, 14, 16, 14);
        layout->addWidget(wrapped(texts.local_tool_versions_empty(), &AppColorPalette::textSecondary));
        contentLayout()->addWidget(box);
        m_empty = box;
    } else {
        m_tags = new QWidget;
        auto* flow = new FlowLayout(m_tags, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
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

QStringList ToolVersionsDialog::shownVersions() const
{
    QStringList shown;
    if (!m_tags)
        return shown;
    for (ThemedLabel* label : m_tags->findChildren<ThemedLabel*>())
        shown.append(label->text());
    return shown;
}

bool ToolVersionsDialog::showsEmptyBox() const
{
    return m_empty != nullptr;
}

} // namespace corvane::ui
