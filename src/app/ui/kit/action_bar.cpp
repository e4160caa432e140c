#include "action_bar.h"

#include "flow_layout.h"

#include <algorithm>

namespace corvane::ui {

ActionBar::ActionBar(QWidget* parent)
    : QWidget(parent)
    , m_flow(new FlowLayout(this, spacing, spacing))
{
    m_flow->setContentsMargins(0, 0, 0, 0);
}

void ActionBar::add(QWidget* button)
{
    m_flow->addWidget(button);
}

QSize ActionBar::sizeHint() const
{
    QSize line(0, 0);
    for (int i = 0; i < m_flow->count(); ++i) {
        const QSize item = m_flow->itemAt(i)->sizeHint();
        line = QSize(line.width() + item.width() + (i > 0 ? spacing : 0), std::max(line.height(), item.height()));
    }
    return line;
}

} // namespace corvane::ui
