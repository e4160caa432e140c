/*
 * Offers the access modes as tiles, or shows the current one locked, decided once by whether
 * onChanged holds a function. The two forms fill different members, and isLocked reads the result
 * from m_readOnly. A tap only reports the mode to the caller: the tiles keep their selection, so
 * the owner has to build a new selector to show the change.
 */
#include "remote_development_network_access_selector.h"

#include "remote_development_network_access_option.h"
#include "remote_development_network_access_read_only.h"

#include "l10n/app_localizations.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane::ui {

RemoteDevelopmentNetworkAccessSelector::RemoteDevelopmentNetworkAccessSelector(
    const l10n::AppLocalizations& texts, Access networkAccess, std::function<void(Access)> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_label(new ThemedLabel(texts.local_remote_development_network_access_label()))
{
    setObjectName(QStringLiteral("local-remote-dev-network-access"));
    QFont font = m_label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    m_label->setFont(font);
    auto* labelRow = new QHBoxLayout;
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(8);
    labelRow->addWidget(m_label);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(labelRow);
    layout->addSpacing(8);

    if (!onChanged) {
        m_lock = new IconView(QStringLiteral("lock"), 14);
        m_lock->setColorRole(&AppColorPalette::textSecondary);
        labelRow->addWidget(m_lock, 0, Qt::AlignVCenter);
        // The stretch follows the lock, which keeps the lock next to the label instead of at the
        // right edge.
        labelRow->addStretch(1);
        m_readOnly = new RemoteDevelopmentNetworkAccessReadOnly(texts, networkAccess);
        m_hint = new ThemedLabel(texts.local_remote_development_network_access_locked_hint());
        m_hint->setFontSpec(12);
        m_hint->setColorRole(&AppColorPalette::textSecondary);
        m_hint->setWordWrap(true);
        layout->addWidget(m_readOnly);
        layout->addSpacing(8);
        layout->addWidget(m_hint);
        // Leaves m_options empty; in the other form the lock, read-only tile and hint stay null.
        return;
    }
    labelRow->addStretch(1);
    // One function shared by the tiles' lambdas, so that they call the same object and any state
    // it holds is not split into copies. It lives until the last lambda is gone.
    const auto changed = std::make_shared<std::function<void(Access)>>(std::move(onChanged));
    for (const Access access : { Access::localhost, Access::allInterfaces, Access::cloud }) {
        // Gaps go between tiles only: three tiles get two.
        if (!m_options.isEmpty())
            layout->addSpacing(8);
        auto* option = new RemoteDevelopmentNetworkAccessOption(
            texts, access, access == networkAccess, [changed, access] { (*changed)(access); });
        m_options.append(option);
        layout->addWidget(option);
    }
}

} // namespace corvane::ui

#include "moc_remote_development_network_access_selector.cpp"
