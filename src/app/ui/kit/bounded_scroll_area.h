#pragma once

#include <QScrollArea>

namespace corvane::ui {

// A vertical scroll view as tall as its content up to a limit, scrolling
// beyond it (a list of at most 380 px inside a dialog). It follows the
// content's height as rows come and go.
class BoundedScrollArea final : public QScrollArea {
    Q_OBJECT
public:
    explicit BoundedScrollArea(int heightLimit, QWidget* parent = nullptr);

    // Replaces the content; the former one goes with the next event loop
    // turn (a click on it may be what runs now).
    void replaceContent(QWidget* content);
    void setHeightLimit(int limit);
    int heightLimit() const { return m_limit; }
    // The content's height at the current width, unbounded.
    int contentHeight() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    int m_limit;
    bool m_fitting = false;
};

} // namespace corvane::ui
