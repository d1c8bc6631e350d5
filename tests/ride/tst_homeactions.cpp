/*
 * Tests the home screen's actions through a Fixture that opens a HomeViewController with a manual
 * clock, an analytics log and a local service that records each command it receives. Each test
 * seeds CnLoginInfo's order record or PinHelper's stored places, calls one home action, then
 * advances the clock and waits with QTRY macros, because service replies arrive asynchronously.
 * The helpers below read back event counts, the shared toast, the presented waiting screen and the
 * last parameters of a command. QuickCallTaxiView and CountDownView are also tested on their own,
 * with a bare TestEnvironment and its scheduler instead of the fixture.
 */
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "ride/CnSearchView.h"
#include "ride/CountDownView.h"
#include "ride/DestinationViewController.h"
#include "ride/HomeViewController.h"
#include "ride/PinHelper.h"
#include "ride/QuickCallTaxiView.h"
#include "ride/WaitViewController.h"
#include "tests/ride/HomeFixture.h"

#include <QTemporaryFile>
#include <QTest>
#include <QWindow>

using namespace lantu;
using namespace lantu::hometest;

namespace {

// The place given to a CountDownView as its custom tag; the count-down tests expect the delegate's
// report to carry an equal map.
const QVariantMap kHomePlace { { "addr", "王府井" }, { "desc", "东城区王府井大街" }, { "lat", 39.91 },
    { "lng", 116.41 } };

// Keeps every type the strip reports, in order, so a debounce test can compare the exact sequence
// of taps that got through.
class RecordingQuickCall final : public QuickCallTaxiDelegate
{
public:
    QList<int> types;
    void quickCallTaxi(int type) override { types.append(type); }
};

// Keeps each place reported when a count-down completes; an empty list means no report was made,
// and a second entry would mean a repeated report.
class RecordingCountDown final : public CountDownViewDelegate
{
public:
    QList<QVariantMap> places;
    void countDownComplete(const QVariantMap& place) override { places.append(place); }
};

// Analytics calls are logged as strings of the form "event <name>", so counting exact matches
// gives how often that event fired.
int eventCount(const Fixture& f, const QString& name)
{
    return int(f.analytics.calls().count(QStringLiteral("event ") + name));
}

// Returns a null string when no toast is shown, so a comparison against an expected message fails
// cleanly instead of dereferencing null.
QString sharedToast()
{
    return CnToastView::sharedToast() ? CnToastView::sharedToast()->textLabel()->text() : QString();
}

// The waiting screen may be presented by the home screen or by its navigation controller, always
// inside a NavigationController; the result is null when nothing is presented or another screen is
// on top.
WaitViewController* waitingScreen(HomeViewController* home)
{
    ViewController* presented = home->presentedViewController();
    if (!presented && home->navigationController())
        presented = home->navigationController()->presentedViewController();
    auto* navigation = qobject_cast<NavigationController*>(presented);
    return navigation ? qobject_cast<WaitViewController*>(navigation->topViewController()) : nullptr;
}

// A signed-in home screen whose pick-up is a resolved point in Beijing.
HomeViewController* openAtPickUp(Fixture& f, const QString& text = QStringLiteral("王府井大街"))
{
    // Signed in, then moved to a resolved point, and only then given pick-up text, so checks that
    // need a position and a non-blank pick-up both pass.
    HomeViewController* home = f.open(true);
    home->jumpToLocation(onMap(kBeijing));
    home->ctf_from()->setText(text);
    return home;
}

// A command may be received several times; only the latest request counts, and an empty map is
// returned when there was none, so value() lookups yield invalid variants rather than failing.
QVariantMap lastParams(Fixture& f, ServiceCommand cmd)
{
    const QList<ReceivedRequest> requests = f.service.service().receivedCommand(cmd);
    return requests.isEmpty() ? QVariantMap() : requests.constLast().params;
}

} // namespace

// The home screen's actions: the next step's debounce and sign-in, its publications (re-send and quick
// call) and their replies, the follow-up alerts, and the quick-call strip and count-down.
class TestHomeActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The stamp is set before any check, so refused taps also open a new window.
    void nextStepDebounce()
    {
        Fixture f;
        // The pick-up is a single space, so every tap that gets past the debounce is refused for a
        // missing pick-up, yet still records ContinuePressed.
        HomeViewController* home = openAtPickUp(f, QStringLiteral(" "));
        home->gotoNext(home->nextButton());
        // At 1400 ms after the first tap the window is still open, so this second tap adds no
        // event.
        f.clock().advance(1400);
        home->gotoNext(home->nextButton());
        QCOMPARE(eventCount(f, "ContinuePressed"), 1);
        // At 1600 ms after the first tap the window has closed; the refused tap at 1400 ms did not
        // move the reference, so the count reaches 2.
        f.clock().advance(200);
        home->gotoNext(home->nextButton());
        QCOMPARE(eventCount(f, "ContinuePressed"), 2);
        f.clock().advance(1600);
        // A call with no sender adds no ContinuePressed event, although 1600 ms have passed since
        // the last counted tap.
        home->gotoNext(nullptr);
        QCOMPARE(eventCount(f, "ContinuePressed"), 2);
        QCOMPARE(sharedToast(), QStringLiteral("请输入起点"));
    }

    // Signed out, the tap records ContinuePressed before LoginForced, and the pick-up field keeps
    // its spaces: nothing trims it on the way to sign-in.
    void nextStepSignedOut()
    {
        Fixture f;
        HomeViewController* home = f.open(false);
        home->ctf_from()->setText(QStringLiteral(" a b "));
        home->gotoNext(home->nextButton());
        const QStringList calls = f.analytics.calls();
        const qsizetype pressed = calls.indexOf(QStringLiteral("event ContinuePressed"));
        QVERIFY(pressed >= 0);
        QVERIFY(calls.indexOf(QStringLiteral("event LoginForced")) > pressed);
        QCOMPARE(home->ctf_from()->text(), QStringLiteral(" a b "));
    }

    // record is the stored order before the reply, result is the reply's result, polling is the
    // expected polling duration taken from "pd", remembered says whether the pick-up joins the
    // stored address list, and uploaded says whether a pick-up history exists and exactly one
    // UploadMyFromTo goes out.
    void publicationAccepted_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<int>("polling");
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<bool>("uploaded");
        const QVariantMap typed { { "from", "王府井" }, { "flat", 39.9 }, { "flng", 116.4 },
            { "isEditFromLocation", 1 } };
        QVariantMap resend = typed;
        resend.insert("isresend", 1);
        QVariantMap resolved = typed;
        resolved.remove("isEditFromLocation");
        const QVariantMap reply { { "oid", "o-1" }, { "pd", 15 } };
        QTest::newRow("typed pick-up") << typed << reply << 15 << true << true;
        QTest::newRow("re-publication") << resend << reply << 15 << false << false;
        // Traced rows: a typed pick-up is remembered and uploaded; a re-publication (isresend 1)
        // does neither; without isEditFromLocation the place is uploaded but not remembered; a
        // missing "pd" gives a polling duration of 0.
        QTest::newRow("no isEditFromLocation") << resolved << reply << 15 << false << true;
        QTest::newRow("no pd") << typed << QVariantMap { { "oid", "o-1" } } << 0 << true << true;
    }

    void publicationAccepted()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QVariantMap, result);
        QFETCH(int, polling);
        QFETCH(bool, remembered);
        QFETCH(bool, uploaded);
        Fixture f;
        HomeViewController* home = openAtPickUp(f, QStringLiteral("王府井"));
        CnLoginInfo::instance()->orderInfo() = record;
        // The reply goes straight into the network callback with code 0, as if the service had
        // accepted a PublishOrder; no request is sent for it.
        home->cnNetworkEngineDataReceivedTag(nullptr,
            { { "cmd", commandNumber(ServiceCommand::PublishOrder) }, { "code", 0 }, { "result", result } }, nullptr);
        WaitViewController* wait = waitingScreen(home);
        QVERIFY(wait);
        QCOMPARE(wait->orderId(), QStringLiteral("o-1"));
        QCOMPARE(wait->pollingDuration(), polling);
        QCOMPARE(!f.names.magicAddrArray().isEmpty(), remembered);
        QCOMPARE(PinHelper::getFromArray().has_value(), uploaded);
        // The upload is sent asynchronously, so the test waits up to 5 s for it to arrive.
        if (uploaded)
            QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::UploadMyFromTo), 1, 5000);
        // One more second and a second count show that the upload goes out once only, and never
        // for a re-publication.
        f.clock().advance(1000);
        QCOMPARE(f.received(ServiceCommand::UploadMyFromTo), uploaded ? 1 : 0);
    }

    // An acceptance without an order is a failure: nothing saved, no waiting screen.
    void publicationWithoutOrder()
    {
        Fixture f;
        HomeViewController* home = openAtPickUp(f);
        CnLoginInfo::instance()->orderInfo() = { { "from", "王府井" }, { "isEditFromLocation", 1 } };
        // An accepted reply whose result is empty has no "oid", so it is treated as a failure.
        home->cnNetworkEngineDataReceivedTag(nullptr,
            { { "cmd", commandNumber(ServiceCommand::PublishOrder) }, { "code", 0 }, { "result", QVariantMap() } },
            nullptr);
        QVERIFY(!waitingScreen(home));
        QVERIFY(!PinHelper::getFromArray());
    }

    // In these rows, code 2006 is shown as an alert titled "提示" carrying the service's message,
    // while 3021 and 7061 are shown as queued toasts with fixed texts that ignore the message.
    void publicationRefused_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("toast");
        QTest::newRow("2006") << qint64(2006) << "提示" << QString();
        QTest::newRow("3021") << qint64(3021) << QString() << "您的预约时间不对哦，请检查您的本地时间";
        QTest::newRow("7061") << qint64(7061) << QString() << "发布打车失败，请重试";
    }

    // Through the local service: the HUD goes, whatever the refusal.
    void publicationRefused()
    {
        QFETCH(qint64, code);
        QFETCH(QString, alert);
        QFETCH(QString, toast);
        Fixture f;
        HomeViewController* home = openAtPickUp(f);
        // The local publishing service is set to refuse with this code and message, so reSendOrder
        // makes a real request and the refusal comes back asynchronously.
        f.service.service().publishing().setRefusal(
            PublishingService::Refusal { code, QStringLiteral("今日发单过多") });
        // An stime of 300000 with issnd 0 is the "immediate text" case of reSend, so this record
        // is re-sent as a PublishOrder.
        CnLoginInfo::instance()->orderInfo() = { { "stime", 300000.0 }, { "issnd", 0 }, { "from", "王府井" } };
        home->reSendOrder();
        // isPublishing turns true as soon as the request leaves and false once the reply has been
        // handled.
        QVERIFY(home->isPublishing());
        QTRY_VERIFY_WITH_TIMEOUT(!home->isPublishing(), 5000);
        f.clock().advance(1000);
        QVERIFY(!ProgressHudAdditions::HUDisShowing(home->window()));
        if (!alert.isEmpty()) {
            QVERIFY(home->openAlert());
            QCOMPARE(home->openAlert()->title(), alert);
            QCOMPARE(home->openAlert()->message(), QStringLiteral("今日发单过多"));
        } else {
            QStringList texts;
            // Toasts queue behind one another, so the whole queue is searched, not only the shared
            // toast; on failure the joined texts show what was there.
            for (CnToastView* queued : CnToastView::queuedToasts())
                texts.append(queued->textLabel()->text());
            QVERIFY2(texts.contains(toast), qPrintable(texts.join('|')));
        }
    }

    void reSend_data()
    {
        QTest::addColumn<QVariant>("stime");
        QTest::addColumn<int>("issnd");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<double>("sentStime");
        QTest::addColumn<bool>("opensScreen");
        // Rows are built as offsets from a fresh ManualScheduler's now(), which puts the 1200 s
        // boundary on both sides: +1200 s is sent as a PublishDateOrder with its own stime, while
        // +1199 s goes out as a PublishOrder with stime 600000.
        const qint64 now = ManualScheduler().now();
        const int none = 0;
        const int order = int(commandNumber(ServiceCommand::PublishOrder));
        const int booked = int(commandNumber(ServiceCommand::PublishDateOrder));
        QTest::newRow("immediate text") << QVariant(300000.0) << 0 << order << 300000.0 << false;
        QTest::newRow("booked voice") << QVariant(double(now + 3600000)) << 1 << none << 0.0 << false;
        QTest::newRow("+1200 s") << QVariant(double(now + 1200000)) << 0 << booked << double(now + 1200000) << false;
        QTest::newRow("+1199 s") << QVariant(double(now + 1199000)) << 0 << order << 600000.0 << false;
        // A past stime, a missing stime or exactly 600000 sends nothing and opens the destination
        // screen instead; a booked spoken request sends nothing and opens no screen.
        QTest::newRow("passed") << QVariant(double(now - 1000)) << 0 << none << 0.0 << true;
        QTest::newRow("no stime") << QVariant() << 0 << none << 0.0 << true;
        QTest::newRow("600000") << QVariant(600000.0) << 0 << none << 0.0 << true;
    }

    void reSend()
    {
        QFETCH(QVariant, stime);
        QFETCH(int, issnd);
        QFETCH(int, cmd);
        QFETCH(double, sentStime);
        QFETCH(bool, opensScreen);
        Fixture f;
        HomeViewController* home = openAtPickUp(f);
        QVariantMap record { { "from", "王府井" }, { "to", "北京站" }, { "issnd", issnd }, { "isnormalorder", false } };
        if (stime.isValid())
            record.insert("stime", stime);
        CnLoginInfo::instance()->orderInfo() = record;
        home->reSendOrder();
        // The stored record is marked as a re-send in every row, including those that send
        // nothing.
        QCOMPARE(CnLoginInfo::instance()->orderInfo().value("isresend").toInt(), 1);
        auto* screen = qobject_cast<DestinationViewController*>(home->navigationController()->topViewController());
        QCOMPARE(screen != nullptr, opensScreen);
        if (screen) {
            // The destination field is filled from the record's "to" only after a delay, so a
            // second passes before it is read.
            f.clock().advance(1000);
            QCOMPARE(screen->destTextField()->text(), QStringLiteral("北京站"));
        }
        // isPublishing is true exactly in the rows that expect a command.
        QCOMPARE(home->isPublishing(), cmd != 0);
        if (cmd == 0)
            return;
        const ServiceCommand sent = ServiceCommand(cmd);
        QTRY_COMPARE_WITH_TIMEOUT(f.received(sent), 1, 5000);
        const QVariantMap params = lastParams(f, sent);
        QCOMPARE(params.value("isresend").toInt(), 1);
        // The stime sent can differ from the one stored: the +1199 s row sends 600000.
        QCOMPARE(params.value("stime").toDouble(), sentStime);
        QTRY_VERIFY_WITH_TIMEOUT(waitingScreen(home), 5000);
    }

    // An immediate spoken request goes out again as a form with its stored clip.
    void reSendVoice()
    {
        Fixture f;
        HomeViewController* home = openAtPickUp(f);
        // The temporary file holds a short audio clip whose name is stored as the audio file; it
        // is closed before use so its bytes are written out.
        QTemporaryFile clip;
        QVERIFY(clip.open());
        clip.write(QByteArray("#!AMR\n") + QByteArray(32, '\x3c'));
        clip.close();
        CnLoginInfo::instance()->setAudioFile(clip.fileName());
        CnLoginInfo::instance()->orderInfo() = { { "stime", 300000.0 }, { "issnd", 1 }, { "from", "王府井" } };
        home->reSendOrder();
        QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::PublishOrder), 1, 5000);
        const ReceivedRequest sent = f.service.service().receivedCommand(ServiceCommand::PublishOrder).constLast();
        // A spoken request goes out as a multipart form with exactly one file, so isresend arrives
        // as the text "1" rather than as a number.
        QVERIFY(sent.isMultipart);
        QCOMPARE(sent.files.size(), 1);
        QCOMPARE(sent.params.value("isresend").toString(), QStringLiteral("1"));
    }

    void orderExpired_data()
    {
        QTest::addColumn<bool>("immediate");
        QTest::addColumn<int>("buttons");
        // An immediate order's expiry alert has two buttons and carries kReSendAlertTag; a booked
        // order's alert has one button and tag 0.
        QTest::newRow("immediate") << true << 2;
        QTest::newRow("booked") << false << 1;
    }

    void orderExpired()
    {
        QFETCH(bool, immediate);
        QFETCH(int, buttons);
        Fixture f;
        HomeViewController* home = openAtPickUp(f);
        CnLoginInfo::instance()->orderInfo() = { { "isnormalorder", immediate } };
        home->orderDidExpired();
        QVERIFY(home->openAlert());
        QCOMPARE(home->openAlert()->title(), QStringLiteral("暂时没有司机接单"));
        QCOMPARE(home->openAlert()->numberOfButtons(), buttons);
        QCOMPARE(home->openAlert()->tag(), immediate ? HomeViewController::kReSendAlertTag : 0);
    }

    // Calls cannot be placed here: the passenger reads the number the dial rule chose.
    void callDriver_data()
    {
        QTest::addColumn<QString>("passenger");
        QTest::addColumn<QString>("driverCode");
        QTest::addColumn<QString>("shown");
        // Traced rows: 86 with 86 shows the bare number; 852 with 86 puts 86 in front; an empty
        // driver code with 852 also shows 86 in front; with no passenger code the bare number is
        // shown even for a driver code of 852.
        QTest::newRow("86/86") << "86"
                               << "86"
                               << "13800000000";
        QTest::newRow("852/86") << "852"
                                << "86"
                                << "8613800000000";
        QTest::newRow("empty driver code") << "852"
                                           << ""
                                           << "8613800000000";
        QTest::newRow("no passenger code") << QString() << "852"
                                           << "13800000000";
    }

    void callDriver()
    {
        QFETCH(QString, passenger);
        QFETCH(QString, driverCode);
        QFETCH(QString, shown);
        Fixture f;
        HomeViewController* home = openAtPickUp(f);
        CnLoginInfo::instance()->setPersonInfo(
            passenger.isNull() ? QVariantMap() : QVariantMap { { "countrycode", passenger } });
        // An incomplete trip's comment opens an offer alert titled "温馨提示"; button 1 accepts it,
        // and because calls cannot be placed a second alert shows the number.
        home->commentFinished({ { "iscomplete", false }, { "eval", 7 }, { "driver_phone", "13800000000" },
            { "driver_countrycode", driverCode } });
        AlertView* offer = home->openAlert();
        QVERIFY(offer);
        QCOMPARE(offer->title(), QStringLiteral("温馨提示"));
        home->alertViewClickedButtonAtIndex(offer, 1);
        QVERIFY(home->openAlert());
        QCOMPARE(home->openAlert()->title(),
            QStringLiteral("您的设备不支持电话功能，司机师傅的电话是%1，请及时联系师傅").arg(shown));
        // Whatever number is shown, the stored driver phone stays the bare number without a
        // country prefix.
        QCOMPARE(home->driverPhone(), QStringLiteral("13800000000"));
    }

    // Signed out, a quick call goes to the sign-in with no place event; a bad pick-up publishes nothing.
    void quickCallGates_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("located");
        QTest::addColumn<QString>("toast");
        QTest::newRow("signed out") << false << "王府井" << true << QString();
        QTest::newRow("empty") << true << "" << true << "请输入起点地址";
        QTest::newRow("one character") << true << " 王 " << true << "起点地址太短啦";
        QTest::newRow("no position") << true << "王府井" << false << "无法获取当前地址，请移动地图调整自己的位置";
    }

    void quickCallGates()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, text);
        QFETCH(bool, located);
        QFETCH(QString, toast);
        Fixture f;
        HomeViewController* home = f.open(signedIn);
        // The "no position" row never jumps to a location, so the home screen has no resolved
        // point.
        if (located)
            home->jumpToLocation(onMap(kBeijing));
        home->ctf_from()->setText(text);
        // A place is stored for type 0 in every row, so what stops the call is the gate under test
        // and not a missing place.
        PinHelper::saveLocationSelIndex(
            QVariantMap { { "name", "王府井" }, { "address", "东城区" }, { "lat", 39.91 }, { "lng", 116.41 } }, 0);
        home->quickCallTaxi(0);
        // GoHomePressed is recorded whenever the user is signed in, even if the pick-up is then
        // refused; LoginForced only when signed out.
        QCOMPARE(f.eventRecorded("GoHomePressed"), signedIn);
        QCOMPARE(f.eventRecorded("LoginForced"), !signedIn);
        if (!toast.isEmpty())
            QCOMPARE(sharedToast(), toast);
        // Whatever the gate, no count-down starts and nothing is published.
        QVERIFY(!home->countDownView());
        QVERIFY(!home->isPublishing());
    }

    // The third confirmed quick call counts down, publishes and counts; the fourth goes out at once. A quick
    // call is a new request, so what a re-publication left behind goes.
    void quickCallCountsDown()
    {
        Fixture f;
        HomeViewController* home = openAtPickUp(f);
        PinHelper::saveLocationSelIndex(
            QVariantMap { { "name", "王府井" }, { "address", "东城区" }, { "lat", 39.91 }, { "lng", 116.41 } }, 0);
        // Two earlier warnings for id 1001 make this quick call the third one, which counts down;
        // once it is published, no further warning is needed.
        PinHelper::setWarnQuickCallTaxi(QStringLiteral("1001"));
        PinHelper::setWarnQuickCallTaxi(QStringLiteral("1001"));
        // A record left behind by a re-publication: a re-send flag, a far stime, a spoken request
        // and destination coordinates, which the quick call must all replace.
        CnLoginInfo::instance()->orderInfo() = { { "isresend", 1 }, { "stime", 1.8e12 }, { "isnormalorder", false },
            { "issnd", 1 }, { "tlat", 40.0 }, { "tlng", 117.0 } };
        home->quickCallTaxi(0);
        QVERIFY(home->countDownView());
        // At 5300 ms nothing has gone out yet; by 5500 ms the request is out, matching the 5.4 s
        // report in countDownTimes.
        f.clock().advance(5300);
        QVERIFY(!home->isPublishing());
        f.clock().advance(200);
        QVERIFY(home->isPublishing());
        QVERIFY(!PinHelper::isNeedWarnQuickCallTaxi(QStringLiteral("1001")));
        QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::PublishOrder), 1, 5000);
        const QVariantMap params = lastParams(f, ServiceCommand::PublishOrder);
        // The quick call is sent as an immediate text request (stime 300000, issnd 0) to the
        // stored place's name and coordinates, without isresend.
        QCOMPARE(params.value("stime").toDouble(), 300000.0);
        QCOMPARE(params.value("isnormalorder").toBool(), true);
        QCOMPARE(params.value("issnd").toInt(), 0);
        QCOMPARE(params.value("to").toString(), QStringLiteral("王府井"));
        QVERIFY(!params.contains("isresend"));
        QCOMPARE(params.value("tlat").toDouble(), 39.91);
        QTRY_VERIFY_WITH_TIMEOUT(waitingScreen(home), 5000);
        // The strip's current location takes the stored place's name under "addr".
        QCOMPARE(home->qcView()->currentLocation().value("addr").toString(), QStringLiteral("王府井"));
    }

    // After an accepted quick call the histories go up as stored: a list the phone does not hold (its download
    // failed or is still under way) is left out, so the service keeps its copy.
    void quickCallUploadsTheStoredHistories_data()
    {
        QTest::addColumn<QStringList>("pickUps");
        QTest::addColumn<QVariant>("destinations");
        QTest::addColumn<QStringList>("uploadedPickUps");
        const QVariantList oneDestination { QVariantMap { { "addr", "北京站" }, { "pin", 1 } } };
        // Traced rows: with no pick-up history only the new pick-up goes up; otherwise a pinned
        // entry ("*" in the stored text, without it in the upload) leads, the new pick-up follows,
        // and the unpinned entries come after.
        QTest::newRow("no histories") << QStringList() << QVariant() << QStringList { "王府井大街" };
        QTest::newRow("no destination history")
            << QStringList { "Place 1" } << QVariant() << QStringList { "王府井大街", "Place 1" };
        QTest::newRow("empty destination history")
            << QStringList { "Place 1" } << QVariant(QVariantList()) << QStringList { "王府井大街", "Place 1" };
        QTest::newRow("both histories") << QStringList { "Place 1*" } << QVariant(oneDestination)
                                        << QStringList { "Place 1", "王府井大街" };
        QTest::newRow("ten pick-ups, the pinned one last") << numbered(9) + QStringList { "Place 10*" } << QVariant()
                                                           << QStringList { "Place 10", "王府井大街" } + numbered(8);
    }

    void quickCallUploadsTheStoredHistories()
    {
        QFETCH(QStringList, pickUps);
        QFETCH(QVariant, destinations);
        QFETCH(QStringList, uploadedPickUps);
        Fixture f;
        if (!pickUps.isEmpty())
            storeHistory(pickUps);
        if (destinations.isValid())
            PinHelper::setToAddr2(destinations);
        PinHelper::saveLocationSelIndex(
            QVariantMap { { "name", "王府井" }, { "address", "东城区" }, { "lat", 39.91 }, { "lng", 116.41 } }, 0);
        HomeViewController* home = f.openWithQuickCalls();
        Button* homeButton = home->qcView()->button(0);
        QWidget* top = home->window();
        // The button must be the topmost widget at its centre, or the real click below would land
        // on something else.
        QCOMPARE(top->childAt(homeButton->mapTo(top, homeButton->rect().center())), homeButton);
        // Clicked through the window, so the whole path from a touch to the upload is exercised.
        clickInWindow(homeButton);
        QTRY_VERIFY_WITH_TIMEOUT(waitingScreen(home), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::UploadMyFromTo), 1, 5000);

        const QVariantMap params = lastParams(f, ServiceCommand::UploadMyFromTo);
        // The upload carries the id 1001, the same id used for the quick-call warnings in other
        // tests.
        QCOMPARE(params.value("pid").toString(), QStringLiteral("1001"));
        QStringList texts;
        for (const QVariant& entry : params.value("fromarray").toList())
            texts.append(entry.toMap().value("addr").toString());
        QCOMPARE(texts, uploadedPickUps);
        QCOMPARE(params.contains("toarray"), destinations.isValid());
        if (destinations.isValid())
            QCOMPARE(params.value("toarray").toList().size(), destinations.toList().size());
    }

    // A place not stored yet is chosen in the search panel first; while the panel is up, quick calls wait.
    void quickCallWithoutPlace()
    {
        Fixture f;
        HomeViewController* home = openAtPickUp(f);
        PinHelper::saveLocationSelIndex(
            QVariantMap { { "name", "王府井" }, { "address", "东城区" }, { "lat", 39.91 }, { "lng", 116.41 } }, 0);
        // Only type 0 has a stored place, so type 1 opens the search panel on index 1 with the
        // quick tip.
        home->quickCallTaxi(1);
        QVERIFY(home->searchView());
        QCOMPARE(home->searchView()->sel_index(), 1);
        QVERIFY(home->searchView()->showQuickTip());
        // Type 0 has a place, but with the panel up it is ignored: no event, no count-down,
        // nothing published.
        home->quickCallTaxi(0);
        QCOMPARE(eventCount(f, "GoHomePressed"), 0);
        QVERIFY(!home->countDownView());
        QVERIFY(!home->isPublishing());
    }

    // Per button: 0 and 1.6 s pass, 1.0 s does not (nor moves the reference); exactly 1.5 s is still inside.
    void stripDebounce()
    {
        // Trace: at 0 ms home passes; at 1000 ms home is refused while button 1 passes on its own
        // clock; at 1600 ms home passes, since the refusal did not move its reference; at 3100 ms,
        // 1.5 s after its last pass, home is refused.
        TestEnvironment env;
        RecordingQuickCall delegate;
        QuickCallTaxiView strip(QRect(65, 400, 190, 50), &delegate);
        Button* home = strip.button(0);
        strip.QuickGo(home);
        env.scheduler().advance(1000);
        strip.QuickGo(home);
        strip.QuickGo(strip.button(1));
        env.scheduler().advance(600);
        strip.QuickGo(home);
        env.scheduler().advance(1500);
        strip.QuickGo(home);
        QCOMPARE(delegate.types, QList<int>({ 0, 1, 0 }));
    }

    void stripRises()
    {
        TestEnvironment env;
        QuickCallTaxiView strip(QRect(65, 400, 190, 50), nullptr);
        // Before showing, button 2 sits at y 50, just below the strip's 50-point-high frame.
        QCOMPARE(strip.button(2)->geometry(), QRect(140, 50, 50, 50));
        strip.showQuickButtonDelayDelayShow(0.6, 0);
        QVERIFY(strip.isShowIng());
        // After 150 ms button 0 has started to rise while button 2 has not, so the buttons rise
        // one after another; by 850 ms all three rest at y 0.
        env.scheduler().advance(150);
        QVERIFY(strip.button(0)->y() < 50);
        QCOMPARE(strip.button(2)->y(), 50);
        env.scheduler().advance(700);
        for (int type = 0; type < 3; ++type)
            QCOMPARE(strip.button(type)->y(), 0);
    }

    // "取消" tapped on the window at any moment of the count, a finger resting on it across a tick, the last
    // tick or the moment the request would go out, drops the quick call: nothing is published or counted
    // and the count-down goes. Only a finger slid off "取消" before it lifts lets the count run out.
    void countDownCancelTapped_data()
    {
        // pressAt is when, after the quick call, the finger goes down on "取消"; heldMs is how long
        // it stays before lifting or sliding; slidOff moves it 100 points below before release;
        // published is the expected outcome.
        QTest::addColumn<int>("pressAt");
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<bool>("slidOff");
        QTest::addColumn<bool>("published");
        QTest::newRow("at once") << 0 << 0 << false << false;
        QTest::newRow("right at the tick of 3") << 2000 << 0 << false << false;
        QTest::newRow("across the tick of 3") << 1950 << 100 << false << false;
        QTest::newRow("while 3 pops") << 2250 << 150 << false << false;
        QTest::newRow("right at the last tick") << 5000 << 0 << false << false;
        QTest::newRow("across the last tick") << 4950 << 100 << false << false;
        QTest::newRow("held from 1 past the report") << 4900 << 1000 << false << false;
        QTest::newRow("held from the fade past the report") << 5150 << 400 << false << false;
        QTest::newRow("held from the fade past the removal") << 5150 << 2000 << false << false;
        // The times follow countDownTimes: digits at 0 to 4 s and the report at 5.4 s, so 5399 ms
        // is the last moment before the report.
        QTest::newRow("just before the report") << 5399 << 0 << false << false;
        QTest::newRow("slid off after resting on 3") << 2000 << 4000 << true << true;
        QTest::newRow("slid off after resting past the report") << 5150 << 400 << true << true;
    }
    void countDownCancelTapped()
    {
        QFETCH(int, pressAt);
        QFETCH(int, heldMs);
        QFETCH(bool, slidOff);
        QFETCH(bool, published);
        Fixture f;
        HomeViewController* home = openAtPickUp(f);
        PinHelper::saveLocationSelIndex(
            QVariantMap { { "name", "王府井" }, { "address", "东城区" }, { "lat", 39.91 }, { "lng", 116.41 } }, 0);
        PinHelper::setWarnQuickCallTaxi(QStringLiteral("1001"));
        PinHelper::setWarnQuickCallTaxi(QStringLiteral("1001"));
        home->quickCallTaxi(0);
        QPointer<CountDownView> countDown = home->countDownView();
        QVERIFY(countDown);
        f.clock().advance(pressAt);
        QWindow* window = home->window()->windowHandle();
        Button* cancel = countDown->btnCancle();
        // Mouse events go to the QWindow, so the button's centre is mapped into the top widget's
        // coordinates.
        const QPoint onCancel = cancel->mapTo(home->window(), cancel->rect().center());
        const QPoint offCancel = onCancel + QPoint(0, 100);
        QTest::mousePress(window, Qt::LeftButton, {}, onCancel);
        f.clock().advance(heldMs);
        if (slidOff) {
            QTest::mouseMove(window, offCancel);
            f.clock().advance(100);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, slidOff ? offCancel : onCancel);
        // Ten seconds cover the report and the view's removal; the view is destroyed by deferred
        // deletion, so posted deletions are flushed before the QPointer is checked.
        f.clock().advance(10000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!countDown);
        QVERIFY(!home->countDownView());
        QCOMPARE(home->isPublishing(), published);
        // A dropped quick call keeps the warning for 1001 pending; only a published one clears it.
        QCOMPARE(PinHelper::isNeedWarnQuickCallTaxi(QStringLiteral("1001")), !published);
        if (published)
            QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::PublishOrder), 1, 5000);
    }

    // Digits at 0, 1, 2, 3, 4 s; the report 5.4 s after the start; a pause keeps the digit on screen.
    void countDownTimes()
    {
        TestEnvironment env;
        RecordingCountDown delegate;
        QWidget screen;
        auto* view = new CountDownView(QRect(0, 0, 320, 480), &screen);
        view->setDelegate(&delegate);
        view->setCustomTag(kHomePlace);
        view->reStartCountDown();
        // The count starts at 5 with the first count image; at 2000 ms it has stepped down to 3.
        QCOMPARE(view->currentIndex(), 5);
        QCOMPARE(view->imgvTemp(), view->imgvCount1());
        env.scheduler().advance(2000);
        QCOMPARE(view->currentIndex(), 3);
        // While the app is inactive the count does not move, even across 60 s of scheduler time.
        NotificationCenter::defaultCenter()->postNotificationName(Application::kWillResignActiveNotification, nullptr);
        env.scheduler().advance(60000);
        QCOMPARE(view->currentIndex(), 3);
        // Becoming active ticks at once from 3 to 2 and swaps the image, so the report comes after
        // 2000 + 1000 + 1400 ms of running time.
        NotificationCenter::defaultCenter()->postNotificationName(Application::kDidBecomeActiveNotification, nullptr);
        QCOMPARE(view->currentIndex(), 2);
        QCOMPARE(view->imgvTemp(), view->imgvCount());
        env.scheduler().advance(1000);
        QCOMPARE(view->currentIndex(), 1);
        env.scheduler().advance(1399);
        QVERIFY(delegate.places.isEmpty());
        // Becoming active after the last tick starts nothing: one report per count-down.
        NotificationCenter::defaultCenter()->postNotificationName(Application::kDidBecomeActiveNotification, nullptr);
        env.scheduler().advance(1);
        QCOMPARE(delegate.places, QList<QVariantMap>({ kHomePlace }));
        // Three more seconds bring no second report, and the view removes itself through deferred
        // deletion.
        env.scheduler().advance(3000);
        QCOMPARE(delegate.places.size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(screen.findChildren<CountDownView*>().isEmpty());
    }

    void countDownCancel()
    {
        TestEnvironment env;
        RecordingCountDown delegate;
        QWidget screen;
        QPointer<CountDownView> view = new CountDownView(QRect(0, 0, 320, 480), &screen);
        // The shade is moved onto the screen so it is no longer a child of the view; the test
        // checks that a cancel deletes it as well.
        QPointer<QWidget> shade = view->viewBg();
        shade->setParent(&screen);
        view->setDelegate(&delegate);
        view->setCustomTag(kHomePlace);
        view->reStartCountDown();
        // Cancelled 1.5 s in; 200 ms then lets the view close before deletions are flushed.
        env.scheduler().advance(1500);
        view->btnCancle()->click();
        env.scheduler().advance(200);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!view);
        QVERIFY(!shade);
        // Ten more seconds pass with no report, so the cancel also stopped the pending tick.
        env.scheduler().advance(10000);
        QVERIFY(delegate.places.isEmpty());
    }
};

// QTEST_MAIN supplies main() and the application object; the moc include is needed because the
// Q_OBJECT test class is declared in this .cpp.
QTEST_MAIN(TestHomeActions)
#include "tst_homeactions.moc"
