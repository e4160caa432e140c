#pragma once

#include "desktop_section.h"

#include <QObject>
#include <QString>

#include <optional>

namespace corvane::ui {

// The main window's section choice and the project filter of the
// development-setup section. It starts on the section last selected in this
// run and copies every new section there at once.
class SectionSelection final : public QObject {
    Q_OBJECT
public:
    explicit SectionSelection(QObject* parent = nullptr);

    DesktopSection section() const { return m_section; }
    void setSection(DesktopSection section);

    // The project id the development-setup section is filtered by; none
    // shows every project.
    const std::optional<QString>& projectFilter() const { return m_projectFilter; }
    void setProjectFilter(std::optional<QString> projectId);

Q_SIGNALS:
    void sectionChanged();
    void projectFilterChanged();
    // Either of the two changed: the content pane rebuilds on it.
    void tabPaneChanged();

private:
    DesktopSection m_section;
    std::optional<QString> m_projectFilter;
};

} // namespace corvane::ui
