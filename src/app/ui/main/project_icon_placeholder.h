#pragma once

#include <QWidget>

namespace corvane::ui {

// The tile of a project without an icon: a rounded square (corner radius
// 0.22 x size) in the soft primary colour, outlined in primary at 18 %, with
// the project's initials, or a folder glyph when there is no project.
class ProjectIconPlaceholder final : public QWidget {
    Q_OBJECT
public:
    // Empty initials draw the folder glyph.
    ProjectIconPlaceholder(const QString& initials, int size, QWidget* parent = nullptr);

    const QString& initials() const { return m_initials; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
    int m_size;
};

} // namespace corvane::ui
