/*
 * Drives the destination screen against a local test service and checks what it shows and sends.
 * Each test builds a Stage, which installs the application, analytics and address-name instances
 * as process-wide defaults, signs a passenger in and pushes the screen over a plain root screen.
 * The test then calls the screen's actions and moves a manual clock on. Results are read from the
 * widgets the screen builds, the requests the service recorded, toasts, alerts, the HUD and the
 * shared order record in CnLoginInfo. Stage must be built before open(), and its destructor drops
 * the window before it uninstalls the instances it installed.
 */
#include "app/AppNotifications.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Analytics.h"
#include "platform/AppSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/map/MapSettings.h"
#include "platform/views/AlertView.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/NavigationController.h"
#include "platform/views/PickerView.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"
#include "ride/DestinationMemory.h"
#include "ride/DestinationViewController.h"
#include "ride/MagicFromAddr.h"
#include "ride/PinHelper.h"
#include "ride/WaitViewController.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/WindowClick.h"

#include <QFocusEvent>
#include <QTemporaryFile>
#include <QTest>
#include <QTimeZone>

using namespace lantu;

namespace {

// The address text of the history's placeholder row. The publishing test checks that no entry with
// this address is left in the uploaded from-array or in the shared history.
const QString kPlaceholder = QStringLiteral("您还没有最近使用过的起始地点记录");

// A key is inserted only when its argument is set, so an invalid QVariant or an empty warntip
// leaves the key out rather than storing a blank. The "missing keys" row depends on this to tell
// an absent key from "0". For example, config(1, 1) yields {penb: 1, cpenb: 1} with no warntip or
// money.
QVariantMap config(
    const QVariant& penb, const QVariant& cpenb, const QString& warntip = QString(), const QVariant& money = QVariant())
{
    QVariantMap map;
    if (penb.isValid())
        map.insert(QStringLiteral("penb"), penb);
    if (cpenb.isValid())
        map.insert(QStringLiteral("cpenb"), cpenb);
    if (!warntip.isEmpty())
        map.insert(QStringLiteral("warntip"), warntip);
    if (money.isValid())
        map.insert(QStringLiteral("money"), money);
    return map;
}

// Builds a remembered destination in the shape handed to PinHelper: the address and a pin flag
// stored as 1 or 0 rather than as a bool.
QVariantMap remembered(const QString& text, bool pinned)
{
    return { { QStringLiteral("addr"), text }, { QStringLiteral("pin"), pinned ? 1 : 0 } };
}

// Finds the picker's confirm button by its normal-state title among every Button below the picker
// holder. Returns nullptr if no button carries that title.
Button* doneButton(DestinationViewController* screen)
{
    for (Button* button : screen->pickerHolder()->findChildren<Button*>()) {
        if (button->title(Button::State::Normal) == QStringLiteral("确定"))
            return button;
    }
    return nullptr;
}

// A signed-in passenger on the publishing screen, pushed over a plain root screen in a window, against the
// local test service (also its map search).
struct Stage
{
    // Declared first so it is built before the constructor body reads its port, and destroyed
    // after everything else.
    LocalServiceFixture service;
    // These three are installed as shared defaults by the constructor. They must outlive the
    // window, which is why the destructor resets the window before clearing them.
    Application application;
    Analytics analytics;
    MagicFromAddr names;
    // Owned here and replaced by each call to open().
    std::unique_ptr<Window> window;
    // A QPointer, so it turns null once the screen is deleted; lifeCycle waits on that.
    QPointer<DestinationViewController> screen;
    // The same list object is handed to the screen. Entries appended before open() therefore
    // appear as pick-up history, and changes the screen makes are visible to the test.
    std::shared_ptr<QVariantList> history = std::make_shared<QVariantList>();
    // Read through the context source each time the screen asks, so a test can replace or reset it
    // before open(). The default switches on both penb and cpenb, with money 5.
    std::optional<QVariantMap> clientConfig = config(1, 1, QString(), 5);
    // Counts calls of the go-home callback that the context hands to the screen.
    int wentHome = 0;

    Stage()
    {
        // Sends map searches (suggestions and geocoding) to the fixture's own port on the loopback
        // host.
        AppSettings::setOverride(MapSettings::kSearchHostKey, QStringLiteral("127.0.0.1"));
        AppSettings::setOverride(MapSettings::kSearchPortKey, QString::number(service.port()));
        Application::setSharedApplication(&application);
        Analytics::setInstance(&analytics);
        MagicFromAddr::setDefaultInstance(&names);
        // Launched only after the shared instances are in place.
        application.launch(nullptr);
        service.signIn(QStringLiteral("1001"), QStringLiteral("token-1001"), 3);
        // Puts the pick-up position and the passenger id into the shared order record. Later tests
        // read tlat and tlng from this same map.
        CnLoginInfo::instance()->orderInfo() = { { "flat", 39.91 }, { "flng", 116.41 }, { "pid", "1001" } };
    }

    ~Stage()
    {
        // The window, and with it the screens, go before the instances they may still reach.
        window.reset();
        MagicFromAddr::setDefaultInstance(nullptr);
        Analytics::setInstance(nullptr);
        Application::setSharedApplication(nullptr);
    }

    // Each call builds a fresh window whose root is a navigation controller over a plain screen,
    // then pushes a new destination screen without animation. The screen gets a fixed pick-up
    // text, the given type, the shared history and the city. In these tests type 2 behaves as a
    // voice order (multipart, issnd 1) and type 1 as a typed one.
    DestinationViewController* open(int type = 1, const QString& city = QStringLiteral("北京市"))
    {
        window = std::make_unique<Window>();
        auto* root = new BaseViewController;
        auto* navigation = new NavigationController(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        screen = new DestinationViewController(QStringLiteral("王府井大街138号"), type, history, city, std::nullopt);
        // The context is built on each call from the current clientConfig, together with a
        // callback that bumps wentHome.
        screen->setContextSource([this] {
            return DestinationViewController::AppContext { clientConfig, [this] { ++wentHome; } };
        });
        navigation->pushViewControllerAnimated(screen, false);
        // Nothing scheduled on the manual clock runs by itself; this lets the timers queued during
        // the push fire before the caller looks at the screen.
        clock().advance(1000);
        return screen;
    }

    // The fixture's manual scheduler. Any time-based step in the screen waits until a test
    // advances it.
    ManualScheduler& clock() { return service.env().scheduler(); }
    QList<ReceivedRequest> received(ServiceCommand cmd) { return service.service().receivedCommand(cmd); }

    // Delivers a synthetic focus event straight to the widget; the window's real focus is left
    // unchanged.
    void focus(QWidget* field, bool in)
    {
        QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut);
        QCoreApplication::sendEvent(field, &event);
    }
    // setText alone posts nothing, so this also posts the text-changed notification that typing
    // would. Observers such as the suggestion search, and the dropping of tlat and tlng, only
    // react to the notification.
    void type(CnTextField* field, const QString& text)
    {
        field->setText(text);
        NotificationCenter::defaultCenter()->postNotificationName(
            KeyboardNotifications::kTextDidChangeNotification, field);
    }
    // Sets the destination and calls gotoNext with the next button as sender.
    void publish(const QString& to = QStringLiteral("北京站"))
    {
        screen->destTextField()->setText(to);
        screen->gotoNext(screen->nextButton());
    }
    // Text of the toast currently on show, or an empty string when there is none.
    QString sharedToast() const
    {
        return CnToastView::sharedToast() ? CnToastView::sharedToast()->textLabel()->text() : QString();
    }
    // Texts of the queued toasts, in queue order.
    QStringList queuedToasts() const
    {
        QStringList texts;
        for (CnToastView* toast : CnToastView::queuedToasts())
            texts.append(toast->textLabel()->text());
        return texts;
    }
    // The progress HUD once its fades are over.
    bool hudShowing()
    {
        // Each call moves the clock on by a second, which also lets any pending timers fire.
        clock().advance(1000);
        return ProgressHudAdditions::HUDisShowing(screen);
    }
    // Checks the screen's presented controller, falling back to its navigation controller's. It
    // yields the WaitViewController only when that is the top of a presented navigation
    // controller; otherwise it returns nullptr.
    WaitViewController* waitingScreen() const
    {
        ViewController* presented = screen->presentedViewController();
        if (!presented && screen->navigationController())
            presented = screen->navigationController()->presentedViewController();
        auto* navigation = qobject_cast<NavigationController*>(presented);
        return navigation ? qobject_cast<WaitViewController*>(navigation->topViewController()) : nullptr;
    }
};

} // namespace

// Each slot builds its own Stage. Slots named with _data supply the rows for the slot of the same
// name.
class TestDestinationViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // penb and cpenb are given as strings here. "missing keys" shows an absent key counts as off,
    // while having no configuration at all shows both option panels but no hint.
    void optionsFollowTheConfiguration_data()
    {
        QTest::addColumn<std::optional<QVariantMap>>("clientConfig");
        QTest::addColumn<bool>("tip");
        QTest::addColumn<bool>("carpool");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<bool>("hint");
        const QString hint = QStringLiteral("高峰时段加小费更容易打到车");
        QTest::newRow("1/1") << std::optional(config("1", "1", hint)) << true << true << true << true;
        QTest::newRow("1/0") << std::optional(config("1", "0", hint)) << true << false << false << true;
        QTest::newRow("0/1") << std::optional(config("0", "1", hint)) << false << true << false << true;
        QTest::newRow("0/0, no hint") << std::optional(config("0", "0")) << false << false << false << false;
        QTest::newRow("missing keys") << std::optional(QVariantMap { { "warntip", hint } }) << false << false << false
                                      << true;
        QTest::newRow("no configuration") << std::optional<QVariantMap>() << true << true << true << false;
    }

    void optionsFollowTheConfiguration()
    {
        QFETCH(std::optional<QVariantMap>, clientConfig);
        QFETCH(bool, tip);
        QFETCH(bool, carpool);
        QFETCH(bool, separator);
        QFETCH(bool, hint);
        Stage stage;
        stage.clientConfig = clientConfig;
        DestinationViewController* screen = stage.open();
        QCOMPARE(screen->pricePannel() != nullptr, tip);
        QCOMPARE(screen->pinPannel() != nullptr, carpool);
        QCOMPARE(screen->sepratorView() != nullptr, separator);
        // The config panel exists whenever either option does.
        QCOMPARE(screen->configPannel() != nullptr, tip || carpool);
        QCOMPARE(screen->noticePannel() != nullptr, hint);
        // With no configuration the carpool panel is built but has no switch.
        QCOMPARE(screen->carpoolSwitch() != nullptr, clientConfig.has_value() && carpool);
        // With exactly one option panel, the hint sits 20 px below the config panel. bottom() + 1
        // is the first row of pixels beneath it.
        if (hint && screen->configPannel() && (tip != carpool))
            QCOMPARE(screen->noticePannel()->y(), screen->configPannel()->geometry().bottom() + 1 + 20);
        // With neither option the hint moves up under the booking button, 14 px below it.
        if (hint && !screen->configPannel())
            QCOMPARE(screen->noticePannel()->y(), screen->dateCallBtn()->geometry().bottom() + 1 + 14);
        // A lone carpool panel takes the tip panel's place at the left of its parent.
        if (carpool && !tip)
            QCOMPARE(screen->pinPannel()->pos(), QPoint(12, 0));
    }

    void voiceLayout_data()
    {
        QTest::addColumn<QString>("warntip");
        QTest::newRow("with a hint") << QStringLiteral("请说清楚目的地");
        QTest::newRow("without a hint") << QString();
    }

    // A voice screen hides the head panel and lifts the call button from 112 by the panel's
    // height. The bottom image appears only when there is no hint, and the notice panel only when
    // there is one.
    void voiceLayout()
    {
        QFETCH(QString, warntip);
        Stage stage;
        stage.clientConfig = config(1, 1, warntip);
        DestinationViewController* screen = stage.open(2);
        QVERIFY(screen->headBackView()->isHidden());
        QCOMPARE(screen->immediateCallBtn()->y(), 112 - screen->headBackView()->height());
        QCOMPARE(screen->bottomImgView() != nullptr, warntip.isEmpty());
        QCOMPARE(screen->noticePannel() != nullptr, !warntip.isEmpty());
    }

    // A spoken request booked for later becomes a typed one once the passenger confirms the alert.
    void bookingTurnsVoiceIntoText()
    {
        Stage stage;
        DestinationViewController* screen = stage.open(2);
        // Opens the picker, waits out its slide and confirms. Booking a voice order raises the
        // alert tagged kSkipTextOrderAlertTag.
        screen->chooseDateCallTaxi(screen->dateCallBtn());
        stage.clock().advance(DestinationViewController::kPickerSlideMs);
        screen->finishPicker();
        AlertView* alert = screen->openAlert();
        QVERIFY(alert);
        QCOMPARE(alert->tag(), DestinationViewController::kSkipTextOrderAlertTag);
        // Button 0 accepts the change. The switch to text only completes after kSkipTextOrderMs on
        // the clock.
        screen->alertViewClickedButtonAtIndex(alert, 0);
        stage.clock().advance(DestinationViewController::kSkipTextOrderMs);
        QCOMPARE(screen->type(), 1);
        QVERIFY(!screen->headBackView()->isHidden());
        QVERIFY(screen->bottomImgView()->isHidden());
        QCOMPARE(screen->immediateCallBtn()->y(), 112);
        // The new mode is also stored in user defaults.
        QCOMPARE(UserDefaults::standardUserDefaults()->integerForKey(DestinationViewController::kOrderModeKey), 1);
        // The typed-order checks now apply, so a one-letter destination is refused.
        stage.publish(QStringLiteral("b"));
        QCOMPARE(stage.sharedToast(), QStringLiteral("目的地名称过短"));
    }

    void longHintsAreCut()
    {
        Stage stage;
        // A 200-character hint makes the label tall enough to reach the clamp.
        stage.clientConfig = config(1, 1, QString(200, QChar(u'长')));
        DestinationViewController* screen = stage.open();
        QCOMPARE(screen->noticeLabel()->height(), DestinationViewController::kHintMaxHeight);
        // The panel is the clamped label height plus 10.
        QCOMPARE(screen->noticePannel()->height(), DestinationViewController::kHintMaxHeight + 10);
    }

    // money is the step added on each press, capped at 50. "5" gives 5, 10 … 50, 50 and 20 gives
    // 20, 40, 50, 50. "0", "-5" and a non-number all fall back to a step of 5, both in the title
    // and in the presses.
    void tipSteps_data()
    {
        QTest::addColumn<QVariant>("money");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<int>>("tips");
        QTest::newRow("5") << QVariant("5") << QStringLiteral("+ 5元")
                           << QList<int> { 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 50 };
        QTest::newRow("20") << QVariant(20) << QStringLiteral("+ 20元") << QList<int> { 20, 40, 50, 50 };
        QTest::newRow("0") << QVariant("0") << QStringLiteral("+ 5元") << QList<int> { 5, 10 };
        QTest::newRow("-5") << QVariant("-5") << QStringLiteral("+ 5元") << QList<int> { 5, 10 };
        QTest::newRow("not a number") << QVariant("many") << QStringLiteral("+ 5元") << QList<int> { 5 };
    }

    void tipSteps()
    {
        QFETCH(QVariant, money);
        QFETCH(QString, title);
        QFETCH(QList<int>, tips);
        Stage stage;
        stage.clientConfig = config(1, 1, QString(), money);
        DestinationViewController* screen = stage.open();
        QCOMPARE(screen->moneyButton()->title(Button::State::Normal), title);
        // The cancel button stays hidden while no tip is set.
        QVERIFY(screen->cancelTwo()->isHidden());
        for (const int tip : tips) {
            screen->addTipsPressed();
            QCOMPARE(screen->tips(), tip);
        }
        QCOMPARE(screen->tipsLabel()->text(), QStringLiteral("%1元").arg(tips.last()));
        // Once a tip is set, the cancel button appears to the right of the tip label.
        QVERIFY(screen->cancelTwo()->x() > screen->tipsLabel()->x());
        QVERIFY(!screen->cancelTwo()->isHidden());
        // Reset takes the tip back to 0 and hides the cancel button again.
        screen->resetButtonPressed();
        QCOMPARE(screen->tipsLabel()->text(), QStringLiteral("0元"));
        QVERIFY(screen->cancelTwo()->isHidden());
    }

    // Each row gives either the expected toast (nothing sent) or the expected sent destination. A
    // single Latin letter is too short while a single Chinese character passes. Spaces are removed
    // before checking and sending. A voice order skips the checks and sends a fixed placeholder as
    // its destination.
    void checksBeforeSending_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("sentTo");
        QTest::newRow("one letter") << 1 << "a"
                                    << "北京站"
                                    << "起始地名称过短" << QString();
        QTest::newRow("one character") << 1 << "中"
                                       << "北京站" << QString() << "北京站";
        QTest::newRow("blanks joined") << 1 << "王府井 大街"
                                       << "北京 站" << QString() << "北京站";
        QTest::newRow("no destination") << 1 << "王府井"
                                        << " "
                                        << "请输入目的地" << QString();
        QTest::newRow("no pick-up") << 1 << ""
                                    << "北京站"
                                    << "请输入起始地" << QString();
        QTest::newRow("short destination") << 1 << "王府井"
                                           << "b"
                                           << "目的地名称过短" << QString();
        QTest::newRow("voice, unchecked") << 2 << ""
                                          << "" << QString() << "(请听语音)";
    }

    void checksBeforeSending()
    {
        QFETCH(int, type);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, toast);
        QFETCH(QString, sentTo);
        Stage stage;
        // A voice order needs an audio file. The temporary file lives until the end of the test,
        // so it exists when the request is built.
        QTemporaryFile clip;
        QVERIFY(clip.open());
        clip.write("clip");
        clip.flush();
        CnLoginInfo::instance()->setAudioFile(clip.fileName());
        DestinationViewController* screen = stage.open(type);
        screen->startTextField()->setText(from);
        stage.publish(to);
        // A refused publication leaves a toast only: the screen is not publishing and no HUD comes
        // up.
        if (!toast.isEmpty()) {
            QCOMPARE(stage.sharedToast(), toast);
            QVERIFY(!screen->isPublishing());
            QVERIFY(!stage.hudShowing());
            return;
        }
        QTRY_COMPARE(stage.received(ServiceCommand::PublishOrder).size(), 1);
        const ReceivedRequest request = stage.received(ServiceCommand::PublishOrder).first();
        // Only voice orders go as multipart, carrying issnd 1.
        QCOMPARE(request.isMultipart, type == 2);
        QCOMPARE(request.params.value("to").toString(), sentTo);
        QCOMPARE(request.params.value("issnd").toInt(), type == 2 ? 1 : 0);
        // For a typed order the pick-up field is rewritten without its spaces.
        if (type == 1)
            QCOMPARE(screen->startTextField()->text(), QString(from).remove(' '));
    }

    // A type with no publish command yields 0 here, standing for "nothing sent".
    void commandByModeAndTime_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("booked");
        QTest::addColumn<int>("command");
        QTest::newRow("text, now") << 1 << false << commandNumber(ServiceCommand::PublishOrder);
        QTest::newRow("text, booked") << 1 << true << commandNumber(ServiceCommand::PublishDateOrder);
        QTest::newRow("mode 3") << 3 << false << 0;
    }

    void commandByModeAndTime()
    {
        QFETCH(int, type);
        QFETCH(bool, booked);
        QFETCH(int, command);
        Stage stage;
        DestinationViewController* screen = stage.open(type);
        // Row 1 of the day wheel is a later day, so confirming it turns the order into a booking.
        if (booked) {
            screen->chooseDateCallTaxi(screen->dateCallBtn());
            stage.clock().advance(DestinationViewController::kPickerSlideMs);
            screen->picker()->selectRowInComponentAnimated(1, 0, false);
            screen->finishPicker();
        }
        stage.publish();
        // An unknown type only queues an error toast. The short wait gives any stray request time
        // to reach the service before the count is checked.
        if (command == 0) {
            QCOMPARE(stage.queuedToasts(), QStringList { "发单错误" });
            QVERIFY(!stage.hudShowing());
            QTest::qWait(50);
            QCOMPARE(stage.received(ServiceCommand::PublishOrder).size(), 0);
            return;
        }
        // The HUD is up while the publication is pending and gone once the waiting screen is
        // presented.
        QVERIFY(stage.hudShowing());
        QTRY_VERIFY(stage.waitingScreen());
        const QList<ReceivedRequest> sent = stage.received(ServiceCommand(command));
        QCOMPARE(sent.size(), 1);
        // isnormalorder is true only for an immediate order.
        QCOMPARE(sent.first().params.value("isnormalorder").toBool(), !booked);
        QVERIFY(!stage.hudShowing());
    }

    // From the destination field to the waiting screen: a suggested destination, a booking for tomorrow and a
    // tip; the destination is remembered and the histories go up, without the placeholder row.
    void publishingOpensTheWaitingScreen()
    {
        Stage stage;
        // The placeholder row and an empty-address row are preloaded into the pick-up history.
        stage.history->append(QVariantMap { { "addr", kPlaceholder } });
        stage.history->append(QVariantMap { { "addr", "" } });
        DestinationViewController* screen = stage.open();
        stage.focus(screen->destTextField(), true);
        // Focusing the destination field makes it the active text field (index 2). The head panel
        // only rises by kHeadPanelRaise once the slide time has passed.
        QCOMPARE(screen->textIndex(), 2);
        QCOMPARE(screen->headBackView()->y(), 0);
        stage.clock().advance(DestinationViewController::kPanelSlideMs);
        QCOMPARE(screen->headBackView()->y(), -DestinationViewController::kHeadPanelRaise);
        stage.type(screen->destTextField(), QStringLiteral("北京"));
        // The suggestion search answers asynchronously, so this waits for a first row that
        // contains the typed text.
        QTRY_VERIFY(!screen->showList().isEmpty() && screen->showList().first().toString().contains("北京"));
        const QString chosen = screen->showList().first().toString();
        screen->tableViewDidSelectRowAtIndexPath(screen->destTableView(), 0);
        QCOMPARE(screen->destTextField()->text(), chosen);
        // Selecting a row fills the field and geocodes it. A value above 1 tells a found position
        // from a missing one (0) or the unknown-place marker (0.1).
        QTRY_VERIFY(CnLoginInfo::instance()->orderInfo().value("tlat").toDouble() > 1);

        screen->chooseDateCallTaxi(screen->dateCallBtn());
        stage.clock().advance(DestinationViewController::kPickerSlideMs);
        // Day row 1 and hour row 9 put the booking on the next day, at least 1200 seconds ahead.
        screen->picker()->selectRowInComponentAnimated(1, 0, false);
        screen->picker()->selectRowInComponentAnimated(9, 1, false);
        screen->finishPicker();
        QVERIFY(screen->timeAfter() >= 1200);
        QVERIFY(screen->dateCallBtn()->title(Button::State::Normal).startsWith(QStringLiteral("明天")));
        // One press with the default step of 5 gives a tip of 5.
        screen->addTipsPressed();
        screen->gotoNext(screen->nextButton());

        QTRY_VERIFY(stage.waitingScreen());
        const QVariantMap sent = stage.received(ServiceCommand::PublishDateOrder).first().params;
        QCOMPARE(sent.value("to").toString(), chosen);
        QCOMPARE(sent.value("price").toInt(), 5);
        QCOMPARE(sent.value("isnormalorder").toBool(), false);
        QVERIFY(sent.contains("tlat"));
        // The waiting screen takes the order id from oid and its polling time from pd (15 in the
        // service's default reply).
        QVERIFY(!stage.waitingScreen()->orderId().isEmpty());
        QCOMPARE(stage.waitingScreen()->pollingDuration(), 15);
        // The chosen destination is now first in PinHelper's list, and the city is stored as
        // passenger 1001's last order city.
        QCOMPARE(PinHelper::getToArray().value().first().toMap().value("addr").toString(), chosen);
        QCOMPARE(PinHelper::getLastOrderCity("1001").value_or(QString()), QStringLiteral("北京市"));
        // After publishing, the histories are uploaded; neither the upload nor the shared history
        // keeps the placeholder row.
        QTRY_COMPARE(stage.received(ServiceCommand::UploadMyFromTo).size(), 1);
        const QVariantMap upload = stage.received(ServiceCommand::UploadMyFromTo).first().params;
        for (const QVariant& entry : upload.value("fromarray").toList())
            QVERIFY(entry.toMap().value("addr").toString() != kPlaceholder);
        for (const QVariant& entry : *stage.history)
            QVERIFY(entry.toMap().value("addr").toString() != kPlaceholder);
    }

    // Without oid there is no waiting screen and nothing is remembered, only the failure toast.
    // Without pd the waiting screen still opens, with a polling time of 0.
    void repliesWithoutAnOrder_data()
    {
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("polling");
        QTest::newRow("no oid") << QVariantMap { { "pd", 15 } } << false << 0;
        QTest::newRow("no pd") << QVariantMap { { "oid", "77" } } << true << 0;
    }

    void repliesWithoutAnOrder()
    {
        QFETCH(QVariantMap, result);
        QFETCH(bool, opens);
        QFETCH(int, polling);
        Stage stage;
        stage.service.service().setReply(
            ServiceCommand::PublishOrder, ScriptedReply::code(ServiceCommand::PublishOrder, 0, QString(), result));
        DestinationViewController* screen = stage.open();
        stage.publish();
        QTRY_VERIFY(!screen->isPublishing());
        QCOMPARE(stage.waitingScreen() != nullptr, opens);
        QCOMPARE(PinHelper::getToArray().has_value(), opens);
        if (opens)
            QCOMPARE(stage.waitingScreen()->pollingDuration(), polling);
        else
            QCOMPARE(stage.queuedToasts(), QStringList { "发布打车失败，请重试" });
    }

    // Code 2006 shows an alert carrying the service's message and queues no toast. 3021 and 7061
    // each queue their own toast, and any other code queues the generic failure toast.
    void failures_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("alert");
        QTest::newRow("2006") << qint64(2006) << QString() << "今日发单次数已达上限";
        QTest::newRow("3021") << qint64(3021) << "您的预约时间不对哦，请检查您的本地时间" << QString();
        QTest::newRow("7061") << qint64(7061) << "您所在的城市目前不允许发语音单" << QString();
        QTest::newRow("other") << qint64(4000) << "发布打车失败，请重试" << QString();
    }

    void failures()
    {
        QFETCH(qint64, code);
        QFETCH(QString, toast);
        QFETCH(QString, alert);
        Stage stage;
        stage.service.service().publishing().setRefusal(PublishingService::Refusal { code, alert });
        DestinationViewController* screen = stage.open();
        stage.publish();
        QTRY_VERIFY(!screen->isPublishing());
        QVERIFY(!stage.hudShowing());
        QVERIFY(!stage.waitingScreen());
        QCOMPARE(stage.queuedToasts(), toast.isEmpty() ? QStringList() : QStringList { toast });
        QCOMPARE(screen->openAlert() ? screen->openAlert()->message() : QString(), alert);
    }

    // Code -3 posts kInvalidToken once instead of queuing a toast. The observer is registered with
    // the screen as its owner.
    void rejectedSessionIsHandedOn()
    {
        Stage stage;
        DestinationViewController* screen = stage.open();
        stage.service.service().setReply(
            ServiceCommand::PublishOrder, ScriptedReply::code(ServiceCommand::PublishOrder, -3));
        int posted = 0;
        NotificationCenter::defaultCenter()->addObserver(
            screen, AppNotifications::kInvalidToken, [&posted](const Notification&) { ++posted; });
        stage.publish();
        QTRY_COMPARE(posted, 1);
        QVERIFY(stage.queuedToasts().isEmpty());
    }

    // Other answers arriving while a publication waits leave its HUD up, so the next button stays covered.
    void onlyThePublicationEndsItsHud()
    {
        Stage stage;
        // A held reply stays with the service until releaseHeld(), which keeps the publication
        // pending.
        ScriptedReply held = ScriptedReply::code(
            ServiceCommand::PublishOrder, 0, QString(), QVariantMap { { "oid", "5" }, { "pd", 15 } });
        held.hold = true;
        stage.service.service().setReply(ServiceCommand::PublishOrder, held);
        DestinationViewController* screen = stage.open();
        stage.publish();
        QTRY_COMPARE(stage.service.service().heldCount(), 1);
        // The upload's answer arrives while the publication is still held, yet the HUD stays up.
        screen->uploadFromTo();
        QTRY_COMPARE(stage.received(ServiceCommand::UploadMyFromTo).size(), 1);
        QTest::qWait(50);
        QVERIFY(stage.hudShowing());
        // A second gotoNext while publishing sends nothing: the service still counts one publish
        // request.
        screen->gotoNext(nullptr);
        QTest::qWait(50);
        QCOMPARE(stage.received(ServiceCommand::PublishOrder).size(), 1);
        stage.service.service().releaseHeld();
        QTRY_VERIFY(stage.waitingScreen());
    }

    void expiry_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::newRow("immediate") << false;
        QTest::newRow("booked") << true;
    }

    // A booked order is set up by opening the picker with no sender and marking the order record
    // as not normal.
    void expiry()
    {
        QFETCH(bool, booked);
        Stage stage;
        DestinationViewController* screen = stage.open();
        if (booked) {
            screen->chooseDateCallTaxi(nullptr);
            CnLoginInfo::instance()->orderInfo().insert("isnormalorder", false);
        } else {
            CnLoginInfo::instance()->orderInfo().insert("isnormalorder", true);
        }
        screen->destTextField()->setText(QStringLiteral("北京站"));
        screen->orderDidExpired();
        AlertView* alert = screen->openAlert();
        QVERIFY(alert);
        QCOMPARE(alert->tag(), DestinationViewController::kResendAlertTag);
        // A booked order's resend alert has a single button; an immediate one has two.
        QCOMPARE(alert->numberOfButtons(), booked ? 1 : 2);
        if (booked)
            return;
        // Button 1 resends the order, which then carries stime 300000.
        screen->alertViewClickedButtonAtIndex(alert, 1);
        QTRY_COMPARE(stage.received(ServiceCommand::PublishOrder).size(), 1);
        QCOMPARE(stage.received(ServiceCommand::PublishOrder).first().params.value("stime").toDouble(), 300000.0);
    }

    // The picker comes up at 35 past the hour before the chosen one, with that hour's 50 as its earliest slot;
    // the passenger turns the hour on by one with a tap, confirms nine minutes later, turning the mouse wheel over
    // the hours notch by notch first. The button shows the moment that is booked, and the booking, more than an
    // hour ahead, is that moment, published five minutes later still; the wheel rests on it. The test runs in New
    // York's zone (set by its CMake test): on the night the clocks spring forward 02 is grey and the wheel turns
    // on to 03:50 EDT, or, turned back from there, back past 02 to 01:50 EST, also when the confirmation comes
    // while the wheel still turns to 02 or moves off it; on the night they fall back 01:50 is the first one, in
    // EDT. A confirmation between whole seconds leaves seconds to the slot that are no whole number of
    // milliseconds in binary: the button still shows the slot, not the minute before it.
    void theBookedTimeIsTheSlotOnTheWheel_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("pickerHour");
        QTest::addColumn<QList<int>>("greyHours");
        // Each notch a row: 1 towards the passenger (a later hour), -1 away.
        QTest::addColumn<QList<int>>("notches");
        // From the last notch to the confirmation: the wheel turns to its row in kSettleMs, and a row the day does
        // not have moves on in as much again.
        QTest::addColumn<qint64>("lastNotchMs");
        QTest::addColumn<int>("hour");
        QTest::addColumn<QTime>("confirmed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("booked");
        // Two settle periods let the wheel reach its row and finish any move off a row the day
        // lacks. One settle period confirms while that move is still under way.
        const qint64 kAtRest = 2 * PickerView::kSettleMs;
        const qint64 kMovingOn = PickerView::kSettleMs;
        QTest::newRow("an ordinary night") << QDate(2026, 12, 12) << 1 << QList<int> { 0 } << QList<int> {} << kAtRest
                                           << 2 << QTime(1, 44) << "今天 02:50"
                                           << "2026-12-12T07:50:00Z";
        QTest::newRow("an ordinary night, confirmed between whole seconds")
            << QDate(2026, 12, 12) << 1 << QList<int> { 0 } << QList<int> {} << kAtRest << 2 << QTime(1, 40, 5, 698)
            << "今天 02:50"
            << "2026-12-12T07:50:00Z";
        QTest::newRow("spring forward") << QDate(2026, 3, 8) << 1 << QList<int> { 0, 2 } << QList<int> {} << kAtRest
                                        << 3 << QTime(1, 44) << "今天 03:50"
                                        << "2026-03-08T07:50:00Z";
        QTest::newRow("spring forward, the mouse wheel turned on past 02 and back")
            << QDate(2026, 3, 8) << 0 << QList<int> { 2 } << QList<int> { 1, -1 } << kAtRest << 1 << QTime(0, 44)
            << "今天 01:50"
            << "2026-03-08T06:50:00Z";
        QTest::newRow("spring forward, confirmed as the wheel turned back moves off 02")
            << QDate(2026, 3, 8) << 0 << QList<int> { 2 } << QList<int> { 1, -1 } << kMovingOn << 1 << QTime(0, 44)
            << "今天 01:50"
            << "2026-03-08T06:50:00Z";
        QTest::newRow("spring forward, confirmed as the wheel turned back comes to 02")
            << QDate(2026, 3, 8) << 0 << QList<int> { 2 } << QList<int> { 1, -1 } << qint64(0) << 1 << QTime(0, 44)
            << "今天 01:50"
            << "2026-03-08T06:50:00Z";
        QTest::newRow("spring forward, confirmed as the wheel turned on moves off 02")
            << QDate(2026, 3, 8) << 0 << QList<int> { 2 } << QList<int> { 1 } << kMovingOn << 3 << QTime(0, 44)
            << "今天 03:50"
            << "2026-03-08T07:50:00Z";
        QTest::newRow("fall back") << QDate(2026, 11, 1) << 0 << QList<int> {} << QList<int> {} << kAtRest << 1
                                   << QTime(0, 44) << "今天 01:50"
                                   << "2026-11-01T05:50:00Z";
    }

    void theBookedTimeIsTheSlotOnTheWheel()
    {
        QFETCH(QDate, day);
        QFETCH(int, pickerHour);
        QFETCH(QList<int>, greyHours);
        QFETCH(QList<int>, notches);
        QFETCH(qint64, lastNotchMs);
        QFETCH(int, hour);
        QFETCH(QTime, confirmed);
        QFETCH(QString, title);
        QFETCH(QString, booked);
        // The daylight-saving rows only hold in this zone, which ctest sets through TZ.
        QVERIFY2(QTimeZone::systemTimeZoneId() == "America/New_York", "run it through ctest, which sets TZ");
        Stage stage;
        // The clock starts at half past pickerHour, local time, on the given day.
        stage.clock().setNow(QDateTime(day, QTime(pickerHour, 30)).toMSecsSinceEpoch());
        // Moves the manual clock forward to a local time on the test's day.
        auto advanceTo = [&stage, day](const QTime& time) {
            stage.clock().advance(QDateTime(day, time).toMSecsSinceEpoch() - stage.clock().now());
        };
        DestinationViewController* screen = stage.open();
        advanceTo(QTime(pickerHour, 35));
        clickInWindow(screen->dateCallBtn());
        stage.clock().advance(DestinationViewController::kPickerSlideMs + PickerView::kSettleMs);
        PickerView* picker = screen->picker();
        QCOMPARE(picker->selectedRowInComponent(1), pickerHour);
        // The hours wheel opens on pickerHour, and the minute wheel opens on its row 5.
        QCOMPARE(picker->selectedRowInComponent(2), 5);
        const QRect hours = picker->rectForComponent(1);
        // A click one row below the wheel's centre moves the hours on by one row.
        clickInWindow(picker, QPoint(hours.center().x(), picker->height() / 2 + PickerView::kRowHeight));
        // The wheel settles on the row clicked, then on the one it is moved to.
        stage.clock().advance(2 * PickerView::kSettleMs);
        // An hour drawn light gray is one the day does not have; the list of such rows must match
        // the row's greyHours.
        QList<int> grey;
        for (int row = 0; row < picker->numberOfRowsInComponent(1); ++row) {
            if (screen->pickerViewRowForComponent(picker, row, 1).color == QColor(Qt::lightGray))
                grey.append(row);
        }
        QCOMPARE(grey, greyHours);

        advanceTo(confirmed);
        for (qsizetype notch = 0; notch < notches.size(); ++notch) {
            // Each notch is sent as a wheel delta of 120, with the sign flipped so that a positive
            // notch moves to a later hour.
            wheelInWindow(picker, -120 * notches.at(notch), hours.center());
            // Notches before the last each get two settle periods; the last gets the row's
            // lastNotchMs.
            stage.clock().advance(notch == notches.size() - 1 ? lastNotchMs : 2 * PickerView::kSettleMs);
        }
        clickInWindow(doneButton(screen));
        QCOMPARE(screen->dateCallBtn()->title(Button::State::Normal), title);
        const qint64 slot = QDateTime::fromString(booked, Qt::ISODate).toMSecsSinceEpoch();
        // timeAfter must equal the exact seconds from now to the booked slot, as a double, with no
        // rounding down to the minute.
        QCOMPARE(screen->timeAfter(), double(slot - stage.clock().now()) / 1000.0);
        // The order is published five minutes after confirming, yet still carries the slot itself
        // as stime in milliseconds.
        stage.clock().advance(5 * 60 * 1000);
        stage.publish();
        QTRY_COMPARE(stage.received(ServiceCommand::PublishDateOrder).size(), 1);
        QCOMPARE(stage.received(ServiceCommand::PublishDateOrder).first().params.value("stime").toLongLong(), slot);
        QCOMPARE(picker->selectedRowInComponent(1), hour);
        QCOMPARE(picker->selectedRowInComponent(2), 5);
    }

    void popularDestinationsAreCachedAndMerged()
    {
        Stage stage;
        PinHelper::setToAddr2(QVariantList { remembered(QStringLiteral("北京站"), false) });
        DestinationViewController* screen = stage.open();
        // The popular destinations arrive asynchronously: 12 of them, cached under the city name.
        QTRY_VERIFY(!screen->destList().isEmpty());
        QCOMPARE(screen->destList().size(), 12);
        QCOMPARE(DestinationMemory::readCache(QStringLiteral("北京市")), std::optional(screen->destList()));
        stage.focus(screen->destTextField(), true);
        const QVariantList shown = screen->showList();
        QCOMPARE(shown.first().toMap().value("addr").toString(), QStringLiteral("北京站"));
        // The remembered destination leads the shown list as a map, and its plain-string copy from
        // the popular list is dropped.
        QCOMPARE(shown.count(QVariant(QStringLiteral("北京站"))), 0);
        // The count is one remembered entry plus 12 popular ones, minus one when the popular list
        // held the same address.
        QCOMPARE(shown.size(), 1 + 12 - (screen->destList().contains(QStringLiteral("北京站")) ? 1 : 0));
    }

    void popularDestinationsFailure()
    {
        Stage stage;
        // A GetDestList error queues a toast and leaves the popular list empty.
        stage.service.service().setReply(
            ServiceCommand::GetDestList, ScriptedReply::code(ServiceCommand::GetDestList, 1001));
        DestinationViewController* screen = stage.open();
        QTRY_COMPARE(stage.queuedToasts(), QStringList { "获取热门目的地失败" });
        QVERIFY(screen->destList().isEmpty());
    }

    // Only the latest geocoding counts, and a typed change forgets the position of the text before it.
    void staleGeocodingsAreDropped()
    {
        Stage stage;
        DestinationViewController* screen = stage.open();
        ScriptedReply held = ScriptedReply::json(QVariantMap { { "status", "0" } });
        held.hold = true;
        // The first geocoding request gets a held reply; later ones, after the reset, get the
        // service's normal answers.
        stage.service.service().setMapSearchReply(held);
        screen->destTextField()->setText(QStringLiteral("某个地方"));
        screen->geocodeDestination();
        QTRY_COMPARE(stage.service.service().heldCount(), 1);
        stage.service.service().setMapSearchReply(std::nullopt);
        screen->destTextField()->setText(QStringLiteral("王府井大街"));
        screen->geocodeDestination();
        QVariantMap& record = CnLoginInfo::instance()->orderInfo();
        QTRY_VERIFY(record.value("tlat").toDouble() > 1);
        const double latest = record.value("tlat").toDouble();
        // Releasing the stale reply afterwards must leave the position taken from the latest
        // geocoding.
        stage.service.service().releaseHeld();
        QTest::qWait(100);
        QCOMPARE(record.value("tlat").toDouble(), latest);

        // A typed change, unlike setText, drops both tlat and tlng.
        stage.type(screen->destTextField(), QStringLiteral("王府井大街1"));
        QVERIFY(!record.contains("tlat"));
        QVERIFY(!record.contains("tlng"));
    }

    void unknownPlacesGetNoPosition()
    {
        Stage stage;
        DestinationViewController* screen = stage.open();
        screen->destTextField()->setText(QStringLiteral("没有这个地方"));
        screen->geocodeDestination();
        const QVariantMap& record = CnLoginInfo::instance()->orderInfo();
        // A place the search cannot find is recorded at 0.1, 0.1 rather than left without a
        // position.
        QTRY_COMPARE(record.value("tlat").toDouble(), 0.1);
        QCOMPARE(record.value("tlng").toDouble(), 0.1);
    }

    void suggestionsAfterEmptyingAreDropped()
    {
        Stage stage;
        DestinationViewController* screen = stage.open();
        QTRY_VERIFY(!screen->destList().isEmpty());
        stage.focus(screen->destTextField(), true);
        const QVariantList destinations = screen->showList();
        ScriptedReply held = ScriptedReply::json(QVariantMap {});
        held.hold = true;
        stage.service.service().setMapSearchReply(held);
        // The suggestion search for the first character is held, and the field is emptied before
        // its answer comes.
        stage.type(screen->destTextField(), QStringLiteral("王"));
        QTRY_COMPARE(stage.service.service().heldCount(), 1);
        stage.service.service().setMapSearchReply(std::nullopt);
        stage.type(screen->destTextField(), QString());
        stage.service.service().releaseHeld();
        QTest::qWait(100);
        // The late answer is ignored, and the list still shows what it showed on focus.
        QCOMPARE(screen->showList(), destinations);
    }

    void pinningMovesRows()
    {
        Stage stage;
        // Without a configuration and without a city.
        stage.clientConfig.reset();
        PinHelper::setToAddr2(
            QVariantList { remembered("甲", true), remembered("乙", false), remembered("丙", false) });
        DestinationViewController* screen = stage.open(1, QString());
        stage.focus(screen->destTextField(), true);
        // Pinning row 2 moves it to the top of the shown list and of PinHelper's stored list, and
        // flags it with pin 1.
        screen->setPinIndex(true, 2);
        QCOMPARE(screen->showList().first().toMap().value("addr").toString(), QStringLiteral("丙"));
        QCOMPARE(PinHelper::getToArray().value().first().toMap().value("addr").toString(), QStringLiteral("丙"));
        QCOMPARE(screen->destLocal().first().toMap().value("pin").toInt(), 1);
        // Unpinning row 0 puts it back behind the still-pinned first entry.
        screen->setPinIndex(false, 0);
        QCOMPARE(screen->showList().at(1).toMap().value("addr").toString(), QStringLiteral("丙"));
    }

    void lifeCycle()
    {
        Stage stage;
        DestinationViewController* screen = stage.open();
        const QString changed = KeyboardNotifications::kTextDidChangeNotification;
        // While the screen is shown, two observers listen for text changes.
        QCOMPARE(NotificationCenter::defaultCenter()->observerCount(changed), 2);
        CnLoginInfo::instance()->orderInfo().insert("tlat", 39.9);
        CnLoginInfo::instance()->orderInfo().insert("tlng", 116.4);
        NavigationController* navigation = screen->navigationController();
        // The way home is the application's: it pops the home navigation and dismisses what is over it.
        screen->orderDidFinished();
        // The callback runs once and the screen leaves the navigation stack as it is.
        QCOMPARE(stage.wentHome, 1);
        QCOMPARE(navigation->viewControllers().size(), 2);
        navigation->popToRootViewControllerAnimated(false);
        // Popping and advancing the clock lets the screen be deleted. The QPointer then goes null,
        // the observers are removed and the destination position is dropped from the order record.
        stage.clock().advance(1000);
        QTRY_VERIFY(!stage.screen);
        QCOMPARE(NotificationCenter::defaultCenter()->observerCount(changed), 0);
        QVERIFY(!CnLoginInfo::instance()->orderInfo().contains("tlat"));
        QVERIFY(!CnLoginInfo::instance()->orderInfo().contains("tlng"));
    }

    // The list ends at its last row: a click on the form below its rows reaches what is drawn there, and a
    // click on "发布打车" ends the editing (the list goes, the head panel comes back) and publishes. A list
    // longer than the room below the fields reaches the screen's bottom: the click picks its row there.
    void theListEndsAtItsLastRow_data()
    {
        QTest::addColumn<bool>("pickUp");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("two remembered destinations") << false << 2 << true;
        QTest::newRow("three pick-up places") << true << 3 << true;
        QTest::newRow("fifteen pick-up places") << true << 15 << false;
    }
    // The pick-up rows come from the shared history, and the destination rows from PinHelper's
    // remembered list.
    void theListEndsAtItsLastRow()
    {
        QFETCH(bool, pickUp);
        QFETCH(int, rows);
        QFETCH(bool, reachable);
        Stage stage;
        stage.clientConfig.reset();
        if (pickUp) {
            for (int row = 0; row < rows; ++row)
                stage.history->append(QVariantMap { { "addr", QStringLiteral("东单北大街%1号").arg(row + 1) },
                    { "lat", 39.91 }, { "lng", 116.41 }, { "pin", 0 } });
        } else {
            PinHelper::setToAddr2(QVariantList { remembered("国贸大厦", false), remembered("北京站", false) });
        }
        DestinationViewController* screen = stage.open(1, QString());
        screen->destTextField()->setText(QStringLiteral("天安门"));
        stage.focus(pickUp ? screen->startTextField() : screen->destTextField(), true);
        stage.clock().advance(DestinationViewController::kPanelSlideMs);
        TableView* list = screen->destTableView();
        QCOMPARE(list->numberOfRows(), rows);
        // Each row is 40 px high, so the list ends at y + rows × 40, or at the screen's bottom
        // when that is higher up.
        QCOMPARE(list->geometry().bottom() + 1, qMin(list->y() + rows * 40, screen->height()));

        // When the list reaches the screen's bottom, the click lands on a row. That row's pick-up
        // place fills the start field and nothing is published.
        clickInWindow(screen->nextButton());
        stage.clock().advance(DestinationViewController::kPanelSlideMs);
        QCOMPARE(screen->isPublishing(), reachable);
        if (reachable)
            QTRY_COMPARE(stage.received(ServiceCommand::PublishOrder).size(), 1);
        QCOMPARE(screen->startTextField()->text().startsWith(QStringLiteral("东单北大街")), !reachable);
        // In every case the list hides and the head panel returns to 0.
        QVERIFY(list->isHidden());
        QCOMPARE(screen->headBackView()->y(), 0);
    }

    void tapsBesideTheDestinationCloseTheList()
    {
        Stage stage;
        DestinationViewController* screen = stage.open();
        stage.focus(screen->destTextField(), true);
        stage.clock().advance(DestinationViewController::kPanelSlideMs);
        // A tap inside the destination field keeps the list open; a tap elsewhere closes it and
        // brings the head panel back once the slide time has passed.
        screen->backgroundTaped(screen->destTextField()->geometry().center());
        QVERIFY(!screen->destTableView()->isHidden());
        screen->backgroundTaped(QPoint(2, 2));
        stage.clock().advance(DestinationViewController::kPanelSlideMs);
        QVERIFY(screen->destTableView()->isHidden());
        QCOMPARE(screen->headBackView()->y(), 0);
    }
};

// Creates the application object the widgets need and runs every slot. The moc include is required
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDestinationViewController)
#include "tst_destinationviewcontroller.moc"
