#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace corvane::ui {

class ElidedLabel;
class IconView;

// One item of the sidebar: compact a 40 x 40 tile with the glyph and the
// label as tooltip, wide a full-width row with the glyph and the label. The
// highlight follows a selection value that eases to 1 over 150 ms when the
// item becomes selected and drops to 0 at once when it is deselected.
class SidebarNavButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int selectionMs = 150;
    static constexpr int compactSize = 40;

    // identifier: the automation identifier; none when empty.
    SidebarNavButton(const QString& glyph, const QString& label, bool compact, const QString& identifier = {},
        QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_labelText; }
    // animate: ease in when it becomes selected; the window's first build
    // does not.
    void setSelected(bool selected, bool animate = true);
    bool isSelected() const { return m_selected; }
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    // The selection value, 0 to 1.
    qreal selectionValue() const { return m_t; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    void changeEvent(QEvent* event) override;

private:
    void applyValue(qreal t);
    void applyForm();

    QString m_labelText;
    QString m_identifier;
    IconView* m_icon;
    ElidedLabel* m_label;
    QVariantAnimation m_animation;
    qreal m_t = 0;
    bool m_selected = false;
    bool m_compact;
};

} // namespace corvane::ui
