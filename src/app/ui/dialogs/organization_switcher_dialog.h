#pragma once

#include "ui/kit/filter_list_dialog.h"

#include "session/user_organization.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

class IconButton;

// Reloads the user's organizations, then lets the user pick one: the chosen
// organization's id, or none when the dialog was closed, no organization is
// listed or the context view went away during the reload. Raises the
// reload's error (no dialog opens then). The caller selects the
// organization itself when it differs from the selected one.
QCoro::Task<std::optional<QString>> showOrganizationSwitcherDialog(
    QWidget* context, session::AuthSessionService& session);

// The organization picker: a filter field over the organizations it was
// given, the selected one marked; a tap on a row closes it with that
// organization's id (the selected one too), a tap outside without one.
class OrganizationSwitcherDialog final : public FilterListDialog {
    Q_OBJECT
public:
    OrganizationSwitcherDialog(const session::AuthSessionService& session,
        QList<session::UserOrganization> organizations, std::optional<QString> selectedOrganizationId,
        QWidget* parent = nullptr);

    // The organizations whose name, slug or raw role text contains the
    // trimmed query, any letter case; all for an empty query. The order stays.
    static QList<session::UserOrganization> filter(
        const QList<session::UserOrganization>& organizations, const QString& query);

    IconButton* closeButton() const { return m_close; }
    // The ids of the rows shown, in order.
    const QStringList& shownOrganizationIds() const { return m_shownIds; }

protected:
    QList<QWidget*> buildRows(const QString& query) override;
    void retranslate(const l10n::AppLocalizations& texts) override;

private:
    QWidget* buildRow(const session::UserOrganization& organization);

    const session::AuthSessionService& m_session;
    QList<session::UserOrganization> m_organizations;
    std::optional<QString> m_selectedId;
    IconButton* m_close;
    QStringList m_shownIds;
};

} // namespace corvane::ui
