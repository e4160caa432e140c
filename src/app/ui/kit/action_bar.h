#pragma once

#include <QWidget>

namespace corvane::ui {

class FlowLayout;

// The actions at the end of a dialog's last line: side by side as long as
// the panel is wide enough, else wrapped onto further lines, each of which
// ends at the right edge.
class ActionBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;

    explicit ActionBar(QWidget* parent = nullptr);

    void add(QWidget* button);

    // All of them on one line.
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    void unifyHeights();

    FlowLayout* m_flow;
};

} // namespace corvane::ui
