#pragma once

#include <QWidget>

namespace corvane::ui {

// The full-width warning of a workspace folder in iCloud Drive: a box in
// the warning red (tinted fill, outline) with a warning icon and the text.
class ICloudWarningBox final : public QWidget {
    Q_OBJECT
public:
    explicit ICloudWarningBox(const QString& text, QWidget* parent = nullptr);

    static inline const QColor warningRed = QColor(0xFF, 0x7F, 0x8B);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace corvane::ui
