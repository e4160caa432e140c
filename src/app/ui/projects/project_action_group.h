#pragma once

#include <QList>
#include <QWidget>

namespace corvane::ui {

// A titled group of project action buttons that wrap, 8 px apart.
class ProjectActionGroup final : public QWidget {
    Q_OBJECT
public:
    ProjectActionGroup(const QString& title, const QList<QWidget*>& buttons, QWidget* parent = nullptr);

    QString title() const { return m_title; }

private:
    QString m_title;
};

} // namespace corvane::ui
