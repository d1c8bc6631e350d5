#include "platform/InstanceSlot.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedServices.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <optional>

using namespace lantu;

namespace {

// A service that stops observing the app-wide notifications as it ends, as the app's services do; it tells whether
// the center it observed was still there then.
class Observing final : public QObject
{
public:
    static inline bool s_centerWasThere = false;

    Observing()
        : m_center(NotificationCenter::defaultCenter())
    {
        m_center->addObserver(this, QStringLiteral("Seen"), [](const Notification&) {});
    }

    ~Observing() override
    {
        s_centerWasThere = !m_center.isNull();
        NotificationCenter::defaultCenter()->removeObserver(this);
    }

    Q_DISABLE_COPY_MOVE(Observing)

private:
    QPointer<NotificationCenter> m_center;
};

int g_argc = 1;
char g_name[] = "tst_sharedservices";
char* g_argv[] = { g_name, nullptr };

} // namespace

Q_DECLARE_METATYPE(lantu::SharedServices::Tier)

// The defaults of the shared services end inside the run: each before those it uses, and one made once they ended, or
// never ended by the program, as the application object goes.
class TestSharedServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The app-wide notifications end after every service that may still stop observing them as it ends.
    void aServiceStopsObservingAsItEnds_data()
    {
        QTest::addColumn<SharedServices::Tier>("tier");
        QTest::newRow("a feature") << SharedServices::Tier::Feature;
        QTest::newRow("the account") << SharedServices::Tier::Account;
        QTest::newRow("the preferences") << SharedServices::Tier::Preferences;
    }

    void aServiceStopsObservingAsItEnds()
    {
        QFETCH(SharedServices::Tier, tier);
        QCoreApplication application(g_argc, g_argv);
        InstanceSlot<Observing> service(tier);
        service.get();
        Observing::s_centerWasThere = false;
        SharedServices::endAll();
        QVERIFY2(Observing::s_centerWasThere, "the notifications ended before a service that observes them");
        QCOMPARE(SharedServices::pending(), 0);
    }

    // A default that the program's end did not take (asked for once the services ended, by an object that goes after
    // the program; or a program that never ended them) still ends while the application object exists.
    void aDefaultLeftEndsWithTheApplicationObject_data()
    {
        QTest::addColumn<bool>("endedBefore");
        QTest::newRow("made once the services ended") << true;
        QTest::newRow("never ended") << false;
    }

    void aDefaultLeftEndsWithTheApplicationObject()
    {
        QFETCH(bool, endedBefore);
        bool endedWithTheApplication = false;
        std::optional<QCoreApplication> application;
        application.emplace(g_argc, g_argv);
        InstanceSlot<QObject> service(SharedServices::Tier::Device);
        if (endedBefore)
            SharedServices::endAll();
        connect(service.get(), &QObject::destroyed,
            [&endedWithTheApplication] { endedWithTheApplication = QCoreApplication::instance() != nullptr; });
        application.reset();
        QVERIFY2(endedWithTheApplication, "the default did not end while the application object existed");
        QCOMPARE(SharedServices::pending(), 0);
    }
};

QTEST_APPLESS_MAIN(TestSharedServices)
#include "tst_sharedservices.moc"
