#pragma once

#include <QWidget>

#include <functional>

namespace corvane::ui {

class DownloadsToolbarButton;
class ElidedLabel;
class ShellUtilityButton;

// The row above the content pane: the section's title ("shell-page-title"),
// the downloads-and-installations button and the help button.
class ShellPageHeader final : public QWidget {
    Q_OBJECT
public:
    ShellPageHeader(std::function<void()> onHelp, std::function<void()> onDownloads, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setInstallState(int activeCount, bool hasFailedTasks);

    ElidedLabel* titleLabel() const { return m_title; }
    DownloadsToolbarButton* downloadsButton() const { return m_downloads; }
    ShellUtilityButton* helpButton() const { return m_help; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    ElidedLabel* m_title;
    DownloadsToolbarButton* m_downloads;
    ShellUtilityButton* m_help;
};

} // namespace corvane::ui
