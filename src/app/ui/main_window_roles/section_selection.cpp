/*
 * Holds the section and the project filter behind setters that ignore an equal value and otherwise
 * store first and emit last, so slots read the new state. The constructor chains both signals to
 * tabPaneChanged.
 */
#include "section_selection.h"

namespace corvane::ui {

SectionSelection::SectionSelection(QObject* parent)
    : QObject(parent)
    , m_section(persistedMainScaffoldSection())
{
    connect(this, &SectionSelection::sectionChanged, this, &SectionSelection::tabPaneChanged);
    connect(this, &SectionSelection::projectFilterChanged, this, &SectionSelection::tabPaneChanged);
}

void SectionSelection::setSection(DesktopSection section)
{
    if (m_section == section)
        return;
    m_section = section;
    // Persisted before the signal, so a slot that reads the stored section already finds the new
    // one.
    setPersistedMainScaffoldSection(section);
    Q_EMIT sectionChanged();
}

void SectionSelection::setProjectFilter(std::optional<QString> projectId)
{
    if (m_projectFilter == projectId)
        return;
    m_projectFilter = std::move(projectId);
    Q_EMIT projectFilterChanged();
}

} // namespace corvane::ui

#include "moc_section_selection.cpp"
