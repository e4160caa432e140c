/*
 * Lays out the details and actions of one tool from a request the dialog keeps for its whole life.
 * The header with title and close button is built once, while rebuild makes the scrolling body
 * anew from the request and the localizations. Parent and language changes run rebuild and then
 * fitBody; a resize runs only fitBody, which limits the body's height. Clicks are passed to the
 * callbacks in the request. The helpers before the class give headings, rows and icons a common
 * look.
 */
#include "tool_settings_dialog.h"

#include "dialog_close_icon_button.h"
#include "extension_editor_labels.h"
#include "extension_editor_status.h"
#include "tool_dialog_title.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/bounded_scroll_area.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/icon_font.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/localized.h"
#include "ui/kit/themed_label.h"
#include "ui/kit/tile_button.h"
#include "ui/kit/tint_box.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"
#include "ui/tools/asset_or_icon.h"
#include "ui/tools/tool_icons.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace corvane::ui {

namespace {

using ColorRole = QColor AppColorPalette::*;

constexpr int panelRadius = 24;

// The font is derived from the label's own, so the family and other attributes stay and only size,
// weight and spacing change.
ThemedLabel* sectionHeading(const QString& text)
{
    auto* heading = new ThemedLabel(text);
    heading->setObjectName(QStringLiteral("local-tool-settings-section"));
    QFont font = heading->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading->setFont(font);
    heading->setColorRole(&AppColorPalette::textSecondary);
    return heading;
}

// A row of the dialog: a leading picture, the title and, below it, the
// subtitle and further views. A row with an action is one click target.
QWidget* settingsRow(QWidget* leading, const QString& title, const std::optional<QString>& subtitle,
    ColorRole titleColor = &AppColorPalette::textPrimary, std::function<void()> action = {},
    const QList<QWidget*>& below = {})
{
    QWidget* row = nullptr;
    if (action) {
        auto* button = new TileButton;
        button->setRadius(10);
        // The visible title is a child label, so the button needs the text as its accessible name
        // too.
        button->setAccessibleName(title);
        QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
        row = button;
    } else {
        row = new QWidget;
    }
    auto* name = new ThemedLabel(title);
    name->setObjectName(QStringLiteral("local-tool-settings-row-title"));
    name->setFontSpec(14, QFont::DemiBold);
    name->setColorRole(titleColor);
    name->setWordWrap(true);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(name);
    // Both tests are needed: a plain QString passed as subtitle arrives as a present but possibly
    // empty value. Neither case makes a label, so no blank line appears under the title.
    if (subtitle && !subtitle->isEmpty()) {
        auto* line = new ThemedLabel(*subtitle);
        line->setObjectName(QStringLiteral("local-tool-settings-row-subtitle"));
        line->setFontSpec(12);
        line->setColorRole(&AppColorPalette::textSecondary);
        line->setWordWrap(true);
        text->addWidget(line);
    }
    for (QWidget* view : below) {
        // Buttons keep their own width; texts take the row's.
        if (qobject_cast<QAbstractButton*>(view))
            text->addWidget(view, 0, Qt::AlignLeft);
        else
            text->addWidget(view);
    }
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(action ? 8 : 0, 8, 8, 8);
    layout->setSpacing(14);
    layout->addWidget(leading, 0, Qt::AlignTop);
    // Attaching the text layout makes the row the parent of the labels and of the views in below,
    // which had no parent from this function until now.
    layout->addLayout(text, 1);
    if (action) {
        // The row is clicked as a whole.
        for (QWidget* child : row->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return row;
}

// The size of 22 matches the editor pictures made in rebuild, so titles start at the same place in
// both kinds of row.
IconView* rowIcon(const QString& glyph, ColorRole color = &AppColorPalette::textSecondary)
{
    auto* icon = new IconView(glyph, 22);
    icon->setColorRole(color);
    return icon;
}

// The text button under the install path; its icon follows the theme.
class RevealButton final : public QPushButton {
public:
    explicit RevealButton(const QString& text)
        : QPushButton(text)
    {
        setButtonVariant(this, ButtonVariant::text);
        setIconSize(QSize(16, 16));
        setStyleSheet(QStringLiteral("QPushButton { padding: 4px 8px; font-size: 12px; }"));
        applyIcon();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        // The icon is made with a fixed colour, so it has to be made again when the palette
        // changes or when a new parent may lead to other colours.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
            applyIcon();
        QPushButton::changeEvent(event);
    }

private:
    void applyIcon() { setIcon(IconFont::icon(QStringLiteral("open_in_new"), AppColors::of(this).primary, 16)); }
};

// The comparison is exact and case-sensitive: "installed" gives the success colour and "missing"
// the warning colour, while "Installed" or an unknown status falls through to the secondary text
// colour.
ColorRole editorColor(const QString& status)
{
    if (status == QLatin1String("installed"))
        return &AppColorPalette::success;
    if (status == QLatin1String("missing"))
        return &AppColorPalette::warning;
    return &AppColorPalette::textSecondary;
}

} // namespace

ToolSettingsDialog::ToolSettingsDialog(ToolSettingsRequest request, QWidget* parent)
    : ModalDialog(parent)
    , m_request(std::move(request))
    , m_close(new DialogCloseIconButton([this] {
        // A given onClose replaces the dismissal: the click then only calls it, and closing the
        // dialog is up to that callback. The request is read at click time and is initialized
        // before the button, following the member order in the class.
        if (m_request.onClose)
            m_request.onClose();
        else
            dismissWithoutResult();
    }))
    , m_header(new QWidget)
    , m_body(new BoundedScrollArea(tallest))
{
    setObjectName(QStringLiteral("local-tool-settings-dialog"));
    setSurfaceWidth(widest, widest);
    surface()->setStyleSheet(QStringLiteral("QFrame#corvane-dialog-surface { border-radius: %1px; }").arg(panelRadius));
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    // The title row is made from the status once and is not touched by rebuild. It sits outside
    // the scroll area, so the title and the close button stay in view while the body scrolls.
    header->addWidget(new ToolDialogTitle(m_request.status), 1);
    header->addWidget(m_close, 0, Qt::AlignTop);
    contentLayout()->setSpacing(16);
    contentLayout()->addWidget(m_header);
    contentLayout()->addWidget(m_body);
    rebuild();
}

QWidget* ToolSettingsDialog::block(const QString& automationId) const
{
    // The const_cast is needed because the search takes a mutable widget and callers get one back.
    QWidget* found = findByAutomationId(const_cast<ToolSettingsDialog*>(this), automationId);
    // isHidden is used instead of isVisible because a child of a dialog that is not on screen yet
    // is invisible without being hidden, and such a block still counts as shown.
    return found && !found->isHidden() ? found : nullptr;
}

void ToolSettingsDialog::changeEvent(QEvent* event)
{
    // A new parent can bring the localizations that were lacking in the constructor. The height
    // limit is set after the rebuild, so that it applies to the new content.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange) {
        rebuild();
        fitBody();
    }
    ModalDialog::changeEvent(event);
}

void ToolSettingsDialog::resizeEvent(QResizeEvent* event)
{
    // The base class handles the new size first, and the limit is computed from the result.
    ModalDialog::resizeEvent(event);
    fitBody();
}

void ToolSettingsDialog::fitBody()
{
    // The limit depends on the header's preferred height and is computed with 640 as the cap, so
    // it is worked out again when either the dialog's size or its surroundings change.
    m_body->setHeightLimit(scrollingBodyHeight({ m_header->sizeHint().height() }, tallest));
}

void ToolSettingsDialog::rebuild()
{
    // Without localizations the body keeps what it had, which is nothing before the first complete
    // run.
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    // The alias is for reading during this call. The click handlers below capture this instead and
    // read m_request when they run, so they do not hold a reference to a local name.
    const ToolSettingsRequest& s = m_request;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Description and, when it says something else, the information box.
    const QString hint = s.installHint.trimmed();
    // The hint was trimmed, so text made only of blanks adds no label.
    if (!hint.isEmpty()) {
        auto* text = new ThemedLabel(hint);
        setAutomationId(text, QStringLiteral("local-tool-settings-hint"));
        text->setColorRole(&AppColorPalette::textSecondary);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    const QString info = s.infoText.value_or(QString()).trimmed();
    // Both texts are compared after trimming: a hint "Run setup" and an information text " Run
    // setup " are equal, so the box is left out and the sentence appears once.
    if (!info.isEmpty() && info != hint) {
        auto* box = new TintBox(&AppColorPalette::warning, 0.08, 0.25, 12);
        setAutomationId(box, QStringLiteral("local-tool-settings-info"));
        auto* text = new ThemedLabel(info);
        text->setWordWrap(true);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(14, 12, 14, 12);
        boxLayout->addWidget(text);
        column->addWidget(box);
    }

    // Information: version and install path.
    column->addSpacing(6);
    // The heading and the version row are added in every case. An empty version label leaves the
    // row with its title alone.
    column->addWidget(sectionHeading(texts->local_tool_settings_information_section()));
    QWidget* version
        = settingsRow(rowIcon(QStringLiteral("info_outline")), texts->local_tool_settings_version(), s.versionLabel);
    setAutomationId(version, QStringLiteral("local-tool-settings-version"));
    column->addWidget(version);
    const QString path = s.installPath.value_or(QString()).trimmed();
    // An absent, empty or blank path leaves out the whole row, together with the reveal button,
    // even when a reveal callback is given.
    if (!path.isEmpty()) {
        auto* pathText = new ThemedLabel(path);
        pathText->setObjectName(QStringLiteral("local-tool-settings-path-text"));
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(12);
        pathText->setFont(mono);
        pathText->setWordWrap(true);
        // The path can be selected for copying with mouse or keyboard. Its row is given no action
        // and so is a plain widget, not a button around the text.
        pathText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QList<QWidget*> below { pathText };
        // The button exists only when there is a callback. The handler tests it again because
        // calling an empty std::function throws.
        if (s.onOpenInstallPath) {
            auto* reveal = new RevealButton(l10n::LocalClientMessages::openInFileManagerLabel(*texts));
            setAutomationId(reveal, QStringLiteral("local-tool-settings-reveal"));
            connect(reveal, &QPushButton::clicked, this, [this] {
                if (m_request.onOpenInstallPath)
                    m_request.onOpenInstallPath();
            });
            below.append(reveal);
        }
        // The path goes in as a view below the title, not as the subtitle, since a subtitle label
        // would have neither the fixed-width font nor text selection.
        QWidget* pathRow = settingsRow(rowIcon(QStringLiteral("folder_open")),
            texts->local_tool_settings_install_path(), std::nullopt, &AppColorPalette::textPrimary, {}, below);
        setAutomationId(pathRow, QStringLiteral("local-tool-settings-path"));
        column->addWidget(pathRow);
    }

    // The extension in each editor.
    const QList<ExtensionEditorStatus> editors = ExtensionEditorStatus::parseFromMetadata(s.status.metadata());
    // When the metadata yields no editors, the section is left out together with its heading.
    if (!editors.isEmpty()) {
        auto* section = new QWidget;
        setAutomationId(section, QStringLiteral("local-tool-settings-editors"));
        auto* rows = new QVBoxLayout(section);
        rows->setContentsMargins(0, 6, 0, 0);
        rows->setSpacing(2);
        rows->addWidget(sectionHeading(texts->local_tool_extension_editors_section()));
        for (const ExtensionEditorStatus& entry : editors) {
            // Picture and glyph are looked up by the editor's executable name, while the colour
            // comes from the extension's status in that editor.
            auto* icon
                = new AssetOrIcon(toolAssetPathForExecutable(entry.editor), toolIconForExecutable(entry.editor), 22);
            icon->setColorRole(editorColor(entry.status));
            QWidget* row = settingsRow(
                icon, extensionEditorLabel(*texts, entry.editor), extensionEditorStatusLabel(*texts, entry));
            // The name ends in the editor's own key, so an entry "code" is found as
            // local-tool-settings-editor-code.
            row->setObjectName(QStringLiteral("local-tool-settings-editor-") + entry.editor);
            rows->addWidget(row);
        }
        column->addWidget(section);
    }

    // Actions.
    if (s.onConfigure || s.onUninstall) {
        auto* section = new QWidget;
        setAutomationId(section, QStringLiteral("local-tool-settings-actions"));
        auto* rows = new QVBoxLayout(section);
        rows->setContentsMargins(0, 6, 0, 0);
        rows->setSpacing(2);
        rows->addWidget(sectionHeading(texts->local_section_actions()));
        if (s.onConfigure) {
            // The label falls back to the general configure text when none is given.
            // configureTitle serves as the subtitle, and without it the row has just its title.
            // The click runs the callback and does not close the dialog by itself.
            QWidget* row = settingsRow(rowIcon(QStringLiteral("settings")),
                s.configureLabel.value_or(texts->local_action_configure()), s.configureTitle,
                &AppColorPalette::textPrimary, [this] {
                    if (m_request.onConfigure)
                        m_request.onConfigure();
                });
            setAutomationId(row, QStringLiteral("local-tool-settings-configure"));
            rows->addWidget(row);
        }
        if (s.onUninstall) {
            // Icon and title both take the warning colour, which sets removal apart from
            // configuring. No confirmation is asked here; the click goes straight to the callback.
            QWidget* row = settingsRow(rowIcon(QStringLiteral("delete_outline"), &AppColorPalette::warning),
                texts->local_action_uninstall(), texts->local_tool_uninstall_description(s.status.name()),
                &AppColorPalette::warning, [this] {
                    if (m_request.onUninstall)
                        m_request.onUninstall();
                });
            setAutomationId(row, QStringLiteral("local-tool-settings-uninstall"));
            rows->addWidget(row);
        }
        column->addWidget(section);
    }
    // The new content is swapped in only once it is complete. Widgets obtained earlier through
    // block belong to the old content, so look them up again after a rebuild.
    m_body->replaceContent(content);
}

} // namespace corvane::ui

#include "moc_tool_settings_dialog.cpp"
