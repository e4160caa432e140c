#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QScrollArea;

namespace corvane::ui {

// The scroll offsets of the main window's panes, one per page-storage key,
// for as long as the window lives: a pane rebuilt under the same key comes
// back at the offset the user left it at.
class PageStorage final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The area keeps its key's offset from now on: what the user scrolls is
    // stored, and new content is brought to the stored offset once it is
    // laid out.
    void bind(QScrollArea* area, const QString& key);
    // Call after the area was given new content.
    void restore(QScrollArea* area);

    int offset(const QString& key) const { return m_offsets.value(key); }
    void setOffset(const QString& key, int offset) { m_offsets.insert(key, offset); }

private:
    QHash<QString, int> m_offsets;
};

} // namespace corvane::ui
