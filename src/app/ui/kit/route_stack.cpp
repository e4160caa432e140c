/*
 * Keeps named pages, modal dialogs and floating layers as child widgets of one RouteStack. A push
 * builds the page from the route table, appends it to m_pages and lets showPage size it, fade it
 * in and restack; a removed page is hidden at once and deleted later. The page, dialog and layer
 * lists hold QPointers, so a widget deleted elsewhere turns null and is skipped. The lists are
 * updated before routesChanged is emitted, so its handlers see the new state.
 */
#include "route_stack.h"

#include "fade_transition.h"
#include "modal_dialog.h"

#include "core/qb_logger.h"

namespace corvane::ui {

namespace {

// A QPointer turns null when the stack it points to is destroyed, so root() cannot return a
// dangling pointer.
QPointer<RouteStack>& rootStack()
{
    static QPointer<RouteStack> root;
    return root;
}

int& defaultTransitionMs()
{
    static int milliseconds = 300;
    return milliseconds;
}

} // namespace

RouteStack::RouteStack(QList<RouteBuilder> routes, QWidget* parent)
    : QWidget(parent)
    , m_routes(std::move(routes))
    , m_transitionMs(defaultTransitionMs())
{
    setObjectName(QStringLiteral("corvane-route-stack"));
}

RouteStack::~RouteStack()
{
    // Dialogs first: their openers get no result.
    const QList<QPointer<ModalDialog>> dialogs = m_dialogs;
    // Walks a copy, because detachDialog edits m_dialogs and a dismissal that reaches it would
    // change the list under the loop. The null check covers a dialog deleted by an earlier
    // dismissal.
    for (const QPointer<ModalDialog>& dialog : dialogs)
        if (dialog)
            dialog->dismissWithoutResult();
    if (rootStack() == this)
        rootStack() = nullptr;
}

void RouteStack::setDefaultTransitionDuration(int milliseconds)
{
    defaultTransitionMs() = milliseconds;
}

RouteStack* RouteStack::root()
{
    return rootStack();
}

RouteStack* RouteStack::of(const QWidget* screen)
{
    // Starts at the parent, so passing a RouteStack gives the stack around it, not itself. The
    // screen must not be null.
    for (QWidget* widget = screen->parentWidget(); widget; widget = widget->parentWidget())
        if (auto* stack = qobject_cast<RouteStack*>(widget))
            return stack;
    return nullptr;
}

void RouteStack::makeRoot()
{
    rootStack() = this;
}

bool RouteStack::hasRoute(const QString& name) const
{
    // An entry with an empty factory counts as absent, in line with build().
    return std::any_of(
        m_routes.cbegin(), m_routes.cend(), [&](const RouteBuilder& r) { return r.name == name && r.build; });
}

void RouteStack::setRoute(const QString& name, std::function<QWidget*()> build)
{
    // Swaps the factory in place; pages already built by the former one stay on the stack.
    for (RouteBuilder& route : m_routes) {
        if (route.name == name) {
            route.build = std::move(build);
            return;
        }
    }
    m_routes.append({ name, std::move(build) });
}

QWidget* RouteStack::build(const QString& name)
{
    for (const RouteBuilder& route : m_routes) {
        if (route.name == name && route.build)
            return route.build();
    }
    core::QbLogger::error(QStringLiteral("[Navigator] Unknown route ") + name);
    return nullptr;
}

QWidget* RouteStack::push(const QString& name)
{
    // Built before the stack is touched. A factory that returns null also ends here, but without
    // the log entry of an unknown route.
    QWidget* page = build(name);
    if (!page)
        return nullptr;
    m_pages.append({ name, page });
    showPage(page);
    return page;
}

QWidget* RouteStack::pushReplacement(const QString& name)
{
    QWidget* page = build(name);
    if (!page)
        return nullptr;
    // Dialogs stay open here, unlike in pushAndRemoveAll. With pages A and B, a call for C leaves
    // A and C; on an empty stack it is a plain push.
    if (!m_pages.isEmpty())
        removePage(m_pages.takeLast());
    m_pages.append({ name, page });
    showPage(page);
    return page;
}

QWidget* RouteStack::pushAndRemoveAll(const QString& name)
{
    QWidget* page = build(name);
    if (!page)
        return nullptr;
    // The new page exists by now, so a failed build closes no dialog and removes no page.
    const QList<QPointer<ModalDialog>> dialogs = m_dialogs;
    for (const QPointer<ModalDialog>& dialog : dialogs)
        if (dialog)
            dialog->dismissWithoutResult();
    // removePage emits nothing, so clearing several pages adds no signals to the one from
    // showPage.
    while (!m_pages.isEmpty())
        removePage(m_pages.takeLast());
    m_pages.append({ name, page });
    showPage(page);
    return page;
}

void RouteStack::pop()
{
    const QList<ModalDialog*> dialogs = openDialogs();
    if (!dialogs.isEmpty()) {
        // The last attached dialog is the topmost one; the pages stay untouched in this call.
        dialogs.last()->dismissWithoutResult();
        return;
    }
    if (m_pages.isEmpty())
        return;
    // The last page can be popped too, which leaves currentPage() null.
    removePage(m_pages.takeLast());
    // showPage hid this page when it was covered. Its size is still right, as resizeEvent also
    // resizes hidden pages.
    if (QWidget* below = currentPage())
        below->show();
    restack();
    emit routesChanged();
}

void RouteStack::showPage(QWidget* page)
{
    // Reparenting hides a widget, so show() has to come after it. It also makes the stack the
    // page's owner.
    page->setParent(this);
    page->setGeometry(rect());
    page->show();
    FadeTransition::fadeIn(page, m_transitionMs);
    // Pages below the new one stay alive but are not painted.
    for (const Page& below : m_pages)
        if (below.widget && below.widget != page)
            below.widget->hide();
    // The newly added child lies on top of its siblings, so layers and dialogs must be raised over
    // it again.
    restack();
    emit routesChanged();
}

void RouteStack::removePage(const Page& page)
{
    if (!page.widget)
        return;
    page.widget->hide();
    // The screen may be the caller of this navigation: it goes when control
    // is back in the event loop.
    page.widget->deleteLater();
}

QWidget* RouteStack::currentPage() const
{
    // Entries whose widget is gone are passed over, so the next living page below counts as
    // current. pageCount() still includes such entries.
    for (auto it = m_pages.crbegin(); it != m_pages.crend(); ++it)
        if (it->widget)
            return it->widget;
    return nullptr;
}

QString RouteStack::currentRouteName() const
{
    for (auto it = m_pages.crbegin(); it != m_pages.crend(); ++it)
        if (it->widget)
            return it->name;
    return {};
}

bool RouteStack::isCurrent(const QWidget* screen) const
{
    return screen && screen == currentPage() && openDialogs().isEmpty();
}

QString RouteStack::routeNameOf(const QWidget* screen) const
{
    for (const Page& page : m_pages)
        if (page.widget && page.widget == screen)
            return page.name;
    return {};
}

QList<ModalDialog*> RouteStack::openDialogs() const
{
    QList<ModalDialog*> open;
    // Keeps the order of attachment, which is what lets pop() take last() as the topmost dialog.
    for (const QPointer<ModalDialog>& dialog : m_dialogs)
        if (dialog)
            open.append(dialog);
    return open;
}

void RouteStack::addFloatingLayer(QWidget* layer)
{
    layer->setParent(this);
    m_floatingLayers.append(layer);
    restack();
}

void RouteStack::attachDialog(ModalDialog* dialog)
{
    dialog->setParent(this);
    dialog->setGeometry(rect());
    // Appended before restack(), which raises only what is in the lists.
    m_dialogs.append(dialog);
    restack();
    dialog->show();
    emit routesChanged();
}

void RouteStack::detachDialog(ModalDialog* dialog)
{
    // A second call for the same dialog finds nothing and emits no signal.
    if (m_dialogs.removeAll(dialog) == 0)
        return;
    emit routesChanged();
}

void RouteStack::restack()
{
    // Each raise() puts its widget on top of the earlier ones, so the order of the loops is the
    // stacking order: layer L and dialogs D1, D2 end as pages, L, D1, D2.
    for (const QPointer<QWidget>& layer : m_floatingLayers)
        if (layer)
            layer->raise();
    for (const QPointer<ModalDialog>& dialog : m_dialogs)
        if (dialog)
            dialog->raise();
}

void RouteStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Hidden pages are resized as well, ready for a later pop. Floating layers keep their own
    // geometry.
    for (const Page& page : m_pages)
        if (page.widget)
            page.widget->setGeometry(rect());
    for (const QPointer<ModalDialog>& dialog : m_dialogs)
        if (dialog)
            dialog->setGeometry(rect());
}

} // namespace corvane::ui

#include "moc_route_stack.cpp"
