#pragma once

#include <QWidget>

namespace corvane::ui {

class ThemedLabel;

// A left-aligned title in large bold text above a body in secondary text.
class EmptyState final : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& title, const QString& body, QWidget* parent = nullptr);

    QString title() const;
    QString body() const;

private:
    ThemedLabel* m_title;
    ThemedLabel* m_body;
};

} // namespace corvane::ui
