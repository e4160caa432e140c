/*
 * Builds a notice with a message, an action button and a shrinking bar, and places it in the root
 * notice area. The bar is driven by an animation that starts when the widget is first shown, while
 * the area is given its own duration for the notice. Both times come from the same constant, so
 * that the bar runs out in step with the notice. A click goes through a wrapper that hides the
 * current notice before it calls the caller's action.
 */
#include "corvane_bottom_notification.h"

#include "l10n/app_localizations.h"
#include "ui/kit/localized.h"
#include "ui/kit/notice.h"
#include "ui/kit/notice_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// The unscaled time; showCorvaneBottomNotification derives the bar's time from it and hands the
// area this value as it is.
constexpr std::chrono::milliseconds bottomNotificationDuration { 5000 };

} // namespace

// A 3 px bar: the filled part white, the track white at 24 %.
class CorvaneBottomNotification::CountdownBar final : public QWidget {
public:
    explicit CountdownBar(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(3);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setValue(qreal value)
    {
        // Keeps the value within 0 to 1, so the filled part can be neither negative nor wider than
        // the bar.
        m_value = std::clamp(value, 0.0, 1.0);
        update();
    }
    qreal value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor track(Qt::white);
        track.setAlphaF(0.24f);
        // The track covers the full width first and the filled part is painted over it: at value
        // 0.25 a bar 400 px wide is filled for its left 100 px.
        painter.fillRect(rect(), track);
        painter.fillRect(QRectF(0, 0, width() * m_value, height()), Qt::white);
    }

private:
    // Starts full, so remaining() returns 1 before the animation has delivered a value.
    qreal m_value = 1.0;
};

CorvaneBottomNotification::CorvaneBottomNotification(
    const QString& message, std::function<void()> onAction, std::chrono::milliseconds duration, QWidget* parent)
    : QWidget(parent)
    , m_message(new QLabel(message, this))
    , m_actionButton(new QPushButton(this))
    , m_bar(new CountdownBar(this))
    , m_onAction(std::move(onAction))
{
    setObjectName(QStringLiteral("corvane-bottom-notification"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #ffffff;"));
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_actionButton->setObjectName(QStringLiteral("corvane-bottom-notification-action"));
    m_actionButton->setFlat(true);
    m_actionButton->setCursor(Qt::PointingHandCursor);
    m_actionButton->setStyleSheet(QStringLiteral("QPushButton { color: #ffffff; background: transparent; border: none;"
                                                 " padding: 2px 8px; font-weight: 600; }"
                                                 "QPushButton:hover { background: rgba(255, 255, 255, 30); }"));
    connect(m_actionButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a notice without an action ignores the
        // click.
        if (m_onAction)
            m_onAction();
    });

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_message, 1, Qt::AlignTop);
    row->addWidget(m_actionButton, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(row);
    column->addWidget(m_bar);

    // The countdown runs once, from 1 down to 0, over the notice's time,
    // from the moment the notice shows.
    m_controller.setStartValue(1.0);
    m_controller.setEndValue(0.0);
    // QVariantAnimation takes its duration as an int in milliseconds. With the default linear
    // easing, half the time leaves the bar half full.
    m_controller.setDuration(static_cast<int>(duration.count()));
    connect(&m_controller, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { m_bar->setValue(value.toReal()); });
    // Without a parent there may be no localizations to find yet; changeEvent then fills in the
    // button text later.
    retranslate();
}

QString CorvaneBottomNotification::message() const
{
    return m_message->text();
}

qreal CorvaneBottomNotification::remaining() const
{
    return m_bar->value();
}

void CorvaneBottomNotification::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown again after being hidden. The exchange sets the flag and returns its
    // old value, so only the first show starts the countdown and later ones do not refill the bar.
    if (!std::exchange(m_started, true))
        m_controller.start();
}

void CorvaneBottomNotification::changeEvent(QEvent* event)
{
    // A new parent can make localizations available that the constructor could not find, and a
    // language change makes the present text outdated.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CorvaneBottomNotification::retranslate()
{
    // When none are found the button keeps the text it has, which is empty at first.
    if (const l10n::AppLocalizations* texts = findLocalizations(this))
        m_actionButton->setText(texts->local_action_open());
}

Notice* showCorvaneBottomNotification(
    const QString& message, std::function<void()> onAction, std::function<void()> onClosed)
{
    NoticeArea* area = NoticeArea::root();
    if (!area)
        return nullptr;
    // Scaled here because the content runs its own animation and does not pass through the area's
    // scaling.
    const std::chrono::milliseconds duration = NoticeArea::scaled(bottomNotificationDuration);
    // The click can come after the area has been destroyed; the guarded pointer then reads as null
    // and only the caller's action runs.
    QPointer<NoticeArea> guardedArea(area);
    auto* content = new CorvaneBottomNotification(
        message,
        [guardedArea, onAction = std::move(onAction)] {
            // Hiding comes first, so a notice that the action itself shows is not the one hidden
            // by this call.
            if (guardedArea)
                guardedArea->hideCurrent();
            if (onAction)
                onAction();
        },
        duration);
    // The area scales the time itself: hand it the unscaled 5 s.
    Notice* notice = area->showContent(content, bottomNotificationDuration, NoticeArea::Tone::inverse);
    // With the notice as context object, the connection ends together with the notice.
    if (onClosed)
        QObject::connect(notice, &Notice::closed, notice, std::move(onClosed));
    return notice;
}

} // namespace corvane::ui

#include "moc_corvane_bottom_notification.cpp"
