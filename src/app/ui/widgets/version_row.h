#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace corvane::ui {

// A line of the version box: the label on two fifths of the width, the
// value on three fifths, aligned to the end; a highlighted value is bolder.
class VersionRow final : public QWidget {
    Q_OBJECT
public:
    VersionRow(const QString& value, bool highlighted, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // Both colours of the theme unless set.
    void setColors(const QColor& valueColor, const QColor& labelColor);

    QLabel* labelView() const { return m_label; }
    QLabel* valueView() const { return m_value; }

private:
    QLabel* m_label;
    QLabel* m_value;
    bool m_highlighted = false;
};

} // namespace corvane::ui
