#pragma once

#include <QWidget>

namespace corvane::ui {

// The skeleton of one settings action row (icon, two text lines, trailing
// icon) while the settings load.
class SettingsActionRowLoadingSkeleton final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsActionRowLoadingSkeleton(QWidget* parent = nullptr);
};

} // namespace corvane::ui
