#pragma once

#include <QWidget>

class QLabel;

namespace corvane::ui {

// The sign-in screen's error banner: the session's message, unchanged,
// centred in a full-width box tinted with the error colour.
class AuthErrorBanner final : public QWidget {
    Q_OBJECT
public:
    explicit AuthErrorBanner(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
    QLabel* m_text;
};

} // namespace corvane::ui
