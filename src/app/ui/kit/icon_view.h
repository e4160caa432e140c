#pragma once

#include "ui/theme/app_color_palette.h"

#include <QColor>
#include <QWidget>

namespace corvane::ui {

// One Material glyph at a size, in a colour (the theme's primary text colour
// when none is set). Blank when the glyph is missing.
class IconView final : public QWidget {
    Q_OBJECT
public:
    explicit IconView(const QString& name, int size = 24, QWidget* parent = nullptr);

    void setName(const QString& name);
    QString name() const { return m_name; }
    void setColor(const QColor& color);
    // A colour of the app's palette, which follows the theme.
    void setColorRole(QColor AppColorPalette::*role);
    void setIconSize(int size);
    // True when the font has the glyph, so the view shows something.
    bool hasGlyph() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QColor m_color;
    QColor AppColorPalette::*m_role = nullptr;
    int m_size;
};

} // namespace corvane::ui
