#pragma once

#include "ui/theme/app_color_palette.h"
#include "workspace/progress/tool_check_item.h"

#include <QWidget>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class ThemedLabel;

// One tool of the first-run tool check: its picture, its name, and its
// state as a text and a mark (an empty circle while waiting, a spinner
// while checked, then installed, update available, not installed, or not
// available on this system). A waiting row is faded; a divider may follow.
class ToolCheckRow final : public QWidget {
    Q_OBJECT
public:
    ToolCheckRow(const l10n::AppLocalizations& texts, const workspace::ToolCheckItem& item, bool divider,
        QWidget* parent = nullptr);

    QString statusText() const;
    QColor statusColor() const;
    // The mark's glyph; empty for the spinner.
    const QString& markGlyph() const { return m_markGlyph; }
    qreal opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemedLabel* m_status;
    QColor AppColorPalette::*m_role;
    QString m_markGlyph;
    qreal m_opacity;
    bool m_divider;
};

} // namespace corvane::ui
