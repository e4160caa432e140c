#pragma once

#include "search_target.h"
#include "ui/kit/filter_list_dialog.h"

#include <QList>
#include <QStringList>

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

// The quick search: a field over the targets it was given; a tap on a result
// closes it with that target's index in the given list, a tap outside
// without a result. Submitting the field does nothing.
class SearchDialog final : public FilterListDialog {
    Q_OBJECT
public:
    SearchDialog(const session::AuthSessionService& session, QList<SearchTarget> targets, QWidget* parent = nullptr);

    QLineEdit* field() const { return filterField(); }
    // The titles of the results shown, in order.
    const QStringList& shownTitles() const { return m_shownTitles; }

protected:
    QList<QWidget*> buildRows(const QString& query) override;
    void retranslate(const l10n::AppLocalizations& texts) override;

private:
    QWidget* buildRow(const SearchTarget& target, int index);

    const session::AuthSessionService& m_session;
    QList<SearchTarget> m_targets;
    QStringList m_shownTitles;
};

} // namespace corvane::ui
