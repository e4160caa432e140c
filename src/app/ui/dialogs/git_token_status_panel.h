#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;

namespace corvane::ui {

class ThemedLabel;

// The token state in the Git dialogs: a bordered panel with an 8 px dot
// (green when the token works, else amber), the status text as the service
// wrote it and, in its row, an optional button; below the row an optional
// validity line.
class GitTokenStatusPanel final : public QWidget {
    Q_OBJECT
public:
    GitTokenStatusPanel(bool healthy, const QString& text, const std::optional<QString>& validity,
        QAbstractButton* trailing = nullptr, QWidget* parent = nullptr);

    bool isHealthy() const { return m_healthy; }
    QString text() const;
    // Empty when no validity line is shown.
    QString validity() const;

    // The checking line that stands in the panel's place while a status
    // loads: a small spinner and the text.
    static QWidget* checkingLine(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_healthy;
    ThemedLabel* m_text;
    ThemedLabel* m_validity = nullptr;
};

} // namespace corvane::ui
