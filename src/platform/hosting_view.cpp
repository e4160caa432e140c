#include "hosting_view.h"

#include <QLibrary>
#include <QStackedLayout>
#include <QTimer>

namespace corvane::platform {

HostingView::HostingView(QWidget* parent)
    : QWidget(parent)
    , m_registry(this)
    , m_layout(new QStackedLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

HostingView::~HostingView()
{
    // The root widget's code lives in the library: destroy it while the
    // library is still loaded. The library itself stays mapped until exit.
    delete m_root;
    // Then the app's services, which use the plugin halves; the halves (our
    // children) go after this destructor.
    if (const std::function<void()> teardown = std::exchange(m_teardown, {}))
        teardown();
}

bool HostingView::loadApp(const QString& libraryPath)
{
    m_library = new QLibrary(libraryPath, this);
    if (!m_library->load()) {
        m_loadError = m_library->errorString();
        return false;
    }
    const auto entry = reinterpret_cast<AppEntryPoint>(m_library->resolve(kAppEntryPointName));
    if (!entry) {
        m_loadError = m_library->errorString();
        return false;
    }
    QTimer::singleShot(0, this, [this, entry] { entry(this); });
    return true;
}

void HostingView::setRootWidget(QWidget* root)
{
    if (m_root == root)
        return;
    if (m_root) {
        m_layout->removeWidget(m_root);
        m_root->deleteLater();
    }
    m_root = root;
    if (root) {
        m_layout->addWidget(root);
        m_layout->setCurrentWidget(root);
    }
}

} // namespace corvane::platform

#include "moc_hosting_view.cpp"
