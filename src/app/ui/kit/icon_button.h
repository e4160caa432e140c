#pragma once

#include "ui/theme/app_color_palette.h"

#include <QAbstractButton>

namespace corvane::ui {

// A round button showing one Material glyph (a close or menu button), in a
// palette colour; its tooltip names it.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    using ColorRole = QColor AppColorPalette::*;

    explicit IconButton(const QString& glyph, int glyphSize = 20, QWidget* parent = nullptr);

    void setColorRole(ColorRole role);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_glyph;
    int m_glyphSize;
    ColorRole m_role = &AppColorPalette::textSecondary;
    bool m_hovered = false;
};

} // namespace corvane::ui
