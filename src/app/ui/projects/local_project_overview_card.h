#pragma once

#include "workspace/models/project_launch_tool_option.h"
#include "workspace/models/workspace_project.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsDropShadowEffect;
class QPushButton;

namespace corvane::ui {

// One project of the projects grid: its icon, name and description, a
// "More" button (details) and an "Open" button (the default launcher). It
// looks the same in every project state. Hovered, it takes the strong
// border and a larger shadow over 180 ms.
class LocalProjectOverviewCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int hoverMs = 180;

    LocalProjectOverviewCard(const workspace::WorkspaceProject& project, const std::optional<QString>& iconUrl,
        const workspace::ProjectLaunchToolOption& defaultTool, std::function<void()> onOpen,
        std::function<void()> onDetails, QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    // 0 at rest, 1 fully hovered.
    qreal hoverProgress() const { return m_hoverProgress; }
    QPushButton* detailsButton() const { return m_details; }
    QPushButton* openButton() const { return m_open; }
    // True when the Open button shows the play glyph because the launcher's
    // asset could not be loaded.
    bool opensWithFallbackIcon() const { return m_openFallbackIcon; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);
    void applyHover(qreal progress);
    void applyTexts();
    void applyOpenIcon();

    QString m_slug;
    QString m_launcherAsset;
    QPushButton* m_details;
    QPushButton* m_open;
    QGraphicsDropShadowEffect* m_shadow;
    QVariantAnimation m_animation;
    bool m_hovered = false;
    bool m_openFallbackIcon = false;
    qreal m_hoverProgress = 0;
};

} // namespace corvane::ui
