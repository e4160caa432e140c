#pragma once

#include "workspace/models/workspace_enums.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class BoundedScrollArea;

// One line of an installation log: a message and the state of the event it
// came from.
struct InstallLogLine {
    QString message;
    workspace::DeveloperToolInstallState state = workspace::DeveloperToolInstallState::running;
};

// The installation log of a job or a long operation: an outlined toggle
// ("Show installation log (n)" / "Hide installation log") and, while
// expanded, the lines in a panel of at most 280 px that scrolls, each with
// a mark by its state. Hidden as a whole while there are no lines. The owner
// keeps the expanded choice and flips it on toggled().
class InstallLogSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int listHeightLimit = 280;

    explicit InstallLogSection(QWidget* parent = nullptr);

    // The colour of a failure's mark; the palette's warning colour unless
    // one is set.
    void setFailureColor(const QColor& color) { m_failureColor = color; }

    void present(const l10n::AppLocalizations& texts, const QList<InstallLogLine>& lines, bool expanded);

    QPushButton* toggleButton() const { return m_toggle; }
    bool isListShown() const;
    int shownLineCount() const { return m_shownLines; }

Q_SIGNALS:
    void toggled();

private:
    class Chevron;
    QWidget* buildList(const QList<InstallLogLine>& lines) const;

    QColor m_failureColor;
    QPushButton* m_toggle;
    Chevron* m_chevron;
    QWidget* m_panel;
    BoundedScrollArea* m_scroll;
    QList<InstallLogLine> m_lines;
    int m_shownLines = -1;
};

} // namespace corvane::ui
