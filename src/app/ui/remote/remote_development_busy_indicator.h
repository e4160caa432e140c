#pragma once

#include <QWidget>

namespace corvane::ui {

class CircularSpinner;

// The busy indicator of the remote-development loading dialog: two arcs in
// the primary colour turning one inside the other.
class RemoteDevelopmentBusyIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit RemoteDevelopmentBusyIndicator(int diameter = 44, QWidget* parent = nullptr);

    bool isSpinning() const;

private:
    CircularSpinner* m_outer;
    CircularSpinner* m_inner;
};

} // namespace corvane::ui
