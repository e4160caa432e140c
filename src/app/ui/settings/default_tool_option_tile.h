#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace corvane::ui {

class ElidedLabel;
class IconView;

// One launcher in the default tool dialog: its icon, its label and a pill
// on the right ("Active" with a check when selected, else "Select default
// tool" with an empty radio). Selected, the tile is tinted in the primary's
// soft colour with a primary outline; the colours change over 160 ms.
class DefaultToolOptionTile final : public QAbstractButton {
    Q_OBJECT
public:
    struct PillTexts {
        QString active;
        QString select;
    };

    DefaultToolOptionTile(const QString& label, const QString& iconAsset, bool selected, const PillTexts& texts,
        QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString pillText() const;
    // 0 unselected, 1 selected; between while the colours change.
    qreal selection() const { return m_selection.currentValue().toReal(); }

    static constexpr int animationMs = 160;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applySelection();

    bool m_selected;
    PillTexts m_texts;
    QVariantAnimation m_selection;
    QWidget* m_pill;
    IconView* m_pillIcon;
    ElidedLabel* m_pillLabel;
};

} // namespace corvane::ui
