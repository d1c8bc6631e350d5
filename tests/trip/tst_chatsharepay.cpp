/*
 * Drives the trip conversation screen, ChatMainViewController, against a local test service. It
 * checks the screen's own position, sharing, in-chat payment, system-message buttons, acceptance
 * hint, advert bar, widget stacking and taps on the newest row. Fixture supplies a signed-in
 * passenger, a ConversationStage that opens screens over a driver's order, and recording ShareKit,
 * MessengerClient and WalletClient objects installed as the shared instances. RunningApp instead
 * starts the whole AppDelegate, so wallet returns travel the app's own routes. Tests act on the
 * screen or post notifications, wait until the service has no request left, then inspect its
 * received requests, the toasts, the alerts and the screen.
 */
#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/HomeScreen.h"
#include "app/RideServices.h"
#include "app/UrlCallbackRoute.h"
#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/CnToastView.h"
#include "platform/AppSettings.h"
#include "platform/MessengerClient.h"
#include "platform/NotificationCenter.h"
#include "platform/ShareKit.h"
#include "platform/UrlHandOff.h"
#include "platform/WalletClient.h"
#include "platform/map/LocationManager.h"
#include "platform/map/MapSearch.h"
#include "platform/map/MapSettings.h"
#include "platform/views/ActionSheet.h"
#include "platform/views/AlertView.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/View.h"
#include "tests/app/AppStandIns.h"
#include "tests/app/PlainRide.h"
#include "tests/support/EventWait.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/WindowClick.h"
#include "tests/trip/ConversationStage.h"
#include "trip/ChatControlView.h"
#include "trip/ChatListModel.h"
#include "trip/ChatPaymentRules.h"
#include "trip/ChatShareRules.h"
#include "trip/ChatTableHeadView.h"
#include "trip/DialRules.h"
#include "trip/TripSubsystem.h"

#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lantu;

namespace {

QStringList toastTexts()
{
    // Collects the texts of toasts still queued, in queue order. Tests compare these lists whole,
    // so an extra toast fails them.
    QStringList texts;
    for (CnToastView* toast : CnToastView::queuedToasts())
        texts << toast->textLabel()->text();
    return texts;
}

QString sharedToastText()
{
    CnToastView* toast = CnToastView::sharedToast();
    // A toast that exists but is hidden counts as no text.
    return toast && toast->isVisible() ? toast->textLabel()->text() : QString();
}

// A signed-in passenger against the local test service with a driver's order inside its window, the wallet
// paying through the service's gateway and the kits recording what they are asked.
struct Fixture
{
    explicit Fixture(bool hintSeen = true)
        : stage(service.env(), hintSeen)
    {
        service.signIn("u1", "tok", 1);
        // With no location source, and the map search host and port pointed at the local service,
        // lookups stay inside the test.
        AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
        AppSettings::setOverride(MapSettings::kSearchHostKey, QStringLiteral("127.0.0.1"));
        AppSettings::setOverride(MapSettings::kSearchPortKey, QString::number(service.port()));
        // The recording kits become the shared instances the screens use. The destructor resets
        // them to null before these members are destroyed.
        ShareKit::setInstance(&shareKit);
        MessengerClient::setInstance(&messenger);
        WalletClient::setInstance(&wallet);
        // The wallet pays against the service's gateway, and each return URL lands in returned
        // instead of reaching the app.
        wallet.setGateway(QUrl(QStringLiteral("http://127.0.0.1:%1/wallet/pay.do").arg(service.port())));
        wallet.setReturnHandler([this](const QString& url) { returned.append(url); });
    }
    ~Fixture()
    {
        // Any alert still shown is dismissed without animation, so the next test starts with none
        // and its visibleAlerts counts stay exact.
        for (AlertView* alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
        WalletClient::setInstance(nullptr);
        MessengerClient::setInstance(nullptr);
        ShareKit::setInstance(nullptr);
    }

    std::shared_ptr<HistroyList> order(double lat = 39.90, double lng = 116.40)
    {
        auto row = stage.driverOrder();
        // A start time of now puts the order inside the window where the screen locates;
        // ownPosition shifts it to test the edges.
        row->setStime(clock().nowSeconds());
        row->setLat(lat);
        row->setLng(lng);
        // Driver d1 makes this a driver's conversation, and payment confirmations carry it as did.
        row->setDriverid(QStringLiteral("d1"));
        row->setPaytype(1);
        // Saved so that screens opened afterwards read these values.
        stage.store->managedObjectContext()->save();
        return row;
    }
    ManualScheduler& clock() { return service.env().scheduler(); }
    bool settled()
    {
        // Returns true once the service engine has no request in flight, or false after 5 s.
        // Callers wrap it in QVERIFY, so a stuck request fails the test.
        return QTest::qWaitFor([this] { return service.engine().requestArray().isEmpty(); }, 5000);
    }
    QList<ReceivedRequest> received(ServiceCommand cmd) { return service.service().receivedCommand(cmd); }
    ConversationExtrasService& extras() { return service.service().conversationExtras(); }
    // Types the amount and pays; true once the wallet's return came back from the gateway.
    bool pay(ChatMainViewController* screen, const QString& amount)
    {
        screen->infoHeader()->payMoneyField()->setText(amount);
        screen->infoHeader()->payMoneyButtonPressed();
        // The gateway's reply is asynchronous, so this waits up to 5 s for the return handler to
        // fire.
        return QTest::qWaitFor([this] { return !returned.isEmpty(); }, 5000);
    }
    // The wallet's return as the application core posts it.
    void postPayResult(const QString& url)
    {
        // The wallet parses the URL into its result, whose map rides under kPayResultKey.
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kPayResult, nullptr,
            { { AppNotifications::kPayResultKey, wallet.payResultFromUrl(QUrl(url)).toMap() } });
    }

    LocalServiceFixture service;
    ConversationStage stage;
    ShareKit shareKit;
    MessengerClient messenger;
    WalletClient wallet;
    QStringList returned;
};

Button* buttonTitled(QWidget* parent, const QString& title)
{
    // findChildren searches the whole subtree. The first button whose normal-state title matches
    // wins, and nullptr comes back when none does.
    for (Button* button : parent->findChildren<Button*>()) {
        if (button->title(Button::State::Normal) == title)
            return button;
    }
    return nullptr;
}

// The running app, signed in against the local test service, with the trip screens and the wallet stand-in
// as the start-up sets it up (paying through the service's gateway), and later starts' URLs handed over
// through its own socket; a driver's conversation opens over the home screen as the app opens it.
struct RunningApp : AppStandIns
{
    QTemporaryDir runtime;
    WalletClient wallet;
    PlainRide ride;
    TripSubsystem trip;
    std::unique_ptr<AppDelegate> delegate;
    QObject observer;
    int payResults = 0;
    bool started = false;

    RunningApp()
    {
        // The hand-over socket name lives in the temporary runtime folder, so a hand-over reaches
        // only this app.
        AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNoSource);
        AppSettings::setOverride(UrlHandOff::kSocketKey, runtime.filePath(QStringLiteral("instance")));
        WalletClient::setInstance(&wallet);
        // observer counts every kPayResult post, which shows whether a return URL reached the
        // payment path.
        NotificationCenter::defaultCenter()->addObserver(
            &observer, AppNotifications::kPayResult, [this](const Notification&) { ++payResults; });
        CnLoginInfo& account = service.env().loginInfo();
        account.load();
        service.signInAndKeep(QStringLiteral("1001"), QStringLiteral("t-1001"), 3, QStringLiteral("13800138000"));
        // Guides and the conversation's hint are closed beforehand, so no cover lies over the taps
        // that payByHand makes.
        CnHelper::closeGuides();
        CnHelper::closeTuitionForKey(ChatMainViewController::kTuitionKey);
        delegate = std::make_unique<AppDelegate>(&ride);
        delegate->setTripServices(&trip);
        application.handOffToRunningInstance(QString());
        application.launch(delegate.get());
        started = settled();
    }
    ~RunningApp()
    {
        // The delegate goes first, while the wallet is still the shared instance; declared after
        // ride and trip, it would in any case die before them.
        delegate.reset();
        WalletClient::setInstance(nullptr);
    }
    // The observer's callback captures this, so a copy or move would leave it counting into the
    // old object.
    Q_DISABLE_COPY_MOVE(RunningApp)

    bool settled()
    {
        return waitUntil([this] { return service.engine().requestArray().isEmpty(); });
    }
    QList<ReceivedRequest> received(ServiceCommand cmd) { return service.service().receivedCommand(cmd); }

    ChatMainViewController* openConversation()
    {
        LocalStore* context = delegate->storeOperations()->managedObjectContext();
        // The row is written through the delegate's own store so the running app sees it. Like
        // Fixture::order, it has start time now and driver d1.
        auto row = context->insertNewObject<HistroyList>();
        row->setOrderid(QStringLiteral("o1"));
        row->setUserid(QStringLiteral("1001"));
        row->setDriverid(QStringLiteral("d1"));
        row->setDrivername(QStringLiteral("王师傅"));
        row->setTaxino(QStringLiteral("京B·T2817"));
        row->setStime(service.env().scheduler().nowSeconds());
        row->setLat(39.90);
        row->setLng(116.40);
        row->setPaytype(1);
        context->save();
        // trip returns the chat controller, which is cast to reach the conversation's members and
        // pushed without animation onto the root navigation.
        auto* chat = static_cast<ChatMainViewController*>(trip.makeChatMainViewController(row, row->orderid(), false));
        delegate->rootNaviViewController()->pushViewControllerAnimated(chat, false);
        return chat;
    }

    // "付款", the amount typed into its field, then the wallet's button, each where a user would tap.
    void payByHand(ChatMainViewController* chat, const QString& amount)
    {
        ChatTableHeadView* header = chat->infoHeader();
        // Each click goes through clickInWindow, so hit-testing and focus behave as for a user;
        // the typed keys go to the field that the click focused.
        clickInWindow(header->payBtn());
        clickInWindow(header->payMoneyField());
        for (const QChar c : amount)
            QTest::keyClick(header->window()->windowHandle(), c.toLatin1());
        clickInWindow(buttonTitled(header->alipayView(), QStringLiteral("支付宝支付")));
    }
};

} // namespace

// The conversation's own position, sharing, payment, system-message buttons, hint and adverts, on screen
// against the local test service.
class TestChatSharePay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownPosition_data();
    void ownPosition();
    void shareSheet();
    void messengerResult_data();
    void messengerResult();
    void paymentConfirmedOnce();
    void paymentOfAnotherScreen();
    void walletChannel_data();
    void walletChannel();
    void payOrderRefused();
    void paymentInTheRunningApp();
    void walletReturnHandedOverFromOutside();
    void systemActions_data();
    void systemActions();
    void advertBar();
    void advertBarWithoutCity();
    void hintOncePerVersion();
    void layers();
    void newestRowOverTheBar();
};

void TestChatSharePay::ownPosition_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("locating");
    // Locating starts for an order 29 minutes ahead, but not for one 31 minutes ahead or 30
    // minutes past.
    QTest::newRow("29 minutes ahead") << 29.0 * 60 << true;
    QTest::newRow("31 minutes ahead") << 31.0 * 60 << false;
    QTest::newRow("30 minutes past") << -30.0 * 60 << false;
}

void TestChatSharePay::ownPosition()
{
    QFETCH(double, offset);
    QFETCH(bool, locating);
    Fixture f;
    auto row = f.order();
    // The start time is shifted before the screen opens, so the screen sees the shifted time from
    // the start.
    row->setStime(f.clock().nowSeconds() + offset);
    ChatMainViewController* screen = f.stage.open(row, true);
    QCOMPARE(screen->isLocating(), locating);
    // Stopping hands the heartbeat no position.
    screen->stopLocation();
    QVERIFY(!screen->isLocating());
    // locations records what the heartbeat got; its last entry must be the empty position 0, 0.
    QVERIFY(!f.stage.locations->isEmpty());
    QCOMPARE(f.stage.locations->constLast().latitude, 0.0);
    QCOMPARE(f.stage.locations->constLast().longitude, 0.0);
}

void TestChatSharePay::shareSheet()
{
    Fixture f;
    ChatMainViewController* screen = f.stage.open(f.order(), false);
    QVERIFY(f.settled());
    // The share text comes from the service, so it is read only after settling.
    QCOMPARE(screen->shareInfo(), ConversationExtrasService::kShareText);
    // The bar's built-in item opens the sheet and counts nothing.
    QVERIFY(screen->chatAdvView());
    screen->chatAdvView()->shownSet().btnOperate->click();
    ActionSheet* sheet = screen->shareSheet();
    QVERIFY(sheet);
    // The sheet offers four platforms: index 0 goes through ShareKit and index 2 is the
    // messenger's timeline.
    QCOMPARE(sheet->numberOfButtons(), 4);
    QCOMPARE(sheet->buttonTitleAtIndex(2), QStringLiteral("微信朋友圈"));
    QVERIFY(!screen->shareImage().bitmap().isNull());
    // adPages stays empty, because opening the sheet from the built-in item counts no advert
    // click.
    QVERIFY(f.stage.adPages->isEmpty());
    sheet->buttonAtIndex(0)->click();
    // ShareKit must get both the service's text and a picture.
    QCOMPARE(f.shareKit.calls().constLast(), QStringLiteral("showShareActionForPlatform sina"));
    QCOMPARE(f.shareKit.shareContent().text.value_or(QString()), ConversationExtrasService::kShareText);
    QVERIFY(f.shareKit.shareContent().picture.has_value());
    // The timeline gets the picture through the messenger.
    screen->gotoShare();
    screen->shareSheet()->buttonAtIndex(2)->click();
    QVERIFY(f.messenger.calls().constLast().startsWith(QStringLiteral("sendPictureToTimeline")));
}

void TestChatSharePay::messengerResult_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<int>("reports");
    // Code 0 shows the success toast and reports one share event, −2 is silent, and 1 shows the
    // failure toast without a report.
    QTest::newRow("shared") << 0 << QStringList { ChatShareRules::kSharedText } << 1;
    QTest::newRow("cancelled") << -2 << QStringList() << 0;
    QTest::newRow("failed") << 1 << QStringList { ChatShareRules::kFailedText } << 0;
}

void TestChatSharePay::messengerResult()
{
    QFETCH(int, code);
    QFETCH(QStringList, toasts);
    QFETCH(int, reports);
    Fixture f;
    f.stage.open(f.order(), false);
    QVERIFY(f.settled());
    // The result is posted as a notification; the screen needs no share started beforehand for it
    // to count.
    NotificationCenter::defaultCenter()->postNotificationName(
        AppNotifications::kWeixinShare, nullptr, { { AppNotifications::kShareResultKey, code } });
    QVERIFY(f.settled());
    QCOMPARE(toastTexts(), toasts);
    const QList<ReceivedRequest> events = f.received(ServiceCommand::UploadEvent);
    QCOMPARE(events.size(), reports);
    if (reports) {
        QCOMPARE(events.first().params.value("event").toString(), QStringLiteral("share"));
        QCOMPARE(events.first().params.value("log").toString(), QStringLiteral("wechat"));
    }
}

// The order carries the amount that was sent, whatever the field holds by the reply; the service hears the
// wallet's result once.
void TestChatSharePay::paymentConfirmedOnce()
{
    Fixture f;
    ChatMainViewController* screen = f.stage.open(f.order(), false);
    QVERIFY(f.settled());
    screen->infoHeader()->payMoneyField()->setText(QStringLiteral("12.5"));
    screen->infoHeader()->payMoneyButtonPressed();
    // Changing the field right after the press must not change the order, so the request's money
    // stays 12.5.
    screen->infoHeader()->payMoneyField()->setText(QStringLiteral("12\"&x"));
    QVERIFY(QTest::qWaitFor([&f] { return !f.returned.isEmpty(); }, 5000));
    const QList<ReceivedRequest> orders = f.received(ServiceCommand::GetPayOrderInfo);
    QCOMPARE(orders.size(), 1);
    QCOMPARE(orders.first().params.value("money").toString(), QStringLiteral("12.5"));
    // chantype 1 matches the walletChannel row where both wallet versions are installed.
    QCOMPARE(orders.first().params.value("chantype").toInt(), 1);
    // The screen keeps the service's trade number as pending until the result for it arrives.
    QCOMPARE(screen->infoHeader()->pendingTradeNo(), f.extras().lastTradeNo());
    const WalletClient::PayResult paid = f.wallet.payResultFromUrl(QUrl(f.returned.first()));
    QCOMPARE(paid.statusCode, QStringLiteral("9000"));
    QVERIFY(paid.resultString.contains(QStringLiteral("total_fee=\"12.5\"")));
    // The same result is posted twice and must still produce exactly one confirmation request.
    f.postPayResult(f.returned.first());
    f.postPayResult(f.returned.first());
    QVERIFY(f.settled());
    const QList<ReceivedRequest> confirmations = f.received(ServiceCommand::ResponsePayOrderInfo);
    QCOMPARE(confirmations.size(), 1);
    // pres is the wallet's result string followed by the quoted sign type and signature, in that
    // order.
    QCOMPARE(confirmations.first().params.value("pres").toString(),
        paid.resultString + QStringLiteral("&sign_type=\"%1\"&sign=\"%2\"").arg(paid.signType, paid.signString));
    QCOMPARE(confirmations.first().params.value("oid").toString(), QStringLiteral("o1"));
    QCOMPARE(confirmations.first().params.value("did").toString(), QStringLiteral("d1"));
    QCOMPARE(sharedToastText(), QString::fromUtf8(ChatPaymentRules::kPaidText));
}

// A result the screen did not start, or of another trade, is not confirmed; a failure shows the wallet's text.
void TestChatSharePay::paymentOfAnotherScreen()
{
    Fixture f;
    ChatMainViewController* screen = f.stage.open(f.order(), false);
    QVERIFY(f.settled());
    // Status 9000 is the one paymentConfirmedOnce saw; the steps below vary only which result is
    // posted and when.
    f.extras().setGatewayStatus(QStringLiteral("9000"));
    QVERIFY(f.pay(screen, QStringLiteral("3")));
    const QString first = f.returned.takeFirst();
    // With the pending trade cleared, even a result for this trade was not started by this screen.
    screen->infoHeader()->clearPendingTradeNo();
    f.postPayResult(first);
    QVERIFY(f.pay(screen, QStringLiteral("4")));
    // The old URL now belongs to a different trade than the one pending from the payment of 4.
    f.postPayResult(first);
    QVERIFY(f.settled());
    QVERIFY(f.received(ServiceCommand::ResponsePayOrderInfo).isEmpty());
    // The unmatched result leaves the pending trade of 4 in place.
    QVERIFY(!screen->infoHeader()->pendingTradeNo().isEmpty());
    // With status 6001 nothing is confirmed, the wallet's text is shown as a toast, and the typed
    // 5 stays in the field.
    f.extras().setGatewayStatus(QStringLiteral("6001"));
    f.returned.clear();
    QVERIFY(f.pay(screen, QStringLiteral("5")));
    f.postPayResult(f.returned.first());
    QVERIFY(f.settled());
    QVERIFY(f.received(ServiceCommand::ResponsePayOrderInfo).isEmpty());
    QCOMPARE(sharedToastText(), QStringLiteral("用户中途取消"));
    QCOMPARE(screen->infoHeader()->payMoneyField()->text(), QStringLiteral("5"));
}

void TestChatSharePay::walletChannel_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<int>("chantype");
    // The installed setting picks the channel: both versions give chantype 1, the older one alone
    // gives 0, and none asks for no order and shows the install alert.
    QTest::newRow("both") << "both" << 1;
    QTest::newRow("older only") << "older" << 0;
    QTest::newRow("none") << "none" << -1;
}

void TestChatSharePay::walletChannel()
{
    QFETCH(QString, installed);
    QFETCH(int, chantype);
    Fixture f;
    AppSettings::setOverride(WalletClient::kInstalledKey, installed);
    ChatMainViewController* screen = f.stage.open(f.order(), false);
    QVERIFY(f.settled());
    screen->infoHeader()->payMoneyField()->setText(QStringLiteral("12"));
    screen->infoHeader()->payMoneyButtonPressed();
    QVERIFY(f.settled());
    const QList<ReceivedRequest> orders = f.received(ServiceCommand::GetPayOrderInfo);
    if (chantype < 0) {
        QVERIFY(orders.isEmpty());
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView* alert = AlertView::visibleAlerts().first();
        // The tag identifies the wallet-missing alert, and button 1 offers installation.
        QCOMPARE(alert->tag(), ChatTableHeadView::kWalletMissingAlertTag);
        QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("马上安装"));
        return;
    }
    QCOMPARE(orders.size(), 1);
    QCOMPARE(orders.first().params.value("chantype").toInt(), chantype);
    // pchannel is 1 on both channels.
    QCOMPARE(orders.first().params.value("pchannel").toInt(), 1);
    QVERIFY(QTest::qWaitFor([&f] { return !f.returned.isEmpty(); }, 5000));
    // The service's signature holds for the order the wallet got on either channel.
    QCOMPARE(f.wallet.payResultFromUrl(QUrl(f.returned.first())).statusCode, QStringLiteral("9000"));
}

void TestChatSharePay::payOrderRefused()
{
    Fixture f;
    f.extras().setPayOrderRefused(true);
    ChatMainViewController* screen = f.stage.open(f.order(), false);
    QVERIFY(f.settled());
    screen->infoHeader()->payMoneyField()->setText(QStringLiteral("12"));
    screen->infoHeader()->payMoneyButtonPressed();
    QVERIFY(f.settled());
    // A refused order shows the service's text as a toast and leaves no pending trade.
    QVERIFY(toastTexts().contains(ConversationExtrasService::kRefusedText));
    QVERIFY(screen->infoHeader()->pendingTradeNo().isEmpty());
    // Without a gateway the wallet is missing.
    f.extras().setPayOrderRefused(false);
    f.wallet.setGateway(QUrl());
    screen->infoHeader()->payMoneyButtonPressed();
    QVERIFY(f.settled());
    // It is the same alert that walletChannel's none row shows.
    QCOMPARE(AlertView::visibleAlerts().size(), 1);
    QCOMPARE(AlertView::visibleAlerts().first()->tag(), ChatTableHeadView::kWalletMissingAlertTag);
}

// What a passenger does in the app: the wallet stand-in's return reaches the conversation as the payment
// client's own and the payment is confirmed.
void TestChatSharePay::paymentInTheRunningApp()
{
    RunningApp app;
    QVERIFY(app.started);
    ChatMainViewController* chat = app.openConversation();
    QVERIFY(app.settled());
    // The wait is on the confirmation request itself, because the return must pass through the
    // app's routes before the screen asks.
    app.payByHand(chat, QStringLiteral("12.5"));
    QVERIFY(waitUntil([&app] { return !app.received(ServiceCommand::ResponsePayOrderInfo).isEmpty(); }));
    QVERIFY(app.settled());
    const QList<ReceivedRequest> orders = app.received(ServiceCommand::GetPayOrderInfo);
    QCOMPARE(orders.size(), 1);
    QCOMPARE(orders.first().params.value("money").toString(), QStringLiteral("12.5"));
    // Exactly one kPayResult post, so the wallet's return took a single path through the app.
    QCOMPARE(app.payResults, 1);
    const QList<ReceivedRequest> confirmations = app.received(ServiceCommand::ResponsePayOrderInfo);
    QCOMPARE(confirmations.size(), 1);
    QCOMPARE(confirmations.first().params.value("oid").toString(), QStringLiteral("o1"));
    QVERIFY(confirmations.first().params.value("pres").toString().contains(QStringLiteral("total_fee=\"12.5\"")));
    QVERIFY(chat->infoHeader()->pendingTradeNo().isEmpty());
    QCOMPARE(sharedToastText(), QString::fromUtf8(ChatPaymentRules::kPaidText));
    // The paid amount is not left ready for a second payment: the bar is closed and empty, "付款" is back.
    ChatTableHeadView* header = chat->infoHeader();
    QVERIFY(header->alipayView()->isHidden());
    QVERIFY(header->payMoneyField()->text().isEmpty());
    QVERIFY(!header->payBtn()->isHidden());
    QCOMPARE(header->payBtn()->pos(), QPoint(240, 60));
}

// The same return URL from outside the app (a start with it, a later start handing it over) cannot show
// where it comes from: the payment stays unconfirmed until the wallet itself returns it.
void TestChatSharePay::walletReturnHandedOverFromOutside()
{
    RunningApp app;
    QVERIFY(app.started);
    ChatMainViewController* chat = app.openConversation();
    QVERIFY(app.settled());
    QStringList returned;
    // The return handler is replaced so the URL is captured here and not delivered to the app,
    // leaving only the outside routes below to carry it.
    app.wallet.setReturnHandler([&returned](const QString& url) { returned.append(url); });
    app.payByHand(chat, QStringLiteral("8"));
    QVERIFY(waitUntil([&returned] { return !returned.isEmpty(); }));
    const QString url = returned.first();
    QVERIFY(url.startsWith(QStringLiteral("QeltAliPay://")));

    // First the URL is opened as if the app had been started with it.
    app.application.openIncomingUrl(url);
    auto* handOff = app.application.findChild<UrlHandOff*>();
    QVERIFY(handOff && handOff->isListening());
    QSignalSpy handedOver(handOff, &UrlHandOff::received);
    // Then a second UrlHandOff on the same server name hands it over, as a later start would; the
    // wait shows the running app received it.
    QVERIFY(UrlHandOff(handOff->serverName()).handToRunningInstance(url));
    QVERIFY(handedOver.wait(5000));
    QVERIFY(app.settled());
    // Neither outside route posts a pay result or sends a confirmation, and the trade stays
    // pending.
    QCOMPARE(app.payResults, 0);
    QVERIFY(app.received(ServiceCommand::ResponsePayOrderInfo).isEmpty());
    QCOMPARE(chat->infoHeader()->pendingTradeNo(), app.service.service().conversationExtras().lastTradeNo());

    // Opened from the application with the payment app's route, the same URL counts as the
    // wallet's own return and is confirmed once.
    app.application.openUrlFromApplication(url, UrlCallbackRoute::kPaymentApp);
    QVERIFY(app.settled());
    QCOMPARE(app.payResults, 1);
    QCOMPARE(app.received(ServiceCommand::ResponsePayOrderInfo).size(), 1);
}

void TestChatSharePay::systemActions_data()
{
    QTest::addColumn<bool>("assistant");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("noPhone");
    // Keys are compared in the sorted order QVariantMap lists them. An answer from a driver's
    // order adds did and oid to aid and pid.
    QTest::newRow("assistant, answer") << true << 0 << QStringList { "aid", "pid" } << false;
    QTest::newRow("driver, answer") << false << 0 << QStringList { "aid", "did", "oid", "pid" } << false;
    // The call and text actions both end in the no-phone alert and send no request; index 3 is
    // past the three actions and does nothing.
    QTest::newRow("call") << true << 1 << QStringList() << true;
    QTest::newRow("text") << true << 2 << QStringList() << true;
    QTest::newRow("beyond") << true << 3 << QStringList() << false;
}

void TestChatSharePay::systemActions()
{
    QFETCH(bool, assistant);
    QFETCH(int, index);
    QFETCH(QStringList, keys);
    QFETCH(bool, noPhone);
    Fixture f;
    auto row = assistant ? f.stage.assistantRow() : f.order();
    // The first action's type is the string "0" and the others are numbers, so both forms the
    // parser accepts are covered.
    f.stage.add(row, ChatMessage::SideSystem, ChatMessage::TypeSystem,
        QString::fromUtf8(R"({"msg":"解决了吗？","action":[{"type":"0","aid":"solved"},{"type":1,"aid":"4000000000"},)"
                          R"({"type":2,"aid":"10690000"}]})"),
        f.clock().nowSeconds());
    ChatMainViewController* screen = f.stage.open(row, false);
    QVERIFY(f.settled());
    // Cell 0 is the only message, so index picks the action within it.
    screen->actionDidClickedAtCellIndex(0, index);
    QVERIFY(f.settled());
    const QList<ReceivedRequest> answers = f.received(ServiceCommand::DoSystemMsgAction);
    QCOMPARE(answers.size(), keys.isEmpty() ? 0 : 1);
    if (!keys.isEmpty()) {
        QCOMPARE(answers.first().params.keys(), keys);
        QCOMPARE(answers.first().params.value("aid").toString(), QStringLiteral("solved"));
    }
    QCOMPARE(AlertView::visibleAlerts().size(), noPhone ? 1 : 0);
    if (noPhone)
        QCOMPARE(AlertView::visibleAlerts().first()->title(), QString::fromUtf8(DialRules::kNoPhoneText));
}

// The city's adverts follow the built-in item; an advert opens its page and counts its click.
void TestChatSharePay::advertBar()
{
    Fixture f;
    ChatMainViewController* screen = f.stage.open(f.order(), false);
    // The list is complete at three entries, and the first must be the built-in item with advid
    // -1.
    QVERIFY(QTest::qWaitFor([screen] { return screen->marrayAdv().size() == 3; }, 5000));
    const QList<ReceivedRequest> asked = f.received(ServiceCommand::GetAdCatchOrders);
    QCOMPARE(asked.size(), 1);
    QVERIFY(!asked.first().params.value("city").toString().isEmpty());
    QCOMPARE(screen->marrayAdv().first().toMap().value("advid").toInt(), -1);
    QCOMPARE(screen->chatAdvView()->marrayAd().size(), 3);
    // Clicking an advert opens its page, which the stage records in adPages.
    screen->chatAdvClick(screen->marrayAdv().at(1).toMap());
    QCOMPARE(f.stage.adPages->size(), 1);
    QVERIFY(f.stage.adPages->first().contains(QStringLiteral("/taxi/web/ad/301.htm")));
    // A page that is not on the web opens nothing.
    QVariantMap local = screen->marrayAdv().at(2).toMap();
    // A file URL put in place of the advert's page is refused, so adPages keeps its single entry.
    local.insert("advurl", QStringLiteral("file:///etc/passwd"));
    screen->chatAdvClick(local);
    QCOMPARE(f.stage.adPages->size(), 1);
}

void TestChatSharePay::advertBarWithoutCity()
{
    Fixture f;
    // At 10, 10 the local map search finds no city, so no advert request goes out and only the
    // built-in item remains.
    ChatMainViewController* screen = f.stage.open(f.order(10.0, 10.0), false);
    // Waiting until the lookup has nothing pending, and then for settling, ensures no advert
    // request is still to come before the check.
    QVERIFY(QTest::qWaitFor(
        [screen] { return screen->addressSearch() && screen->addressSearch()->pendingCount() == 0; }, 5000));
    QVERIFY(f.settled());
    QVERIFY(f.received(ServiceCommand::GetAdCatchOrders).isEmpty());
    QCOMPARE(screen->marrayAdv().size(), 1);
    // Neither bar nor lookup in the assistant's conversation.
    ChatMainViewController* assistant = f.stage.open(f.stage.assistantRow(), false);
    QVERIFY(!assistant->chatAdvView());
    QVERIFY(!assistant->addressSearch());
}

// The first new-room conversation of a version shows the hint, and the pop-up once it is tapped away; a
// later one shows the pop-up at once; a hand-over without advert text shows none.
void TestChatSharePay::hintOncePerVersion()
{
    // The stage starts with the hint not yet seen.
    Fixture f(false);
    auto row = f.order();
    auto* first = new ChatMainViewController(f.stage.services());
    first->setHistroyListItem(row);
    first->setIsNewRoom(true);
    first->setAdvName(QStringLiteral("岚途"));
    first->setShowTip(QStringLiteral("上车请系好安全带"));
    f.stage.navigation->pushViewControllerAnimated(first, false);
    // The cover is looked up by tag in the whole window, not in the screen.
    QWidget* cover = View::viewWithTag(f.stage.window.get(), ChatMainViewController::kTuitionTag);
    QVERIFY(cover);
    QVERIFY(!first->acceptAdvView());
    first->touchCoverView();
    QVERIFY(first->acceptAdvView());
    // Deleted so that the lookup for the second screen cannot find the first screen's cover.
    delete cover;
    f.stage.navigation->popViewControllerAnimated(false);
    auto* second = new ChatMainViewController(f.stage.services());
    second->setHistroyListItem(row);
    second->setIsNewRoom(true);
    second->setAdvName(QStringLiteral("岚途"));
    f.stage.navigation->pushViewControllerAnimated(second, false);
    QVERIFY(!View::viewWithTag(f.stage.window.get(), ChatMainViewController::kTuitionTag));
    QVERIFY(second->acceptAdvView());
    f.stage.navigation->popViewControllerAnimated(false);
    ChatMainViewController* third = f.stage.open(row, true);
    // stage.open sets no advert text, so no pop-up appears even though the hint has been seen.
    QVERIFY(!third->acceptAdvView());
}

// From the bottom: map, driver card, locate button, advert bar, list, input panel, voice overlay, rating
// drop-down, acceptance pop-up; opening the drop-down or recording leaves them so.
void TestChatSharePay::layers()
{
    Fixture f;
    auto* screen = new ChatMainViewController(f.stage.services());
    screen->setHistroyListItem(f.order());
    screen->setIsNewRoom(true);
    screen->setAdvName(QStringLiteral("岚途"));
    f.stage.navigation->pushViewControllerAnimated(screen, false);
    // The layers are listed bottom to top. Qt stacks sibling widgets in the order of their
    // parent's children list, and raising one moves it to the end.
    const QList<QWidget*> layers { screen->mapView(), screen->infoHeader(), screen->locateButton(),
        screen->chatAdvView(), screen->tableHolder(), screen->chatControlPannel(), screen->speakBgView(),
        screen->comtImgView(), screen->acceptAdvView() };
    const auto stacking = [&] {
        QList<qsizetype> places;
        for (QWidget* layer : layers)
            places.append(layer ? screen->children().indexOf(layer) : -1);
        return places;
    };
    QList<qsizetype> sorted = stacking();
    std::sort(sorted.begin(), sorted.end());
    QVERIFY(!sorted.contains(-1));
    // The stacking is right when the list of indices is already in sorted order.
    QCOMPARE(stacking(), sorted);
    screen->finishOrder();
    screen->voiceRecordingDidStart();
    QCOMPARE(stacking(), sorted);
}

// With the list raised over the advert bar, the newest row belongs to the list: its middle and the place of
// the bar's share button under it reach the list, and a tap there opens no sharing.
void TestChatSharePay::newestRowOverTheBar()
{
    Fixture f;
    auto row = f.order();
    // Twelve driver rows one second apart, and an unread count, make the screen open with the list
    // raised over the bar.
    for (int i = 0; i < 12; ++i)
        f.stage.add(
            row, ChatMessage::SideDriver, ChatMessage::TypeText, QStringLiteral("第%1条").arg(i), row->stime() + i);
    row->setUnread(1);
    f.stage.store->managedObjectContext()->save();
    ChatMainViewController* screen = f.stage.open(row, false);
    QVERIFY(screen->isTableRaised());
    QWidget* top = f.stage.window.get();
    QListView* table = screen->chatTable();
    const QRect newest = table->visualRect(screen->listModel()->index(screen->listModel()->rowCount() - 1));
    const QRect holder(screen->tableHolder()->mapTo(top, QPoint()), screen->tableHolder()->size());
    // Only the part of the newest row that the holder leaves visible counts.
    const QRect newestOnScreen
        = QRect(table->viewport()->mapTo(top, newest.topLeft()), newest.size()).intersected(holder);
    const Button* share = screen->chatAdvView()->shownSet().btnOperate;
    const QPoint shareCentre = share->mapTo(top, share->rect().center());
    // Both the row's middle and the share button's centre must fall in that part and hit the
    // list's viewport.
    for (const QPoint& point : { newestOnScreen.center(), shareCentre }) {
        QVERIFY(newestOnScreen.contains(point));
        QWidget* hit = top->childAt(point);
        QVERIFY(hit == table->viewport() || table->viewport()->isAncestorOf(hit));
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, point);
        // advance(0) lets the manual scheduler run whatever the tap queued before the check for a
        // sheet.
        f.clock().advance(0);
        QVERIFY(!screen->shareSheet());
    }
}

// QTEST_MAIN, unlike the GUI-less main of the other two test files, creates the application object
// the widgets need.
QTEST_MAIN(TestChatSharePay)
#include "tst_chatsharepay.moc"
