/*
 * Builds a modal list of launchers in which one choice is held until it is saved. A click on a
 * tile runs choose(), which records the executable and updates the tiles; nothing leaves the
 * dialog until Save passes the recorded value to done(). Tiles and options share their index, so
 * both lists must keep the same order and length.
 */
#include "default_tool_dialog.h"

#include "default_tool_option_tile.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/themed_label.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

DefaultToolDialog::DefaultToolDialog(const l10n::AppLocalizations& texts,
    QList<workspace::ProjectLaunchToolOption> options, QString chosenExecutable, QWidget* parent)
    : ModalDialog(parent)
    , m_options(std::move(options))
    , m_chosen(std::move(chosenExecutable))
    , m_cancel(new QPushButton(texts.corvane_action_cancel()))
    , m_save(new QPushButton(texts.corvane_action_save()))
{
    setObjectName(QStringLiteral("local-settings-default-tool-dialog"));
    setSurfaceWidth(360, maximumWidth);
    auto* title = new ThemedLabel(texts.local_settings_default_tool_dialog_title());
    title->setFontSpec(20, QFont::Bold);
    title->setWordWrap(true);
    auto* body = ThemedLabel::wrapped(texts.local_settings_default_tool_dialog_body(), &AppColorPalette::textSecondary);
    contentLayout()->addWidget(title);
    contentLayout()->addWidget(body);
    contentLayout()->addSpacing(4);

    const DefaultToolOptionTile::PillTexts pill { texts.corvane_member_status_active(),
        texts.local_settings_select_default_tool() };
    for (const workspace::ProjectLaunchToolOption& option : m_options) {
        // If the given executable matches no option, no tile starts selected, and Save without a
        // click returns that value unchanged.
        auto* tile
            = new DefaultToolOptionTile(option.label(), option.iconAsset(), option.executable() == m_chosen, pill);
        tile->setObjectName(QStringLiteral("local-settings-default-tool-") + option.executable());
        // Each tile's handler keeps its own copy of the executable, so it doesn't depend on the
        // loop's reference.
        const QString executable = option.executable();
        connect(tile, &QAbstractButton::clicked, this, [this, executable] { choose(executable); });
        m_tiles.append(tile);
        contentLayout()->addWidget(tile);
    }

    setButtonVariant(m_cancel, ButtonVariant::text);
    setButtonVariant(m_save, ButtonVariant::filled);
    setAutomationId(m_cancel, QStringLiteral("local-settings-default-tool-cancel"));
    setAutomationId(m_save, QStringLiteral("local-settings-default-tool-save"));
    connect(m_cancel, &QPushButton::clicked, this, &ModalDialog::dismissWithoutResult);
    // The choice is read when Save is clicked, so the last chosen tile counts.
    connect(m_save, &QPushButton::clicked, this, [this] { done(m_chosen); });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    contentLayout()->addSpacing(4);
    contentLayout()->addLayout(buttons);
}

void DefaultToolDialog::choose(const QString& executable)
{
    m_chosen = executable;
    // Each tile is told its state, and those that don't change return at once. With three options
    // and the first selected, choosing the second turns tile 0 off and tile 1 on and leaves tile 2
    // alone.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setSelected(m_options.at(i).executable() == executable);
}

} // namespace corvane::ui

#include "moc_default_tool_dialog.cpp"
