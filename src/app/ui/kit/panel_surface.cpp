/*
 * Wraps one content widget in a layout without margins; adding it there makes the panel its parent
 * and so its owner.
 */
#include "panel_surface.h"

#include <QVBoxLayout>

namespace corvane::ui {

PanelSurface::PanelSurface(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    setObjectName(QStringLiteral("local-panel-surface"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

} // namespace corvane::ui

#include "moc_panel_surface.cpp"
