#pragma once

#include "ui/kit/route_stack.h"
#include "ui/theme/brightness.h"

#include <QList>
#include <QWidget>

namespace corvane::l10n {
class LocalizationScope;
}

namespace corvane::ui {

class NoticeArea;

// The root view of the app: the theme of the system's appearance, the
// route stack of the screens (starting at "/startup"), the root notice area,
// the localization scope of the message tables and the window title. It is the app's root navigator and notice area for
// the whole run.
class CorvaneApp final : public QWidget {
    Q_OBJECT
public:
    // routes: the screens (appScreens() in the app).
    explicit CorvaneApp(QList<RouteBuilder> routes, QWidget* parent = nullptr);
    ~CorvaneApp() override;

    RouteStack* navigator() const { return m_navigator; }
    NoticeArea* noticeArea() const { return m_noticeArea; }
    l10n::LocalizationScope* localization() const { return m_localization; }
    Brightness brightness() const { return m_brightness; }

    static constexpr int themeChangeMs = 200;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyTheme();
    void fadeOutSnapshot();
    void applyWindowTitle();

    RouteStack* m_navigator;
    NoticeArea* m_noticeArea;
    l10n::LocalizationScope* m_localization = nullptr;
    Brightness m_brightness = Brightness::light;
};

} // namespace corvane::ui
