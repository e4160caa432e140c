#pragma once

#include <QWidget>

class QLabel;

namespace corvane::ui {

// The brand lockup: the logo mark of size s and beside it the product
// family's wordmark on two lines ("Cor" over "vane"); with showAppName, the
// app's name "Corvane App" centred below.
class CorvaneBrandLockup final : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultSize = 52;

    explicit CorvaneBrandLockup(int size = defaultSize, bool showAppName = false, QWidget* parent = nullptr);

    // The wordmark's font sizes, in logical pixels.
    qreal firstLineSize() const { return 0.26 * m_size; }
    qreal secondLineSize() const { return 0.4 * m_size; }
    QLabel* appNameLabel() const { return m_appName; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    int m_size;
    QLabel* m_firstLine;
    QLabel* m_secondLine;
    QLabel* m_appName = nullptr;
};

} // namespace corvane::ui
