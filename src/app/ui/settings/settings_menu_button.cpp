/*
 * Shows a button that opens a popup of actions, built anew for each opening. A click on the button
 * runs openMenu, which puts one clickable entry per item into a popup window that deletes itself
 * on close. m_menu points to that popup weakly and turns null with its deletion, which is how
 * openMenu knows whether to build another.
 */
#include "settings_menu_button.h"

#include "ui/kit/automation_id.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/rounded_box.h"
#include "ui/theme/app_colors.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// One item of the popup: its label on the popup's surface, a faint
// highlight under the pointer.
class MenuItem final : public QAbstractButton {
public:
    explicit MenuItem(const QString& label, QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the item when the pointer enters or leaves, which the highlight in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        QFont itemFont = font();
        itemFont.setPixelSize(14);
        setFont(itemFont);
    }

    QSize sizeHint() const override
    {
        // Counts the padding that paintEvent leaves on both sides, so the label fits: a text of
        // 100 px gives 100 + 2 * 14 = 128 px.
        return { fontMetrics().horizontalAdvance(text()) + 2 * padding, fontMetrics().height() + 20 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColorPalette& colors = AppColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            QColor highlight = colors.textPrimary;
            highlight.setAlphaF(0.07F);
            painter.setPen(Qt::NoPen);
            painter.setBrush(highlight);
            painter.drawRoundedRect(rect(), 6, 6);
        }
        painter.setPen(colors.textPrimary);
        painter.drawText(rect().adjusted(padding, 0, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr int padding = 14;
};

// The popup's card.
class MenuPopup final : public QFrame {
public:
    explicit MenuPopup(QWidget* parent)
        : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        // Keeps the window from filling its whole rectangle, so what paintTile leaves unpainted
        // shows through.
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        RoundedBox::paintTile(this, &AppColorPalette::surface, &AppColorPalette::border, 1.0, 10);
    }
};

} // namespace

SettingsMenuButton::SettingsMenuButton(const QString& tooltip, QList<Item> items, QWidget* parent)
    : QWidget(parent)
    , m_button(new IconButton(QStringLiteral("more_horiz"), 20))
    , m_items(std::move(items))
{
    m_button->setToolTip(tooltip);
    m_button->setAccessibleName(tooltip);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, [this] { openMenu(); });
}

QFrame* SettingsMenuButton::openMenu()
{
    if (m_menu)
        return m_menu;
    auto* popup = new MenuPopup(this);
    // Read at opening time, so a name set after construction counts: "local-settings-user-menu"
    // gives "local-settings-user-menu-popup".
    popup->setObjectName(
        objectName().isEmpty() ? QStringLiteral("local-settings-menu") : objectName() + QStringLiteral("-popup"));
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(0);
    for (const Item& item : m_items) {
        auto* entry = new MenuItem(item.label);
        if (!item.automationId.isEmpty())
            setAutomationId(entry, item.automationId);
        // Copied into the handler and again into the timer, because the entry and its handler are
        // deleted with the popup. The timer's context is this widget, so the action is dropped
        // when the widget is destroyed first.
        std::function<void()> action = item.action;
        QPointer<QFrame> guard(popup);
        connect(entry, &QAbstractButton::clicked, this, [this, guard, action] {
            if (guard)
                guard->close();
            // After the popup is gone: the action may open a dialog.
            QTimer::singleShot(0, this, [action] {
                // An item may come without an action, and calling an empty std::function throws.
                if (action)
                    action();
            });
        });
        layout->addWidget(entry);
    }
    m_menu = popup;
    popup->adjustSize();
    popup->setMinimumWidth(std::max(popup->sizeHint().width(), 200));
    const QPoint below = m_button->mapToGlobal(QPoint(m_button->width(), m_button->height() + 4));
    // Lines up the right edges of popup and button: with the button ending at x = 900 and a popup
    // 200 px wide, the popup starts at 700.
    popup->move(below.x() - popup->minimumWidth(), below.y());
    popup->show();
    return popup;
}

} // namespace corvane::ui

#include "moc_settings_menu_button.cpp"
