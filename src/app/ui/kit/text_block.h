#pragma once

#include <QColor>
#include <QWidget>

namespace corvane::ui {

// Plain text, wrapped at word boundaries and centred line by line, with a
// line height given as a factor of the font's pixel size (1.4: 14 px text on
// 19.6 px lines). QLabel keeps the font's own line spacing; this keeps the
// one the design gives. The text is never read as markup.
class TextBlock final : public QWidget {
    Q_OBJECT
public:
    TextBlock(int pixelSize, double lineHeight, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    double lineHeight() const { return m_lineHeight * font().pixelSize(); }
    // The lines the text takes at a width.
    int lineCount(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Line {
        int start;
        int length;
        double width;
    };
    QList<Line> layoutLines(int width) const;

    QString m_text;
    QColor m_color;
    double m_lineHeight;
};

} // namespace corvane::ui
