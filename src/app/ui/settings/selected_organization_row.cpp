/*
 * Composes a clickable row from a logo, two stacked text lines and an unfold icon, and hands
 * clicks to a callback. The texts are taken once in the constructor, which also gives them to
 * accessibility tools as name and description.
 */
#include "selected_organization_row.h"

#include "ui/kit/elided_label.h"
#include "ui/kit/icon_view.h"
#include "ui/widgets/organization_logo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane::ui {

SelectedOrganizationRow::SelectedOrganizationRow(const session::AuthSessionService& session,
    const session::UserOrganization& organization, const QString& projectLine, std::function<void()> onTap,
    QWidget* parent)
    : TileButton(parent)
    , m_logo(new OrganizationLogo(session, organization, logoSize))
    , m_name(new ElidedLabel(organization.name))
    , m_projectLine(new ElidedLabel(projectLine))
{
    setObjectName(QStringLiteral("local-settings-organization"));
    setAccessibleName(organization.name);
    setAccessibleDescription(projectLine);
    setRadius(10);
    m_name->setFontSpec(15, QFont::Bold);
    m_projectLine->setFontSpec(12);
    m_projectLine->setColorRole(&AppColorPalette::textSecondary);
    auto* unfold = new IconView(QStringLiteral("unfold_more"), 20);
    unfold->setColorRole(&AppColorPalette::textSecondary);

    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(m_name);
    lines->addWidget(m_projectLine);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 14, 10);
    layout->setSpacing(14);
    layout->addWidget(m_logo, 0, Qt::AlignVCenter);
    // The lines take all spare width, which keeps the logo at one end and the icon at the other;
    // the labels elide when the room runs out.
    layout->addLayout(lines, 1);
    layout->addWidget(unfold, 0, Qt::AlignVCenter);
    // The handler owns the callback, which was moved into it, so it lives as long as the
    // connection. An empty callback is allowed and makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

} // namespace corvane::ui

#include "moc_selected_organization_row.cpp"
