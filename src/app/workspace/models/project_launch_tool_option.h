#pragma once

#include <QList>
#include <QString>

namespace corvane::workspace {

// A tool that can open a project.
class ProjectLaunchToolOption final {
public:
    ProjectLaunchToolOption() = default;
    ProjectLaunchToolOption(QString label, QString executable, QString iconAsset);

    const QString& label() const { return m_label; }
    const QString& executable() const { return m_executable; }
    const QString& iconAsset() const { return m_iconAsset; }

    // The fixed list of the eight launchers, in order; the first (Cursor) is
    // the fallback default launcher.
    static const QList<ProjectLaunchToolOption>& all();

private:
    QString m_label;
    QString m_executable;
    QString m_iconAsset;
};

} // namespace corvane::workspace
