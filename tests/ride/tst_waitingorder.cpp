/*
 * Tests WaitingOrder's rules for an order waiting for a driver, and WaitTicker's waiting-screen
 * lines, on a real store and a manual scheduler. Fixture stores one history row for kOrder, and
 * make() builds a WaitingOrder whose hooks only record: parked acceptances come from a field,
 * driver-coming results and status asks are counted, and sent commands are listed, with a fixed
 * tag address returned as the request handle. Tests drive start(), raiseTip(), askCancel(),
 * failed() and the acceptance and expiry checks, advance the scheduler, then compare the recorded
 * calls and stored tips. main() runs both test classes and merges their results.
 */
#include "app/AppNotifications.h"
#include "app/StoreOperations.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/net/ServiceCommand.h"
#include "ride/WaitTicker.h"
#include "ride/WaitingOrder.h"
#include "tests/support/TestEnvironment.h"

#include <QtTest>

using namespace lantu;

namespace {

// Order id shared by the fixture's row and by every acceptance or expiry notice meant to be ours.
const QString kOrder = QStringLiteral("9001");

// The order's rules over a real store, with the application object and the service recorded.
struct Fixture
{
    // Provides the login info and the scheduler that the tests advance.
    TestEnvironment env;
    StoreOperations store;
    QObject application;
    // The stored row for kOrder, passed to each WaitingOrder that make() builds.
    std::shared_ptr<HistroyList> row;
    // What hasUnHandledAcceptOrder answers; nullopt means no acceptance is parked.
    std::optional<QVariantMap> parked;
    // Each result passed to onDriverComing, in call order.
    QList<QVariantMap> driverComing;
    // The application object that announces an acceptance to this order's screen at once.
    WaitingOrder* announcesTo = nullptr;
    int statusAsked = 0;
    // Every command and its parameters handed to send.
    QList<QPair<ServiceCommand, QVariantMap>> sent;
    // Only its address matters: send returns it as the request handle, and tests pass &tag to
    // failed() to mark the tip request's failure.
    int tag = 0;

    explicit Fixture(qint64 tips = 0)
    {
        // The uid matches the passenger id given to the row.
        env.loginInfo().setUid(QStringLiteral("1001"));
        row = store.addNewHistroyItemPassengerId(kOrder, QStringLiteral("1001"));
        row->setTips(tips);
        // Saved so later lookups through the store see the row and its tips.
        store.managedObjectContext()->save();
    }

    std::unique_ptr<WaitingOrder> make()
    {
        WaitingOrder::Hooks hooks;
        hooks.application = &application;
        hooks.hasUnHandledAcceptOrder = [this](const QString&) { return parked; };
        hooks.onDriverComing = [this](const QVariantMap& result) {
            driverComing.append(result);
            // Calling back into the order from inside the hook models an application that
            // announces the acceptance to the screen at once.
            if (announcesTo)
                announcesTo->acceptanceIsOurs(result);
        };
        hooks.getOrderStatusByHttp = [this](const QString&) { ++statusAsked; };
        hooks.send = [this](ServiceCommand command, const QVariantMap& params) -> const void* {
            sent.append({ command, params });
            return &tag;
        };
        return std::make_unique<WaitingOrder>(kOrder, row, store.managedObjectContext(), std::move(hooks));
    }

    // Looks the row up again through the store rather than reading the shared row object.
    qint64 storedTips() { return store.histroyItemForOrderId(kOrder)->tips(); }
};

// Builds a service refusal: the code and the command's number go into details, and "result" only
// when it is non-empty, so refusal(c, 3003) carries no acceptance.
Error refusal(ServiceCommand command, qint64 code, const QVariantMap& result = {})
{
    QVariantMap details { { "cmd", commandNumber(command) }, { "code", code } };
    if (!result.isEmpty())
        details.insert("result", result);
    return { QStringLiteral("service"), code, details };
}

QVariantMap acceptance(const QString& orderId)
{
    // Only "oid" decides whose order an acceptance is in these tests.
    return { { "oid", orderId }, { "advname", "ad" }, { "showtip", "tip" } };
}

} // namespace

class TestWaitingOrder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pollingPeriod_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("asked"); // within 25 seconds
        // A period of 0 turns polling off.
        QTest::newRow("no period") << 0 << 0;
        // The first ask happens on start, then one every period: 0, 10 and 20 s fall within 25 s.
        QTest::newRow("10 s: at 0, 10 and 20 s") << 10 << 3;
    }
    void pollingPeriod()
    {
        QFETCH(int, period);
        QFETCH(int, asked);
        Fixture f;
        auto order = f.make();
        order->start(period);
        f.env.scheduler().advance(25000);
        QCOMPARE(f.statusAsked, asked);
    }

    void parkedAcceptanceComesBackAfterASecondEvenWhenTheScreenCloses()
    {
        // Each case uses a fresh Fixture; one of them closes the screen halfway through the
        // one-second wait.
        for (const bool closeEarly : { false, true }) {
            Fixture f;
            f.parked = acceptance(kOrder);
            auto order = f.make();
            order->start(10);
            // A parked acceptance replaces polling.
            QVERIFY(!order->polling());
            f.env.scheduler().advance(500);
            if (closeEarly)
                order.reset();
            // At 999 ms nothing has arrived; at 1000 ms the parked acceptance reaches
            // onDriverComing exactly once, even if the order object is gone.
            f.env.scheduler().advance(499);
            QVERIFY(f.driverComing.isEmpty());
            f.env.scheduler().advance(1);
            QCOMPARE(f.driverComing.size(), 1);
            QCOMPARE(f.statusAsked, 0);
        }
    }

    void onlyTheFirstAcceptanceOfThisOrderHandsOver()
    {
        Fixture f;
        auto order = f.make();
        order->start(10);
        // Another order's acceptance is refused and polling goes on.
        QVERIFY(!order->acceptanceIsOurs(acceptance(QStringLiteral("9002"))));
        QVERIFY(order->polling());
        QVERIFY(order->acceptanceIsOurs(acceptance(kOrder)));
        QVERIFY(!order->polling());
        // A repeated acceptance of the same order is refused.
        QVERIFY(!order->acceptanceIsOurs(acceptance(kOrder)));
        // An expiry notice of the accepted order must not close the conversation.
        QVERIFY(!order->expiryIsOurs({ { "oid", kOrder } }));
        f.env.scheduler().advance(60000);
        // Only the ask made on start; the accepted order stopped polling.
        QCOMPARE(f.statusAsked, 1);
    }

    void expiryOfThisOrderOnly()
    {
        Fixture f;
        auto order = f.make();
        QVERIFY(!order->expiryIsOurs({ { "oid", "9002" } }));
        // An empty notice has no oid, so it is not ours.
        QVERIFY(!order->expiryIsOurs({}));
        QVERIFY(!order->terminated());
        QVERIFY(order->expiryIsOurs({ { "oid", kOrder } }));
        QVERIFY(order->terminated());
    }

    void tipStep_data()
    {
        QTest::addColumn<QVariant>("config");
        QTest::addColumn<int>("step");
        auto config = [](const QVariant& penb, const QVariant& money) {
            QVariantMap map { { "penb", penb } };
            if (money.isValid())
                map.insert("money", money);
            return QVariant(map);
        };
        // Without configuration the step is 5.
        QTest::newRow("no configuration") << QVariant() << 5;
        // money counts only when penb is "1"; "0" falls back to 5 even with money 20.
        QTest::newRow("penb 0") << config("0", "20") << 5;
        QTest::newRow("money missing") << config("1", QVariant()) << 5;
        // A money of 0 also falls back to 5.
        QTest::newRow("money 0") << config("1", "0") << 5;
        QTest::newRow("money 20") << config("1", "20") << 20;
    }
    void tipStep()
    {
        QFETCH(QVariant, config);
        QFETCH(int, step);
        const std::optional<QVariantMap> configuration
            = config.isValid() ? std::optional<QVariantMap>(config.toMap()) : std::nullopt;
        QCOMPARE(WaitingOrder::addStep(configuration), step);
    }

    void tipAtTheTopSendsNothing()
    {
        // At 50 tips no raise is sent and the stored tips stay as they are.
        Fixture f(50);
        auto order = f.make();
        QVERIFY(!order->raiseTip());
        QVERIFY(f.sent.isEmpty());
        QCOMPARE(f.storedTips(), 50);
    }

    void tipRaise_data()
    {
        QTest::addColumn<QVariant>("failure"); // an Error's code and whether it carries the command
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("action");
        using A = WaitingOrder::FailureAction;
        // Action -1 is never compared; this row goes through tipConfirmed instead of failed().
        QTest::newRow("confirmed") << QVariant() << 50 << 53 << -1;
        // 3050 names a price: 50 is shown while the 53 stored at raise time stays.
        QTest::newRow("3050 names a price") << QVariant(3050) << 50 << 53 << int(A::TipShown);
        // Any other refusal rolls both the shown and the stored tips back to 48.
        QTest::newRow("another code") << QVariant(3051) << 48 << 48 << int(A::TipFailed);
        // -1 and -3 only mark rows: they select the network error and the rejected-session error
        // built below.
        QTest::newRow("network failure") << QVariant(-1) << 48 << 48 << int(A::NetworkToast);
        QTest::newRow("rejected session") << QVariant(-3) << 48 << 48 << int(A::InvalidToken);
    }
    void tipRaise()
    {
        QFETCH(QVariant, failure);
        QFETCH(int, shown);
        QFETCH(int, stored);
        QFETCH(int, action);
        Fixture f(48);
        auto order = f.make();
        // From 48 with no configuration the step is 5: a price of 5 is sent and 53 is stored
        // before any reply.
        QVERIFY(order->raiseTip());
        QCOMPARE(f.sent.size(), 1);
        QCOMPARE(f.sent.first().first, ServiceCommand::SetPrice);
        QCOMPARE(f.sent.first().second.value("price").toInt(), 5);
        QCOMPARE(f.storedTips(), 53);
        if (!failure.isValid()) {
            // Confirmation with a price of 50 shows 50 while the store keeps 53.
            order->tipConfirmed({ { "price", 50 } });
        } else if (failure.toInt() == -1) {
            // A network error with code 5; &f.tag ties it to the tip request.
            QCOMPARE(int(order->failed({ QStringLiteral("network"), 5, {} }, &f.tag)), action);
        } else if (failure.toInt() == -3) {
            QCOMPARE(int(order->failed({ QStringLiteral("service"), -3, {} }, &f.tag)), action);
        } else {
            const Error error = refusal(ServiceCommand::SetPrice, failure.toInt(), { { "price", 50 } });
            QCOMPARE(int(order->failed(error, &f.tag)), action);
        }
        QCOMPARE(order->tips(), shown);
        QCOMPARE(f.storedTips(), stored);
    }

    void cancelAfterTenMinutesCountsAsExpired_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<QString>("posted");
        // An order 599 s old posts a plain cancel notice; at 600 s it posts the expiry notice.
        QTest::newRow("599 s") << 599.0 << AppNotifications::kOrderCanceled;
        QTest::newRow("600 s") << 600.0 << AppNotifications::kOrderExpired;
    }
    void cancelAfterTenMinutesCountsAsExpired()
    {
        QFETCH(double, age);
        QFETCH(QString, posted);
        Fixture f;
        // The order date is set age seconds before the scheduler's now.
        f.row->setOrderdate(f.env.scheduler().nowSeconds() - age);
        auto order = f.make();
        order->start(10);
        order->askCancel();
        QCOMPARE(f.sent.last().first, ServiceCommand::CancelOrder);
        QCOMPARE(order->cancelled(), posted);
        // Cancelling removes the row from the store.
        QVERIFY(!f.store.histroyItemForOrderId(kOrder));
        QVERIFY(!order->polling());
    }

    // Unless the acceptance the refusal carries reaches the screen on the spot, the screen says a driver has
    // the order; without one, the order's state is asked for.
    void cancelRefusedBecauseADriverAccepted_data()
    {
        QTest::addColumn<bool>("withResult");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<int>("action");
        using A = WaitingOrder::FailureAction;
        // onDriverComing reaches acceptanceIsOurs through announcesTo, so the order is terminated
        // and no action is left.
        QTest::newRow("with the acceptance, handed over") << true << true << int(A::Nothing);
        // The acceptance goes to onDriverComing, but no screen claims it, so the cancel-too-late
        // action is due.
        QTest::newRow("with the acceptance, not announced") << true << false << int(A::CancelTooLate);
        // With no acceptance the action is the same, plus one more status ask.
        QTest::newRow("without it: the state is asked") << false << false << int(A::CancelTooLate);
    }
    void cancelRefusedBecauseADriverAccepted()
    {
        QFETCH(bool, withResult);
        QFETCH(bool, announced);
        QFETCH(int, action);
        Fixture f;
        auto order = f.make();
        if (announced)
            f.announcesTo = order.get();
        order->start(10);
        // start() has already asked once.
        const int askedBefore = f.statusAsked;
        order->askCancel();
        const QVariantMap result = withResult ? acceptance(kOrder) : QVariantMap();
        // 3003 is the code for a cancel that a driver's acceptance beat.
        QCOMPARE(int(order->failed(refusal(ServiceCommand::CancelOrder, 3003, result))), action);
        QVERIFY(!order->polling());
        QCOMPARE(order->terminated(), announced);
        QCOMPARE(f.driverComing.size(), withResult ? 1 : 0);
        QCOMPARE(f.statusAsked, askedBefore + (withResult ? 0 : 1));
        // "完成" closes but keeps the row for the acceptance on its way.
        order->finish();
        QVERIFY(f.store.histroyItemForOrderId(kOrder));
    }

    void otherFailures_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("withCommand");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("action");
        using A = WaitingOrder::FailureAction;
        const int cancel = int(ServiceCommand::CancelOrder);
        const int nearby = int(ServiceCommand::GetNearbyDrivers);
        // Transport errors with code 8 or 500 are treated as network trouble.
        QTest::newRow("network code 8") << 8 << false << cancel << int(A::NetworkToast);
        QTest::newRow("HTTP 500") << 500 << false << cancel << int(A::NetworkToast);
        // 2001 from the service means the session token is invalid.
        QTest::newRow("token 2001") << 2001 << true << cancel << int(A::InvalidToken);
        // A code whose details carry no command needs no action.
        QTest::newRow("no command") << 1000 << false << cancel << int(A::Nothing);
        // 3001 on a cancel closes the screen; the same code on a nearby-drivers request gives
        // NearbyFailed.
        QTest::newRow("cancel refused") << 3001 << true << cancel << int(A::Close);
        QTest::newRow("nearby drivers") << 3001 << true << nearby << int(A::NearbyFailed);
    }
    void otherFailures()
    {
        QFETCH(int, code);
        QFETCH(bool, withCommand);
        QFETCH(int, command);
        QFETCH(int, action);
        Fixture f;
        auto order = f.make();
        const Error error
            = withCommand ? refusal(ServiceCommand(command), code) : Error { QStringLiteral("transport"), code, {} };
        QCOMPARE(int(order->failed(error)), action);
        // None of these failures deletes the row.
        QVERIFY(f.store.histroyItemForOrderId(kOrder));
    }
};

class TestWaitTicker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void countLine_data()
    {
        QTest::addColumn<QVariant>("dripn");
        QTest::addColumn<int>("random");
        QTest::addColumn<QString>("line");
        // The count is dripn plus random % 20: 81 + 19 = 100 is still shown as a number, while 82
        // + 19 = 101 switches to the wording for more than a hundred.
        QTest::newRow("81 + 19") << QVariant(81) << 19 << "您的用车信息已经发送给100位司机";
        QTest::newRow("82 + 19") << QVariant(82) << 19 << "您的用车信息已经发送给上百位司机";
        // 45 % 20 = 5, so 10 + 5 = 15.
        QTest::newRow("random past 20") << QVariant(10) << 45 << "您的用车信息已经发送给15位司机";
        // A missing dripn counts as 0.
        QTest::newRow("missing") << QVariant() << 7 << "您的用车信息已经发送给7位司机";
        // -30 + 0 is shown as 0, never as a negative count.
        QTest::newRow("negative") << QVariant(-30) << 0 << "您的用车信息已经发送给0位司机";
        // Text that is not a number counts as 0.
        QTest::newRow("text") << QVariant("many") << 3 << "您的用车信息已经发送给3位司机";
    }
    void countLine()
    {
        QFETCH(QVariant, dripn);
        QFETCH(int, random);
        QFETCH(QString, line);
        // The first argument is the start time in seconds; the second supplies the random part.
        WaitTicker ticker(0, [random] { return random; });
        QVariantMap result;
        if (dripn.isValid())
            result.insert("dripn", dripn);
        ticker.driversAnswered(result);
        // The count line comes first, then kHint.
        QCOMPARE(ticker.lines(), QStringList({ line, WaitTicker::kHint }));
        // A second reply replaces the line.
        ticker.driversAnswered(QVariantMap { { "dripn", 3 } });
        QCOMPARE(ticker.lines().size(), 2);
        // The same rule applies to the replacement: 3 + random % 20.
        QCOMPARE(ticker.lines().first(), QString("您的用车信息已经发送给%1位司机").arg(3 + random % 20));
    }

    void driverPositions()
    {
        WaitTicker ticker(0, [] { return 0; });
        // A dripos that is not a list yields no positions.
        QVERIFY(ticker.driversAnswered(QVariantMap { { "dripos", "none" } }).isEmpty());
        const QVariantList positions { QVariantMap { { "lat", 39.9 }, { "lng", 116.4 } },
            QVariantMap { { "lat", "x" }, { "lng", 116.4 } }, QVariantMap { { "lng", 116.4 } }, 5 };
        QCOMPARE(ticker.driversAnswered(QVariantMap { { "dripos", positions } }).size(), 1);
    }

    void firstStepShowsTheWaitedTimeThenTheLines()
    {
        // Started at 1000 s, so step times are measured from there.
        WaitTicker ticker(1000, [] { return 0; });
        QCOMPARE(ticker.step(1000, std::nullopt).text, QString("您已等待 00:00"));
        QCOMPARE(ticker.step(1005, std::nullopt).text, WaitTicker::kHint);
        // 65.9 s waited shows as 01:05; the fraction is dropped.
        QCOMPARE(ticker.step(1065.9, std::nullopt).text, QString("您已等待 01:05"));
    }

    void panel_data()
    {
        QTest::addColumn<double>("secs");
        QTest::addColumn<QVariant>("config");
        QTest::addColumn<bool>("raise");
        const QVariant on = QVariantMap { { "penb", "1" } };
        // With penb "1" the raise panel shows after 10 s and before 60 s: 11 and 59 yes, 10 and 60
        // no.
        QTest::newRow("10 s") << 10.0 << on << false;
        QTest::newRow("11 s") << 11.0 << on << true;
        QTest::newRow("59 s") << 59.0 << on << true;
        QTest::newRow("60 s") << 60.0 << on << false;
        // penb "0" keeps the panel hidden, while no configuration lets it show.
        QTest::newRow("penb 0") << 30.0 << QVariant(QVariantMap { { "penb", "0" } }) << false;
        QTest::newRow("no configuration") << 30.0 << QVariant() << true;
    }
    void panel()
    {
        QFETCH(double, secs);
        QFETCH(QVariant, config);
        QFETCH(bool, raise);
        WaitTicker ticker(0, [] { return 0; });
        const auto configuration = config.isValid() ? std::optional<QVariantMap>(config.toMap()) : std::nullopt;
        QCOMPARE(ticker.step(secs, configuration).raisePanel, raise);
    }

    void driversAskedInTheFirstSecondsOfEachQuarterMinute()
    {
        // The first six seconds of each 15 s, 0 to 5, ask for drivers: 65 is 5 past 60 and asks,
        // 74 is 14 past 60 and does not.
        const QList<QPair<int, bool>> cases { { 0, true }, { 5, true }, { 6, false }, { 14, false }, { 15, true },
            { 20, true }, { 21, false }, { 65, true }, { 74, false } };
        for (const auto& [secs, asks] : cases) {
            // A fresh ticker per case, so earlier steps cannot affect the answer.
            WaitTicker ticker(0, [] { return 0; });
            // The seconds value is printed when a case fails.
            QVERIFY2(ticker.step(secs, std::nullopt).askDrivers == asks, qPrintable(QString::number(secs)));
        }
    }
};

int main(int argc, char* argv[])
{
    // One application object serves both test runs.
    QCoreApplication app(argc, argv);
    TestWaitingOrder order;
    TestWaitTicker ticker;
    // Bitwise OR keeps the exit code non-zero if either run had failures.
    return QTest::qExec(&order, argc, argv) | QTest::qExec(&ticker, argc, argv);
}

#include "tst_waitingorder.moc"
