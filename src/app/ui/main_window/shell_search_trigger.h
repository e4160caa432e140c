#pragma once

#include "ui/kit/tile_button.h"

#include <functional>

namespace corvane::ui {

class ElidedLabel;
class IconView;
class RoundedBox;
class ThemedLabel;

// The sidebar's quick-search trigger ("sidebar-search"): compact a 40 x 40
// tile with a search glyph, wide a search-field-like strip with the hint and
// a key cap of the shortcut.
class ShellSearchTrigger final : public TileButton {
    Q_OBJECT
public:
    explicit ShellSearchTrigger(bool compact, QWidget* parent = nullptr);

    // "⌘K" on macOS, else "Ctrl+K".
    static QString shortcutLabel(bool macOS);
    static QString shortcutLabel();

    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    QString hint() const { return m_hint; }
    QString keyCapText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void applyForm();

    bool m_compact;
    QString m_hint;
    IconView* m_icon;
    ElidedLabel* m_hintLabel;
    RoundedBox* m_keyCap;
    ThemedLabel* m_keyCapLabel;
};

} // namespace corvane::ui
