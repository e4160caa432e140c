#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace corvane::ui {

class IconButton;

// The menus of the settings: a "more" button (three dots) whose tooltip
// names the menu and which opens a popup with one item per action. An item
// closes the popup, then runs its action.
class SettingsMenuButton final : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString label;
        QString automationId; // empty: none
        std::function<void()> action;
    };

    SettingsMenuButton(const QString& tooltip, QList<Item> items, QWidget* parent = nullptr);

    IconButton* button() const { return m_button; }
    // Opens the popup below the button; the popup while it is open.
    QFrame* openMenu();
    QFrame* menu() const { return m_menu; }

private:
    IconButton* m_button;
    QList<Item> m_items;
    QPointer<QFrame> m_menu;
};

} // namespace corvane::ui
