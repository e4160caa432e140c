#pragma once

#include "ui/theme/app_color_palette.h"

#include <QFont>
#include <QWidget>

namespace corvane::ui {

// Plain text on at most a number of lines, the last one cut with an
// ellipsis when the text does not fit, in one colour of the app's palette.
class ElidedLabel final : public QWidget {
    Q_OBJECT
public:
    using ColorRole = QColor AppColorPalette::*;

    explicit ElidedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColorRole(ColorRole role);
    // A colour of its own in place of the palette's.
    void setColor(const QColor& color);
    void setFontSpec(int pixelSize, QFont::Weight weight = QFont::Normal);
    void setAlignment(Qt::Alignment alignment);

    // The lines as they are drawn at the current width.
    QStringList shownLines() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList layoutLines(int width, bool* elided) const;

    QString m_text;
    int m_maxLines;
    ColorRole m_role = &AppColorPalette::textPrimary;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace corvane::ui
