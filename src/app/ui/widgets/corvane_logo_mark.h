#pragma once

#include <QWidget>

namespace corvane::ui {

// The logo mark: the image asset "assets/branding/corvane_logo.png" fitted
// into a size x size square; the theme's primary glyph when the image is
// missing.
class CorvaneLogoMark final : public QWidget {
    Q_OBJECT
public:
    static constexpr char assetPath[] = "assets/branding/corvane_logo.png";

    explicit CorvaneLogoMark(int size, QWidget* parent = nullptr);

    bool showsImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
};

} // namespace corvane::ui
