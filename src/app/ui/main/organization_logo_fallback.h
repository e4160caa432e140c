#pragma once

#include <QWidget>

namespace corvane::ui {

// The fallback tile of an organization's logo.
class OrganizationLogoFallback final : public QWidget {
    Q_OBJECT
public:
    explicit OrganizationLogoFallback(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
};

} // namespace corvane::ui
