#pragma once

#include <QWidget>

namespace corvane::ui {

class ThemedLabel;

// A block of the settings: a small bold title above its content.
class SettingsSectionBlock final : public QWidget {
    Q_OBJECT
public:
    SettingsSectionBlock(const QString& title, QWidget* child, QWidget* parent = nullptr);

    ThemedLabel* title() const { return m_title; }
    QWidget* child() const { return m_child; }

private:
    ThemedLabel* m_title;
    QWidget* m_child;
};

} // namespace corvane::ui
