// Feeds arbitrary bytes, as what the push channel delivers, cut into messages by the push framer, to the
// push session, which answers authentication and interval messages itself and hands every event to the
// pushed events: acceptances, driver and system messages, closed orders, a driver nearby, the account's
// status. Behind them is a real store in a temporary folder holding, before every input, the same three
// orders of the signed-in passenger: one waiting for a driver, one with its driver, one booked. The screens
// on top are a choice of the input. Checks that no pushed message adds an order, changes the driver
// of an order that has one, or leaves the store unusable.
#include "app/AppLifecycle.h"
#include "app/MediaFetcher.h"
#include "app/MessageRinger.h"
#include "app/PushSession.h"
#include "app/PushedEvents.h"
#include "app/PushedEventsDelegate.h"
#include "app/StoreOperations.h"
#include "app/store/FetchRequest.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/AdvManager.h"
#include "foundation/net/PushFramer.h"
#include "platform/BackgroundTasks.h"
#include "platform/LocalNotifications.h"
#include "platform/ShareKit.h"
#include "platform/SystemSound.h"
#include "platform/Vibration.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

using namespace lantu;

namespace {

const QString kUid = QStringLiteral("1001");
const QString kWaiting = QStringLiteral("20261213000001");
const QString kWithDriver = QStringLiteral("20261213000002");
const QString kBooked = QStringLiteral("20261213000003");
const QString kDriver = QStringLiteral("7001");

class Screens final : public PushedEventsDelegate
{
public:
    ScreensOnTop screens;
    ScreensOnTop screensOnTop() const override { return screens; }
    void showAlert(const AppAlert&) override { }
    void showStatusBarNoticeCount(const QString&, quint32) override { }
};

class Fetcher final : public MediaFetcher
{
public:
    void downloadMedia(const QVariantMap&, const std::shared_ptr<HistroyList>&) override { }
    void forgetPassenger() override { }
};

struct World
{
    TestEnvironment env;
    StoreOperations store { env.root() + QStringLiteral("/data.sqlite") };
    BackgroundTasks tasks;
    PushSession push { {} };
    AppLifecycle lifecycle { tasks, push, store };
    MessageRinger ringer { lifecycle };
    SystemSound sound;
    Vibration vibration;
    LocalNotifications notifications;
    AdvManager adverts;
    ShareKit share;
    Screens screens;
    Fetcher fetcher;
    PushedEvents events { store, lifecycle, ringer };

    World()
    {
        SystemSound::setInstance(&sound);
        Vibration::setInstance(&vibration);
        LocalNotifications::setInstance(&notifications);
        AdvManager::setSharedInstance(&adverts);
        ShareKit::setInstance(&share);
        env.loginInfo().setUid(kUid);
        env.loginInfo().setToken(QStringLiteral("token-1001"));
        env.loginInfo().setIdx(3);
        events.setDelegate(&screens);
        events.setMediaFetcher(&fetcher);
        push.setDelegate(&events);
    }

    LocalStore& db() { return *store.managedObjectContext(); }

    QList<std::shared_ptr<HistroyList>> orders()
    {
        return db().fetch<HistroyList>(FetchRequest(HistroyList::entityDescription()));
    }

    void addOrder(const QString& orderId, const QString& driverId, bool booked)
    {
        auto row = db().insertNewObject<HistroyList>();
        row->setOrderid(orderId);
        row->setUserid(kUid);
        row->setDriverid(driverId);
        row->setIsdated(booked);
        const double now = env.scheduler().nowSeconds();
        row->setLastmodifydate(now);
        row->setStime(now + 600);
    }

    // The same start for every input: a fresh connection, no parked acceptance, the three orders.
    void reset()
    {
        push.stopTcpSocket();
        push.setCheckUnDealledOrder(true);
        push.setCustomBeatInterval(PushSession::kLaunchBeatIntervalSeconds);
        events.forgetPassenger();
        store.setWaitingForPresent(false);
        store.setCurrentActiveOrderId(QString());
        for (const auto& row : orders())
            db().deleteObject(row);
        addOrder(kWaiting, QString(), false);
        addOrder(kWithDriver, kDriver, false);
        addOrder(kBooked, QString(), true);
        check(db().save().isNull());
    }
};

World* world = nullptr;

ScreensOnTop screensFrom(FuzzedDataProvider& input)
{
    ScreensOnTop screens;
    screens.presentsModally = input.ConsumeBool();
    screens.presentedIsNavigation = input.ConsumeBool();
    screens.kind = static_cast<ScreensOnTop::Kind>(input.ConsumeIntegralInRange(0, 3));
    const QString shown[] = { kWaiting, kWithDriver, kBooked, QString() };
    screens.orderId = screens.showsAnOrder() ? shown[input.ConsumeIntegralInRange(0, 3)] : QString();
    return screens;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false\n*.warning=false"));
    world = new World;
    // The world lives as long as the process; its temporary app folder goes at the fuzzer's exit. (Ending the
    // world itself at exit would close its store after the SQL module has ended.)
    std::atexit([] { QDir(world->env.root()).removeRecursively(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    world->reset();
    FuzzedDataProvider input(data, size);
    world->screens.screens = screensFrom(input);
    world->store.setCurrentActiveOrderId(input.ConsumeBool() ? kWithDriver : QString());
    const std::string rest = input.ConsumeRemainingBytesAsString();

    PushFramer framer;
    framer.feed(QByteArray(rest.data(), qsizetype(rest.size())), [](const QByteArray& message) {
        world->push.sockCenterDidReceiveDataData(nullptr, message);
        return true;
    });
    // A closed order goes a moment after its message.
    world->env.scheduler().advance(PushedEvents::kOrderClosedDelayMs + 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    check(world->store.managedObjectContext()->isAvailable());
    const QList<std::shared_ptr<HistroyList>> orders = world->orders();
    check(orders.size() <= 3);
    for (const auto& row : orders) {
        if (row->orderid() == kWithDriver)
            check(row->driverid() == kDriver);
    }
    return 0;
}
