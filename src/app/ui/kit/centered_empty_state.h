#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace corvane::ui {

// The centred empty state: a round tile with the glyph, the title, the body
// and a filled button with an add glyph; as tall as its content and at most
// 420 px wide.
class CenteredEmptyState final : public QWidget {
    Q_OBJECT
public:
    CenteredEmptyState(const QString& glyph, const QString& body, const QString& title, const QString& buttonLabel,
        std::function<void()> buttonAction, QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }

private:
    QPushButton* m_button;
};

} // namespace corvane::ui
