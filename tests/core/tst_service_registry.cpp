#include "core/service_registry.h"
#include "support/test_environment.h"

#include <QtTest>

using corvane::core::ServiceRegistry;

namespace {

QStringList g_events;

struct First {
    First() { g_events << QStringLiteral("build First"); }
    ~First() { g_events << QStringLiteral("destroy First"); }
};
struct Second {
    Second() { g_events << QStringLiteral("build Second"); }
    ~Second() { g_events << QStringLiteral("destroy Second"); }
};
struct Lazy {
    explicit Lazy(First& first)
        : first(first)
    {
        g_events << QStringLiteral("build Lazy");
    }
    ~Lazy() { g_events << QStringLiteral("destroy Lazy"); }
    First& first;
};

} // namespace

class TestServiceRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { g_events.clear(); }

    void lazySingletonIsBuiltOnceAtFirstLookup()
    {
        ServiceRegistry registry;
        int builds = 0;
        registry.registerSingleton(std::make_unique<First>());
        registry.registerLazySingleton<Lazy>([&] {
            ++builds;
            return std::make_unique<Lazy>(registry.get<First>());
        });
        QCOMPARE(builds, 0);
        QVERIFY(registry.isRegistered<Lazy>());
        Lazy& a = registry.get<Lazy>();
        Lazy& b = registry.get<Lazy>();
        QCOMPARE(&a, &b);
        QCOMPARE(builds, 1);
        QCOMPARE(&a.first, &registry.get<First>());
    }

    void secondRegistrationOfATypeIsSkipped()
    {
        ServiceRegistry registry;
        registry.registerSingleton(std::make_unique<First>());
        First* original = &registry.get<First>();
        registry.registerSingleton(std::make_unique<First>());
        QCOMPARE(&registry.get<First>(), original);
        // The skipped instance is destroyed at once, the registered one stays.
        QCOMPARE(g_events, (QStringList{"build First", "build First", "destroy First"}));
    }

    void servicesAreDestroyedInReverseOrderOfExistence()
    {
        {
            ServiceRegistry registry;
            registry.registerSingleton(std::make_unique<First>());
            registry.registerLazySingleton<Lazy>([&] { return std::make_unique<Lazy>(registry.get<First>()); });
            registry.registerSingleton(std::make_unique<Second>());
            registry.get<Lazy>(); // built last, so destroyed first
        }
        QCOMPARE(g_events,
                 (QStringList{"build First", "build Second", "build Lazy", "destroy Lazy", "destroy Second",
                              "destroy First"}));
    }

    void lookupOfAnUnregisteredTypeIsAnError()
    {
        ServiceRegistry registry;
        QVERIFY(!registry.isRegistered<Second>());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.get<Second>());
    }
};

CORVANE_TEST_MAIN(TestServiceRegistry)
#include "tst_service_registry.moc"
