#pragma once

#include <QWidget>

namespace corvane::ui {

// The root view of the app: the route stack of the screens.
class CorvaneApp final : public QWidget {
    Q_OBJECT
public:
    explicit CorvaneApp(QWidget* parent = nullptr);
};

} // namespace corvane::ui
