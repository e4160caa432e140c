#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace corvane::ui {

// Shown in place of a snapshot section when the workspace could not be
// loaded: what happened, the error's text, and buttons to reload and to go
// to the sign-in.
class WorkspaceLoadFailurePanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumPanelWidth = 560;

    WorkspaceLoadFailurePanel(const QString& errorText, std::function<void()> onReload, std::function<void()> onLogin,
        QWidget* parent = nullptr);

    QString errorText() const;
    bool showsErrorText() const;
    QPushButton* reloadButton() const { return m_reload; }
    QPushButton* loginButton() const { return m_login; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QWidget* m_errorBox;
    QLabel* m_error;
    QPushButton* m_reload;
    QPushButton* m_login;
    QWidget* m_texts;
};

} // namespace corvane::ui
