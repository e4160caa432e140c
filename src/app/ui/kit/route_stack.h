#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace corvane::ui {

class ModalDialog;

// A named route and the factory that builds its screen.
struct RouteBuilder {
    QString name;
    std::function<QWidget*()> build;
};

// The stack of the app's screens. Page routes are built by name from the
// route table and fill the stack; a new page fades in over the old one.
// Modal dialogs are routes too: they lie above the pages (and above the
// floating layers such as the notice area) until they close.
class RouteStack final : public QWidget {
    Q_OBJECT
public:
    explicit RouteStack(QList<RouteBuilder> routes, QWidget* parent = nullptr);
    ~RouteStack() override;

    // The root route stack of the app (the root navigator): set by the root
    // view, null before it exists and after it is gone.
    static RouteStack* root();
    void makeRoot();
    // The route stack a screen lies on: its nearest RouteStack ancestor, or
    // null when it is on none.
    static RouteStack* of(const QWidget* screen);

    bool hasRoute(const QString& name) const;
    // Adds or replaces the factory of a route.
    void setRoute(const QString& name, std::function<QWidget*()> build);

    // Page navigation. Each returns the new screen, or null for a route name
    // that is not in the table (logged; the stack stays as it was).
    QWidget* push(const QString& name);
    QWidget* pushReplacement(const QString& name);
    QWidget* pushAndRemoveAll(const QString& name);
    // Removes the topmost route (a dialog closes without a result).
    void pop();

    // The topmost page and its route name (empty before the first push).
    QWidget* currentPage() const;
    QString currentRouteName() const;
    // True when the screen is the topmost route: a page with no page and no
    // dialog above it.
    bool isCurrent(const QWidget* screen) const;
    // The route name of a page on the stack (empty when not on it).
    QString routeNameOf(const QWidget* screen) const;
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    QList<ModalDialog*> openDialogs() const;

    // Floating layers stay above the pages and below the dialogs.
    void addFloatingLayer(QWidget* layer);

    // Length of the fade of a new page; 0 shows it at once.
    void setTransitionDuration(int milliseconds) { m_transitionMs = milliseconds; }
    // The fade of stacks made from now on (tests take 0).
    static void setDefaultTransitionDuration(int milliseconds);
    int transitionDuration() const { return m_transitionMs; }

    // Used by ModalDialog.
    void attachDialog(ModalDialog* dialog);
    void detachDialog(ModalDialog* dialog);

signals:
    // The topmost route changed (a page pushed or removed, a dialog opened
    // or closed).
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Page {
        QString name;
        QPointer<QWidget> widget;
    };

    QWidget* build(const QString& name);
    void showPage(QWidget* page);
    void restack();
    void removePage(const Page& page);

    QList<RouteBuilder> m_routes;
    QList<Page> m_pages;
    QList<QPointer<ModalDialog>> m_dialogs;
    QList<QPointer<QWidget>> m_floatingLayers;
    int m_transitionMs;
};

} // namespace corvane::ui
