#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;
class QPushButton;

namespace corvane::ui {

class Notice;

// The content of the bottom notice of install and uninstall jobs: the
// message in white, an "Open" text button and a countdown bar that runs
// down over the notice's duration.
class CorvaneBottomNotification final : public QWidget {
    Q_OBJECT
public:
    CorvaneBottomNotification(const QString& message, std::function<void()> onAction,
        std::chrono::milliseconds duration, QWidget* parent = nullptr);

    QString message() const;
    QPushButton* actionButton() const { return m_actionButton; }
    // The countdown's value: 1 when shown, 0 when the time is up.
    qreal remaining() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class CountdownBar;
    void retranslate();

    QLabel* m_message;
    QPushButton* m_actionButton;
    CountdownBar* m_bar;
    QVariantAnimation m_controller;
    std::function<void()> m_onAction;
    bool m_started = false;
};

// Shows a CorvaneBottomNotification in the root notice area for 5 s. Its
// action first hides the visible notice, then runs the caller's action;
// onClosed runs once when the notice has closed, whatever closed it. Without
// a root notice area nothing is shown, null is returned and onClosed never
// runs.
Notice* showCorvaneBottomNotification(
    const QString& message, std::function<void()> onAction, std::function<void()> onClosed = {});

} // namespace corvane::ui
