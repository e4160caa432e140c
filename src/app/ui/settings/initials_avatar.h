#pragma once

#include <QWidget>

namespace corvane::ui {

// The avatar without a picture: a rounded square with a diagonal gradient
// from the theme's primary colour (top left) to its accent (bottom right)
// and the initials centred in white.
class InitialsAvatar final : public QWidget {
    Q_OBJECT
public:
    InitialsAvatar(const QString& initials, int size, QWidget* parent = nullptr);

    const QString& initials() const { return m_initials; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
};

} // namespace corvane::ui
