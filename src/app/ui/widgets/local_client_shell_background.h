#pragma once

#include <QColor>
#include <QWidget>

namespace corvane::ui {

// The sign-in screen's shell: its child on the background colour.
class LocalClientShellBackground final : public QWidget {
    Q_OBJECT
public:
    explicit LocalClientShellBackground(QWidget* child, QWidget* parent = nullptr);

    // The fill behind the child.
    static QColor decoration(const QWidget* context);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The sign-in screen's heading colour (primary text) and the colour of its
// other texts (secondary text).
QColor localClientShellHeadingColor(const QWidget* context);
QColor localClientShellMutedColor(const QWidget* context);

} // namespace corvane::ui
