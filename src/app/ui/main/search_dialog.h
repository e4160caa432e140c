#pragma once

#include "search_target.h"

#include "ui/kit/modal_dialog.h"

#include <QList>

class QLineEdit;
class QScrollArea;

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

class RoundedBox;
class ThemedLabel;

// The quick search: a field over the targets it was given; a tap on a result
// closes it with that target's index in the given list, a tap outside
// without a result. Submitting the field does nothing.
class SearchDialog final : public ModalDialog {
    Q_OBJECT
public:
    SearchDialog(const session::AuthSessionService& session, QList<SearchTarget> targets, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // The titles of the results shown, in order.
    QStringList shownTitles() const;
    bool showsNoResults() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void rebuildList();
    QWidget* buildRow(const SearchTarget& target, int index);

    const session::AuthSessionService& m_session;
    QList<SearchTarget> m_targets;
    ThemedLabel* m_title;
    QLineEdit* m_field;
    QScrollArea* m_scroll;
    RoundedBox* m_noResults;
    ThemedLabel* m_noResultsText;
    QStringList m_shownTitles;
};

} // namespace corvane::ui
