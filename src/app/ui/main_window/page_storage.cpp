/*
 * Remembers scroll offsets per key and brings a rebuilt pane back to its own. Each bound area
 * carries a binding object that writes user scrolling into the storage and reads it back on
 * restore; bind must come before restore, which does nothing on an unbound area.
 */
#include "page_storage.h"

#include <QScrollArea>
#include <QScrollBar>

namespace corvane::ui {

namespace {

constexpr char bindingName[] = "corvane-page-storage-binding";

// One area's link to its key. A restore stays pending until the content is
// tall enough for the stored offset or the user scrolls.
class ScrollOffsetBinding final : public QObject {
public:
    ScrollOffsetBinding(PageStorage& storage, QScrollArea* area, QString key)
        : QObject(area)
        , m_storage(storage)
        , m_key(std::move(key))
    {
        setObjectName(QString::fromLatin1(bindingName));
        QScrollBar* bar = area->verticalScrollBar();
        // The signal comes before the bar's value changes, so the new offset is read from
        // sliderPosition, not value.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar] {
            m_pending = false;
            m_storage.setOffset(m_key, bar->sliderPosition());
        });
        connect(bar, &QScrollBar::sliderMoved, this, [this](int value) {
            m_pending = false;
            m_storage.setOffset(m_key, value);
        });
        connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
            if (!m_pending)
                return;
            const int wanted = m_storage.offset(m_key);
            // With 500 stored and a maximum of 300, the bar goes to 300 and the restore stays
            // pending; when the maximum grows to 800 it reaches 500 and ends. setValue emits
            // neither signal above, so the stored 500 survives.
            bar->setValue(std::min(wanted, maximum));
            if (maximum >= wanted)
                m_pending = false;
        });
    }

    void restore(QScrollArea* area)
    {
        m_pending = true;
        QScrollBar* bar = area->verticalScrollBar();
        const int wanted = m_storage.offset(m_key);
        bar->setValue(std::min(wanted, bar->maximum()));
        if (bar->maximum() >= wanted)
            m_pending = false;
    }

private:
    PageStorage& m_storage;
    QString m_key;
    bool m_pending = false;
};

} // namespace

void PageStorage::bind(QScrollArea* area, const QString& key)
{
    new ScrollOffsetBinding(*this, area, key);
}

void PageStorage::restore(QScrollArea* area)
{
    // Only this file makes children of that name.
    if (QObject* binding = area->findChild<QObject*>(QString::fromLatin1(bindingName), Qt::FindDirectChildrenOnly))
        static_cast<ScrollOffsetBinding*>(binding)->restore(area);
}

} // namespace corvane::ui

#include "moc_page_storage.cpp"
