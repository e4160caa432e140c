#pragma once

#include <QWidget>

namespace corvane::ui {

class CircularSpinner;
class TextBlock;

// The launch body of the start-up screen and the main window's session gate:
// on the background colour, centred, the brand lockup, a spinner and, when
// there is one, a status line.
class LocalClientLaunchBody final : public QWidget {
    Q_OBJECT
public:
    explicit LocalClientLaunchBody(const QString& status = {}, QWidget* parent = nullptr);

    void setStatus(const QString& status);
    QString status() const;
    // False when the trimmed status is empty: then only lockup and spinner.
    bool showsStatus() const;
    CircularSpinner* spinner() const { return m_spinner; }
    TextBlock* statusText() const { return m_status; }
    QWidget* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    QWidget* m_column;
    QWidget* m_statusBox;
    TextBlock* m_status;
    CircularSpinner* m_spinner;
};

} // namespace corvane::ui
