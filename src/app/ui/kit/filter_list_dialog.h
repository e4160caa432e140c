#pragma once

#include "modal_dialog.h"

#include <QList>

class QHBoxLayout;
class QLineEdit;
class QScrollArea;

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class RoundedBox;
class ThemedLabel;

// A dialog of the main window that finds something by typing: a title row,
// a filter field that has the keyboard, and below it the rows for the
// field's text in a list that grows up to a limit and then scrolls, or the
// "No results found" panel when there are none. The organization switcher
// and the quick search are two of them.
class FilterListDialog : public ModalDialog {
    Q_OBJECT
public:
    QLineEdit* filterField() const { return m_field; }
    bool showsNoResults() const;

protected:
    FilterListDialog(int listHeightLimit, QWidget* parent);

    ThemedLabel* title() const { return m_title; }
    // The title row; the title fills it unless a subclass adds more.
    QHBoxLayout* header() const { return m_header; }

    // The rows for the field's text, in order. Subclasses call rebuildList()
    // at the end of their constructor; every change of the text calls it
    // again.
    virtual QList<QWidget*> buildRows(const QString& query) = 0;
    // The subclass's texts, when the dialog is in the window and when the
    // language changes. The rows are rebuilt right after.
    virtual void retranslate(const l10n::AppLocalizations& texts) = 0;
    void rebuildList();
    // The list keeps the height limit however few rows it holds.
    void setListHeightFixed(bool fixed) { m_listHeightFixed = fixed; }

    void changeEvent(QEvent* event) override;

private:
    int m_listHeightLimit;
    bool m_listHeightFixed = false;
    ThemedLabel* m_title;
    QHBoxLayout* m_header;
    QLineEdit* m_field;
    QScrollArea* m_scroll;
    RoundedBox* m_noResults;
    ThemedLabel* m_noResultsText;
};

} // namespace corvane::ui
