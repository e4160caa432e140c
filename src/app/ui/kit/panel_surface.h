#pragma once

#include <QWidget>

namespace corvane::ui {

// The full-width panel of the main window's panes: its content stretched to
// the whole available width, nothing else.
class PanelSurface final : public QWidget {
    Q_OBJECT
public:
    explicit PanelSurface(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};

} // namespace corvane::ui
