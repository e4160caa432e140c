#pragma once

#include <QAbstractButton>

#include <optional>

namespace corvane::ui {

// The page header's downloads-and-installations button
// ("nav-tool-download"). A badge at its top right shows the number of
// queued and running jobs, or "!" in the warning colour when only failed
// ones are left.
class DownloadsToolbarButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int buttonSize = 40;

    struct Badge {
        QString text;
        bool warning = false; // the warning colour, else primary
    };
    // None when there is nothing to show.
    static std::optional<Badge> badgeFor(int activeCount, bool hasFailedTasks);

    explicit DownloadsToolbarButton(QWidget* parent = nullptr);

    void setState(int activeCount, bool hasFailedTasks);
    std::optional<Badge> badge() const { return badgeFor(m_activeCount, m_hasFailedTasks); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_activeCount = 0;
    bool m_hasFailedTasks = false;
};

} // namespace corvane::ui
