#include "app/AppDelegate.h"
#include "app/GuidesViewController.h"
#include "app/PushSession.h"
#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "foundation/AdvManager.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/QVSockCenter.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/ui/CnToastView.h"
#include "foundation/ui/TermsViewController.h"
#include "foundation/ui/WebPageFactory.h"
#include "platform/Analytics.h"
#include "platform/AppNetwork.h"
#include "platform/AppSettings.h"
#include "platform/IdleTimer.h"
#include "platform/LocalNotifications.h"
#include "platform/MessengerClient.h"
#include "platform/QtKeychainStore.h"
#include "platform/QueuedKeychain.h"
#include "platform/RemoteNotifications.h"
#include "platform/ShareKit.h"
#include "platform/SystemSound.h"
#include "platform/UserDefaults.h"
#include "platform/Vibration.h"
#include "platform/map/LocationManager.h"
#include "platform/map/MapSettings.h"
#include "platform/views/Animation.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/MapAnnotation.h"
#include "platform/views/MapPinView.h"
#include "platform/views/MapView.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/PickerView.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewCell.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "program/Program.h"
#include "promo/AboutViewController.h"
#include "promo/ProfileViewController.h"
#include "ride/DestinationViewController.h"
#include "ride/HomeLeftViewController.h"
#include "ride/HomeViewController.h"
#include "ride/NearbyTaxiState.h"
#include "ride/PinHelper.h"
#include "ride/QuickCallTaxiView.h"
#include "ride/WaitViewController.h"
#include "tests/e2e/AnswersOnTheirWay.h"
#include "tests/e2e/UserAtWindow.h"
#include "tests/support/KeychainCall.h"
#include "tests/support/KeyringDaemon.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/ScriptedDesktop.h"
#include "tests/support/StandInPrompter.h"
#include "tools/localservice/ChatReplies.h"
#include "tools/localservice/LocalPushServer.h"
#include "tools/localservice/ReceivedRequest.h"
#include "tools/localservice/ScriptedDriver.h"
#include "trip/ChatControlView.h"
#include "trip/ChatListModel.h"
#include "trip/ChatMainViewController.h"
#include "trip/ChatTableHeadView.h"
#include "trip/HistoryListModel.h"
#include "trip/HistoryViewController.h"
#include "trip/HistroyTableCell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace lantu;

// A step of the user's path: on failure, or when the answers it waited for did not come, a picture of the windows
// and the texts they show. A step that holds begins the next one.
#define STEP(condition, step)                                                                                          \
    do {                                                                                                               \
        if (!(condition) || !m_user.lateAnswers().isEmpty())                                                           \
            return fail(step);                                                                                         \
        m_user.beginStep();                                                                                            \
    } while (false)

// A step in a helper failed, which returns from the helper only: the test ends there too.
#define STOP_AFTER_A_FAILED_STEP()                                                                                     \
    do {                                                                                                               \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

namespace {

// One fix in the service's city, as the position source gives it.
const QByteArray kPosition = "$GPGGA,083000.00,3954.4740,N,11624.6480,E,1,09,0.9,48.0,M,-8.0,M,,*48\n"
                             "$GPRMC,083000.00,A,3954.4740,N,11624.6480,E,9.7,0.0,150624,,,A*59\n";
constexpr qint64 kAcceptDelayMs = 20000;
// Where the title bar's left and right buttons sit.
const QPoint kLeftTitleButton(32, 42);
const QPoint kRightTitleButton(288, 42);
// A point of the home screen left in sight beside the open right menu.
const QPoint kUncoveredHomeStrip(40, 300);
// Where the conversation list's handle sits on its top edge.
const QPoint kListHandle(160, 12);
const QString kMobile = QStringLiteral("13912345678");
const QString kNicknameTitle = QStringLiteral("填写昵称，方便司机联系您");

// What the passenger does on the window while the start waits for the keychain, each step including the last.
enum class Meanwhile { Nothing, Opened, CodeAsked, SignInSent };
// However the keychain is (slow, locked, waiting on its prompt, missing), the window shows within this much real
// time of the start.
constexpr qint64 kFirstFrameMs = 3000;
// How long a step waits in real time for a process it started to end: a bound for a loaded machine.
constexpr int kProcessBoundMs = 30000;
const QString kSessionUnreadText = QString::fromUtf8(AppDelegate::kSessionUnreadText);
const QString kSessionNotKeptText = QString::fromUtf8(AppDelegate::kSessionNotKeptText);
const QString kEarlierSessionNotKeptText = QString::fromUtf8(AppDelegate::kEarlierSessionNotKeptText);

// Measures how long the main thread goes without running its event loop, by a timer that should fire every 10 ms
// of real time.
class LoopGaps final
{
public:
    LoopGaps()
    {
        m_timer.setInterval(10);
        QObject::connect(
            &m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_sinceLast.restart()); });
        m_sinceLast.start();
        m_timer.start();
    }
    qint64 longestMs() const { return std::max(m_longest, m_sinceLast.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

// A client configuration whose "result" holds a value nested `depth` levels deep, as anyone on the plain-HTTP
// path could send.
QByteArray deepClientConfiguration(int depth)
{
    return R"({"cmd":50110,"code":0,"msg":"","result":{"penb":"1","money":"5","cpenb":"0","deep":)"
        + QByteArray(R"({"in":)").repeated(depth - 2) + R"("x")" + QByteArray("}").repeated(depth - 2) + "}}";
}

// What a passenger keeps between starts: the session, the pick-up and destination histories and the quick-call
// places.
QVariantMap passengersData()
{
    const UserDefaults* defaults = UserDefaults::standardUserDefaults();
    return { { "uid", CnLoginInfo::instance()->uid() }, { "token", CnLoginInfo::instance()->token() },
        { PinHelper::kFromKey, defaults->objectForKey(PinHelper::kFromKey) },
        { PinHelper::kToKey, defaults->objectForKey(PinHelper::kToKey) },
        { PinHelper::kQuickLocationKey, defaults->objectForKey(PinHelper::kQuickLocationKey) } };
}

} // namespace

Q_DECLARE_METATYPE(Meanwhile)

// A passenger's whole ride through the app as the program puts it together, against the local test service
// and its driver, in the phone-sized window: every step is a click or a key sent to the window where the
// user would act, and time moves on the manual clock.
class TestWholeRide : public QObject
{
    Q_OBJECT

private:
    LocalServiceFixture m_service;
    LocalPushServer m_push;
    QVSockCenter m_socket;
    IdleTimer m_idle;
    LocalNotifications m_notifications;
    SystemSound m_sound;
    RemoteNotifications m_remote;
    ShareKit m_share;
    MessengerClient m_messenger;
    Analytics m_analytics;
    AdvManager m_adverts;
    Vibration m_vibration;
    ScriptedDriver m_driver { m_service.service(), m_push };
    ChatReplies m_chatReplies { m_service.service(), m_driver };
    std::unique_ptr<Application> m_application;
    std::unique_ptr<Program> m_program;
    // The app's requests whose answers the clock waits for.
    AnswersOnTheirWay m_answers { AppNetwork::manager(), m_service.service() };
    UserAtWindow m_user { m_service.env().scheduler(), [this] { return m_answers.requests(); } };
    QString m_smsCode;
    // How many passengers other than the first one signed in.
    int m_otherPassengers = 0;
    // The desktop's own keyring and its prompter, in a run that has a session bus of its own for them
    // (LANTU_TEST_OWN_KEYRING); otherwise the keychain's entries are in memory.
    std::unique_ptr<StandInPrompter> m_prompter;
    std::unique_ptr<KeyringDaemon> m_keyring;

    QString shots() const { return QStringLiteral("e2e"); }

    // The screen of that type on show in the app's window.
    template <typename Screen> Screen* screen() const
    {
        for (Screen* candidate : m_program->delegate().window()->findChildren<Screen*>()) {
            if (UserAtWindow::isShown(candidate) || candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    // A row of a list lies whole in the list's viewport and its centre is not under anything outside the list
    // (the list's own keyboard catcher lies over its rows while the keyboard is up).
    static bool rowInSight(QListView* list, int row)
    {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QWidget* viewport = list->viewport();
        if (!viewport->rect().contains(rect))
            return false;
        QWidget* hit = UserAtWindow::widgetAt(viewport, rect.center());
        return hit == list || list->isAncestorOf(hit);
    }

    int taxiAsks() { return int(m_service.service().receivedCommand(ServiceCommand::GetNearbyDriversBefore).size()); }

    // The taxi markers standing on the home map within its bounds.
    static qsizetype taxisOnTheMap(HomeViewController* home)
    {
        MapView* map = home->mapView();
        const QRectF bounds(QPointF(), QSizeF(map->size()));
        qsizetype count = 0;
        for (MapPinView* view : map->annotationViews()) {
            const MapAnnotation* annotation = view->annotation();
            count += annotation != home->userAnnotation() && !view->isHidden()
                && bounds.contains(map->convertCoordinateToPoint(annotation->coordinate()));
        }
        return count;
    }

    // The home screen on show again asks for the taxis around its pin; its map shows them, as many as the
    // ticker counts.
    void homeShowsTheTaxisAround(int asked)
    {
        STEP(m_user.waitUntil([&] { return taxiAsks() > asked; }), "home asks for the taxis again");
        HomeViewController* home = screen<HomeViewController>();
        STEP(home && m_user.waitUntil([home] { return home->taxis().status() == NearbyTaxiState::StatusAnswered; }),
            "the taxis are answered");
        const qsizetype taxis = home->driversLocationList().size();
        STEP(taxis > 0 && taxisOnTheMap(home) == taxis, "the taxis stand on the map");
        STEP(m_user.waitFor(QStringLiteral("您附近有%1辆空车").arg(taxis), 30000), "the ticker counts them");
    }

    void launch()
    {
        m_program.reset();
        m_application.reset();
        m_application = std::make_unique<Application>();
        Application::setSharedApplication(m_application.get());
        m_program = std::make_unique<Program>();
        m_program->launch(*m_application, QString(), false);
    }

    // The window's close button, then the app started again over the files it kept.
    void closeAndStartAgain()
    {
        m_user.closeWindow(m_program->delegate().window());
        m_program.reset();
        m_service.env().restart();
        launch();
    }

    // This start's push channel signed in, the clock standing still, and then the second after which a kept
    // waiting ride comes back gone by.
    bool pastThePushSignIn()
    {
        const PushSession* push = m_program->delegate().pushSession();
        if (!m_user.waitWithoutTime([push] { return push->isTcpAuthed(); }))
            return false;
        m_user.wait(2000);
        return true;
    }

    enum class List { Closed, Open };

    // The home screen's pick-up field holds the address, which "下一步" takes: a start, or the screen's
    // return, may still be finding it, or the lookup may have given up for now ("请输入起点").
    bool pickUpInTheField()
    {
        const HomeViewController* home = screen<HomeViewController>();
        const QStringList shown = UserAtWindow::shownTexts();
        return home && !home->ctf_from()->text().isEmpty() && !shown.contains(QStringLiteral("获取中..."))
            && !shown.contains(QStringLiteral("获取地址中..."));
    }

    // The passenger waits for the pick-up address before "下一步": without it, the app asks for one.
    void nextFromHome()
    {
        STEP(m_user.waitUntil([this] { return pickUpInTheField(); }, 30000), "the pick-up address");
        STEP(m_user.click(QStringLiteral("下一步")), "下一步");
    }

    // From the home screen: "下一步", the destination typed in, "发布打车", up to the waiting screen. The
    // destination's suggestions are closed by the return key first, or left open: "发布打车" shows below
    // their rows, and its click ends the editing and publishes.
    void publish(const QString& destination, const QString& picture = QString(), List list = List::Closed)
    {
        nextFromHome();
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.waitFor(QStringLiteral("终点和时间")), "the destination screen");
        STEP(m_user.click(QStringLiteral("请输入目的地")), "the destination field");
        m_user.type(destination);
        if (list == List::Open) {
            STEP(m_user.waitUntil([this, destination] { return suggestionsShown(destination); }), "the suggestions");
        } else {
            m_user.pressReturn();
        }
        m_user.wait(500);
        if (!picture.isEmpty())
            UserAtWindow::snapshot(shots(), picture);
        STEP(m_user.click(QStringLiteral("发布打车")), "发布打车");
        STEP(m_user.waitFor(QStringLiteral("等待司机接单")), "the waiting screen");
        const QList<ReceivedRequest> published = m_service.service().receivedCommand(ServiceCommand::PublishOrder);
        STEP(!published.isEmpty() && published.last().params.value(QStringLiteral("to")) == destination,
            "the typed destination is published");
    }

    // The destination screen's list shows the suggestions for the typed text (every row starts with it, which
    // the popular destinations do not), its first row in sight.
    bool suggestionsShown(const QString& typed) const
    {
        auto* publishing = screen<DestinationViewController>();
        TableView* list = publishing ? publishing->destTableView() : nullptr;
        if (!list || !list->isVisible() || list->numberOfRows() == 0)
            return false;
        const QVariantList rows = publishing->showList();
        const bool suggested = std::all_of(
            rows.cbegin(), rows.cend(), [&typed](const QVariant& row) { return row.toString().startsWith(typed); });
        return suggested && UserAtWindow::isShown(list->cellForRowAtIndexPath(0));
    }

    // "取消打车" on the waiting screen, and the question answered with the cancel.
    void cancelTheRide()
    {
        STEP(m_user.click(QStringLiteral("取消打车")), "取消打车");
        STEP(m_user.waitFor(QStringLiteral("您确定要取消打车吗？")), "the question");
        STEP(m_user.click(QStringLiteral("取消打车")), "the alert's 取消打车");
    }

    ManualScheduler& clock() { return m_service.env().scheduler(); }
    NavigationController* homeNavigation() { return m_program->delegate().rootNaviViewController(); }

    // The screen on top of the home navigation shows the bar, and in it the back button "返回".
    bool barWithBackButton()
    {
        NavigationBar* bar = homeNavigation()->navigationBar();
        QWidget* back = m_user.find(QStringLiteral("返回"));
        return !homeNavigation()->isNavigationBarHidden() && UserAtWindow::isShown(bar) && back
            && bar->isAncestorOf(back) && UserAtWindow::isShown(back);
    }

    // The home screen on top, once its transition has played, under no bar: its map and title strip reach the
    // top edge. A side menu the screen left on top was opened from is still open; a tap on the home screen
    // beside it closes it.
    bool homeWithoutBar()
    {
        if (!m_user.waitUntil([this] { return homeNavigation()->viewControllers().size() == 1; }))
            return false;
        m_user.wait(1000);
        HomeViewController* home = screen<HomeViewController>();
        if (!home)
            return false;
        if (const int shift = home->viewRoot()->x(); shift != 0) {
            m_user.clickAt(home->window(), QPoint(shift < 0 ? 40 : shift + 30, 300));
            if (!m_user.waitUntil([home] { return home->viewRoot()->x() == 0; }))
                return false;
        }
        return m_user.waitFor(QStringLiteral("下一步")) && homeNavigation()->isNavigationBarHidden()
            && !UserAtWindow::isShown(homeNavigation()->navigationBar());
    }

    // The ten-minute slot at least `seconds` ahead of the app's clock, in the computer's own zone, as the
    // picker's wheels show it.
    QDateTime slotAhead(qint64 seconds)
    {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(clock().now() + seconds * 1000 + 10 * 60 * 1000 - 1);
        return QDateTime(at.date(), QTime(at.time().hour(), at.time().minute() / 10 * 10));
    }

    // What the publishing screen's booked button and the booking's rows show of a slot ahead: the day and the time.
    QString slotText(const QDateTime& slot)
    {
        const QDate today = QDateTime::fromMSecsSinceEpoch(clock().now()).date();
        return QStringLiteral("%1 %2").arg(slot.date() == today ? QStringLiteral("今天") : QStringLiteral("明天"),
            slot.toString(QStringLiteral("HH:mm")));
    }

    // Taps on the row just below (or above) the middle band turn a wheel a row at a time until it rests on `row`.
    bool turnWheel(PickerView* picker, int component, int row)
    {
        QWidget* window = picker->window();
        const int x = picker->rectForComponent(component).center().x();
        for (int tap = 0; tap < 30 && picker->selectedRowInComponent(component) != row; ++tap) {
            const int step = row > picker->selectedRowInComponent(component) ? 1 : -1;
            m_user.clickAt(
                window, picker->mapTo(window, QPoint(x, picker->height() / 2 + step * PickerView::kRowHeight)));
            m_user.wait(int(PickerView::kSettleMs) + 100);
        }
        return picker->selectedRowInComponent(component) == row;
    }

    // From the home screen: "下一步", the destination typed in, "预约用车" with the wheels turned to the slot (left
    // at the earliest one when none is given), "确定", "发布打车", up to the waiting screen of the booking.
    void publishBooking(const QString& destination, const std::optional<QDateTime>& slot = std::nullopt)
    {
        nextFromHome();
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.waitFor(QStringLiteral("终点和时间")), "the destination screen");
        STEP(m_user.click(QStringLiteral("请输入目的地")), "the destination field");
        m_user.type(destination);
        m_user.pressReturn();
        m_user.wait(500);
        STEP(m_user.click(QStringLiteral("预约用车")), "预约用车");
        auto* publishing = screen<DestinationViewController>();
        PickerView* picker = publishing ? publishing->picker() : nullptr;
        STEP(picker, "the picker");
        m_user.wait(int(DestinationViewController::kPickerSlideMs + PickerView::kSettleMs) + 200);
        if (slot) {
            const QDate today = QDateTime::fromMSecsSinceEpoch(clock().now()).date();
            STEP(turnWheel(picker, 0, slot->date() == today ? 0 : 1), "the day wheel");
            STEP(turnWheel(picker, 1, slot->time().hour()), "the hour wheel");
            STEP(turnWheel(picker, 2, slot->time().minute() / 10), "the minute wheel");
        }
        STEP(m_user.click(QStringLiteral("确定")), "确定");
        m_user.wait(int(DestinationViewController::kPickerSlideMs) + 200);
        if (slot)
            STEP(m_user.find(slotText(*slot)) == publishing->dateCallBtn(), "the booked button shows the slot");
        STEP(m_user.click(QStringLiteral("发布打车")), "发布打车");
        STEP(m_user.waitFor(QStringLiteral("放入历史")), "the waiting screen of a booking");
    }

    // "放入历史" on the waiting screen of a booking and "好的" on its note: the history opens with the booking's
    // row, whose layout comes back.
    std::optional<HistoryRowLayout> fileInTheHistory(const QString& orderId)
    {
        if (!m_user.click(QStringLiteral("放入历史")) || !m_user.waitFor(QStringLiteral("好的"))
            || !m_user.click(QStringLiteral("好的")) || !m_user.waitFor(QStringLiteral("历史打车")))
            return std::nullopt;
        m_user.wait(1000);
        HistoryViewController* history = screen<HistoryViewController>();
        for (int row = 0; history && row < history->model()->rowCount(); ++row) {
            if (history->model()->rowAt(row)->orderid() == orderId)
                return history->cell()->layoutAt(row);
        }
        return std::nullopt;
    }

    // A click on the history's row of the order.
    bool clickHistoryRow(const QString& orderId)
    {
        HistoryViewController* history = screen<HistoryViewController>();
        for (int row = 0; history && row < history->model()->rowCount(); ++row) {
            if (history->model()->rowAt(row)->orderid() != orderId)
                continue;
            QListView* list = history->tableView();
            const QRect rect = list->visualRect(history->model()->index(row, 0));
            if (!rowInSight(list, row))
                return false;
            m_user.clickAt(list->window(), list->viewport()->mapTo(list->window(), rect.center()));
            return true;
        }
        return false;
    }

    // The driver takes the booking while another screen is on top: "去看看" on the alert opens the conversation
    // under the bar with its back button; "返回" comes back to that screen, bar and back button in place.
    void goAndSeeAndComeBack(const QString& orderId, const std::function<bool()>& screenOnTop)
    {
        STEP(m_user.waitFor(QStringLiteral("去看看"), kAcceptDelayMs + 10000), "the acceptance's alert");
        STEP(m_user.click(QStringLiteral("去看看")), "去看看");
        STEP(m_user.waitUntil([this, &orderId] {
            ChatMainViewController* chat = screen<ChatMainViewController>();
            return chat && chat->orderId() == orderId && UserAtWindow::isShown(chat);
        }),
            "the booking's conversation");
        m_user.wait(1000);
        STEP(barWithBackButton(), "the conversation shows its bar and back button");
        STEP(m_user.click(QStringLiteral("返回")), "the conversation's 返回");
        STEP(m_user.waitUntil(screenOnTop), "back at the screen the alert came over");
        m_user.wait(1000);
        STEP(barWithBackButton(), "that screen shows its bar and back button again");
    }

    // Opens a screen from the home screen as the passenger would; then tells whether it is on top.
    std::function<bool()> openFromHome(const QString& name)
    {
        if (name == QStringLiteral("publishing")) {
            nextFromHome();
            return [this] { return UserAtWindow::isShown(screen<DestinationViewController>()); };
        }
        m_user.clickAt(m_program->delegate().window(), kLeftTitleButton);
        if (!m_user.waitFor(QStringLiteral("关于软件"))) {
            fail("the left menu opens");
            return {};
        }
        m_user.wait(1000);
        if (name == QStringLiteral("account")) {
            HomeLeftViewController* menu = screen<HomeLeftViewController>();
            if (!menu || !m_user.click(menu->tbv_menu()->cellForRowAtIndexPath(0)))
                fail("the account row");
            return [this] { return UserAtWindow::isShown(screen<ProfileViewController>()); };
        }
        if (name == QStringLiteral("about")) {
            if (!m_user.click(QStringLiteral("关于软件")))
                fail("关于软件");
            return [this] { return UserAtWindow::isShown(screen<AboutViewController>()); };
        }
        if (!m_user.click(QStringLiteral("打车攻略")))
            fail("打车攻略");
        return [this] { return UserAtWindow::isShown(screen<TermsViewController>()); };
    }

    static CnToastView* queuedToast(const QString& text)
    {
        for (CnToastView* toast : CnToastView::queuedToasts()) {
            if (toast->textLabel()->text() == text)
                return toast;
        }
        return nullptr;
    }

    // The window's close button; then the app started again over the files it kept, with the keyring as it is
    // then. Its first frame must come within kFirstFrameMs of real time, whatever the keyring does.
    void startAgainTimingTheFirstFrame(const std::function<void()>& keyringMeanwhile)
    {
        m_user.closeWindow(m_program->delegate().window());
        m_program.reset();
        keyringMeanwhile();
        m_service.env().restart();
        QElapsedTimer started;
        started.start();
        launch();
        QWidget* window = m_program->delegate().window();
        STEP(m_user.waitWithoutTime(
                 [window] { return window->isVisible() && window->windowHandle()->isExposed(); }, kFirstFrameMs),
            "the window shows");
        STEP(started.elapsed() < kFirstFrameMs, "the window shows within 3 seconds");
        STEP(m_user.waitFor(QStringLiteral("下一步")), "the home screen");
    }

    // The home quick-call buttons that show a stored place, of home, work and the frequent place.
    QList<int> placesOnTheButtons()
    {
        HomeViewController* home = screen<HomeViewController>();
        QList<int> shown;
        for (int type = 0; home && type < 3; ++type) {
            const Button* button = home->qcView()->button(type);
            static const char* const names[] = { "home", "work", "often" };
            const Image unset = Image::named(QStringLiteral("quick_ico_%1_unactivated.png").arg(names[type]));
            if (button && button->backgroundImage(Button::State::Normal).bitmap() != unset.bitmap())
                shown << type;
        }
        return shown;
    }

    // The keychain gave up on the stored session: home shows the passenger signed out, says why, shows none of the
    // stored passenger's places, and the session stays stored for the next start.
    void signedOutForNowSessionKept(const QString& uid)
    {
        STEP(m_user.waitFor(kSessionUnreadText, QueuedKeychain::kAnswerTimeoutMs + 2000), "the passenger is told why");
        STEP(m_user.waitFor(QStringLiteral("一键登录")), "home signed out");
        STEP(placesOnTheButtons().isEmpty(), "no place of the stored passenger on the quick-call buttons");
        STEP(UserDefaults::standardUserDefaults()->stringForKey(QStringLiteral("qelt_uid")) == uid,
            "the stored session stays");
    }

    // The next start finds the session the keychain holds: home signed in, and the push channel signs in with it.
    void signedInAgain(const QString& uid)
    {
        m_user.wait(2000);
        STEP(!m_user.find(QStringLiteral("一键登录")), "signed in");
        STEP(CnLoginInfo::instance()->uid() == uid, "as the same passenger");
        STEP(m_user.waitWithoutTime([this] { return m_program->delegate().pushSession()->isTcpAuthed(); }),
            "the push channel signs in with the stored session");
        STEP(m_user.waitUntil([this] { return !placesOnTheButtons().isEmpty(); }),
            "the quick-call buttons show the passenger's places");
    }

    // A returning passenger's sign-in from the home screen: the number the app remembers, the SMS code, "登 录".
    void signInAgain()
    {
        STEP(m_user.click(QStringLiteral("一键登录")), "一键登录");
        STEP(m_user.waitFor(QStringLiteral("获取验证码")), "the sign-in screen");
        m_smsCode.clear();
        STEP(m_user.click(QStringLiteral("获取验证码")), "获取验证码");
        STEP(m_user.waitUntil([this] { return !m_smsCode.isEmpty(); }), "the service sends a code");
        STEP(m_user.click(QStringLiteral("输入验证码")), "the code field");
        m_user.type(m_smsCode);
        STEP(m_user.click(QStringLiteral("登 录")), "登 录");
        STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("一键登录")); }),
            "the home screen shows the passenger signed in");
    }

    // On the sign-in screen, another number than the stored passenger's: up to the code asked, or the sign-in sent
    // and the new passenger's nickname screen. The service's answers are waited for with the clock standing still.
    void signInWithAnotherNumber(Meanwhile upTo)
    {
        if (upTo < Meanwhile::CodeAsked)
            return;
        const QString remembered = UserDefaults::standardUserDefaults()->stringForKey(QStringLiteral("qelt_mobile"));
        STEP(m_user.click(remembered), "the number field, with the number the app remembers");
        m_user.pressKey(Qt::Key_End);
        m_user.pressKey(Qt::Key_Backspace, int(remembered.size()));
        const QString another = QStringLiteral("1369876%1").arg(++m_otherPassengers, 4, 10, QLatin1Char('0'));
        m_user.type(another);
        STEP(m_user.find(another), "another number typed in");
        m_smsCode.clear();
        STEP(m_user.click(QStringLiteral("获取验证码")), "获取验证码");
        STEP(m_user.waitWithoutTime([this] { return !m_smsCode.isEmpty(); }), "the service sends a code");
        if (upTo == Meanwhile::SignInSent)
            sendTheSignIn();
    }

    // The code the service sent, typed in, and "登 录": the new passenger's nickname screen.
    void sendTheSignIn()
    {
        STEP(m_user.click(QStringLiteral("输入验证码")), "the code field");
        m_user.type(m_smsCode);
        STEP(m_user.click(QStringLiteral("登 录")), "登 录");
        STEP(m_user.waitWithoutTime([this] { return m_user.find(kNicknameTitle) != nullptr; }),
            "the new passenger's nickname screen");
    }

    // The keychain gives up on the stored session while the passenger is on the sign-in: it stays open, and the
    // window says why (that the stored session could not be read, or that the sign-in cannot be kept).
    void throughTheGiveUp(const QString& uid, Meanwhile meanwhile)
    {
        const QString told = meanwhile == Meanwhile::SignInSent ? kSessionNotKeptText : kSessionUnreadText;
        QWidget* toast = m_user.waitFor(told, QueuedKeychain::kAnswerTimeoutMs + 2000);
        STEP(toast && UserAtWindow::isDrawnOnTop(toast), "the give-up is told on the window");
        UserAtWindow::snapshot(shots(), QStringLiteral("give-up-over-the-sign-in"));
        const QString onScreen = meanwhile == Meanwhile::SignInSent ? kNicknameTitle : QStringLiteral("获取验证码");
        STEP(m_user.find(onScreen), "the passenger's screen stays");
        if (meanwhile < Meanwhile::SignInSent)
            STEP(UserDefaults::standardUserDefaults()->stringForKey(QStringLiteral("qelt_uid")) == uid,
                "the stored session stays");
    }

    // The passenger's own sign-in, begun before the stored session came, goes on to the end: signed in as the new
    // passenger, whose session the keychain holds in place of the stored one.
    void theNewPassengerWins(const QString& storedUid, Meanwhile meanwhile)
    {
        m_user.wait(1000);
        if (meanwhile == Meanwhile::CodeAsked) {
            STEP(m_user.find(QStringLiteral("登 录")), "the sign-in stays open");
            sendTheSignIn();
            STOP_AFTER_A_FAILED_STEP();
        }
        STEP(m_user.find(kNicknameTitle), "the nickname screen stays");
        STEP(m_user.click(QStringLiteral("2-16个字符")), "the nickname field");
        m_user.type(QStringLiteral("新乘客"));
        STEP(m_user.click(QStringLiteral("确 定")), "确 定");
        STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("一键登录")); }),
            "home signed in");
        const CnLoginInfo* account = CnLoginInfo::instance();
        STEP(account->isSignedIn() && account->uid() != storedUid, "as the new passenger");
        MemoryKeychain& keychain = m_service.env().keychain();
        const QString service = QString::fromLatin1(CnLoginInfo::kKeychainService);
        STEP(m_user.waitUntil([&] {
            return keychain.value(service, QStringLiteral("qelt_token")) == account->token()
                && keychain.value(service, QStringLiteral("idx")) == QString::number(account->idxValue());
        }),
            "the keychain holds the new passenger's token and index");
        STEP(UserDefaults::standardUserDefaults()->stringForKey(QStringLiteral("qelt_uid")) == account->uid(),
            "the next start is the new passenger's");
    }

    // The desktop's keyring brought into a state between two starts of the app: stopped, or started anew.
    std::function<void()> keyringTo(std::optional<KeyringDaemon::State> state)
    {
        return [this, state] {
            if (!state)
                m_keyring->stop();
            else if (!m_keyring->start(*state))
                fail("the keyring starts");
        };
    }

    // What the desktop's keyring holds for the app under an account, read as the next start would.
    static std::optional<Keychain::Answer> keyringEntry(const char* account)
    {
        QueuedKeychain probe(std::make_shared<QtKeychainStore>());
        return KeychainCall::read(probe, QString::fromLatin1(CnLoginInfo::kKeychainService), account, 20000);
    }

    // The account screen's "退出" and the question answered: home signed out.
    void signOut()
    {
        const std::function<bool()> onTop = openFromHome(QStringLiteral("account"));
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.waitUntil(onTop), "the account screen");
        m_user.wait(1000);
        STEP(m_user.click(QStringLiteral("退出")), "退出");
        STEP(m_user.waitFor(QStringLiteral("您确定要退出您的账户？")), "the question");
        STEP(m_user.click(QStringLiteral("确定")), "确定");
        STEP(m_user.waitFor(QStringLiteral("一键登录")), "home signed out");
    }

    // The keyring's prompt closed (as by the user); the Secret Service library's call that waited on it has ended
    // once a later call is answered.
    bool promptClosed()
    {
        m_prompter->leaveBus();
        QueuedKeychain probe(std::make_shared<QtKeychainStore>());
        const bool ended
            = KeychainCall::read(probe, QStringLiteral("LantuProbe"), QStringLiteral("probe"), 20000).has_value();
        return m_prompter->registerOnBus() && ended;
    }

    // A picture of the windows and a failure naming the step, the answers it waited for in vain and what the
    // windows show.
    void fail(const char* step)
    {
        UserAtWindow::snapshot(
            shots(), QStringLiteral("failed-%1").arg(QString::fromLatin1(QTest::currentTestFunction())));
        QString failure = QString::fromUtf8(step);
        if (const QString late = m_user.lateAnswers(); !late.isEmpty())
            failure += QStringLiteral("; ") + late;
        QFAIL(qPrintable(QStringLiteral("%1; the windows show: %2")
                             .arg(failure, UserAtWindow::shownTexts().join(QStringLiteral(" | ")))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Positioning hides the position plugins that call themselves untestable (nmea among them) from
        // programs it sees running under QtTest; the position comes through that very plugin here.
        qunsetenv("QT_QTESTLIB_RUNNING");
        m_push.listen(0);
        AppSettings::setOverride(QStringLiteral("push/port"), QString::number(m_push.port()));
        const QString port = QString::number(m_service.port());
        AppSettings::setOverride(MapSettings::kTilesKey,
            QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png?scale={scale}").arg(port));
        AppSettings::setOverride(MapSettings::kSearchHostKey, QStringLiteral("127.0.0.1"));
        AppSettings::setOverride(MapSettings::kSearchPortKey, port);
        const QString log = m_service.env().root() + QStringLiteral("/position.nmea");
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kPosition);
        file.close();
        AppSettings::setOverride(LocationManager::kSourceKey, LocationManager::kNmeaSource);
        AppSettings::setOverride(LocationManager::kNmeaKey, log);
        QVSockCenter::setSharedInstance(&m_socket);
        IdleTimer::setInstance(&m_idle);
        LocalNotifications::setInstance(&m_notifications);
        SystemSound::setInstance(&m_sound);
        RemoteNotifications::setInstance(&m_remote);
        ShareKit::setInstance(&m_share);
        MessengerClient::setInstance(&m_messenger);
        Analytics::setInstance(&m_analytics);
        AdvManager::setSharedInstance(&m_adverts);
        Vibration::setInstance(&m_vibration);
        m_driver.acceptPublishedOrders(kAcceptDelayMs);
        connect(&m_service.service().signIn(), &SignInService::codeIssued, this,
            [this](const QString&, const QString& code) { m_smsCode = code; });
        if (qEnvironmentVariableIsSet("LANTU_TEST_OWN_KEYRING")) {
            m_prompter = std::make_unique<StandInPrompter>();
            QVERIFY(m_prompter->registerOnBus());
            m_keyring = std::make_unique<KeyringDaemon>(QString::fromLatin1(StandInPrompter::kBusName));
            QVERIFY(m_keyring->start(KeyringDaemon::State::Unlocked));
            m_service.env().setKeychainStore(std::make_shared<QtKeychainStore>());
            m_service.env().restart();
        }
    }

    void cleanupTestCase()
    {
        m_program.reset();
        m_keyring.reset();
        Application::setSharedApplication(nullptr);
        m_application.reset();
        Vibration::setInstance(nullptr);
        AdvManager::setSharedInstance(nullptr);
        Analytics::setInstance(nullptr);
        MessengerClient::setInstance(nullptr);
        ShareKit::setInstance(nullptr);
        RemoteNotifications::setInstance(nullptr);
        SystemSound::setInstance(nullptr);
        LocalNotifications::setInstance(nullptr);
        IdleTimer::setInstance(nullptr);
        QVSockCenter::setSharedInstance(nullptr);
    }

    void init() { m_user.beginStep(); }

    // The actions after a test's last step wait for answers too.
    void cleanup()
    {
        if (!QTest::currentTestFailed() && !m_user.lateAnswers().isEmpty())
            fail("the test's last actions");
    }

    // The first start shows the guide; its last page's button leads to the home screen.
    void firstStartAndTheGuide()
    {
        launch();
        m_user.wait(500);
        auto* guide = qobject_cast<GuidesViewController*>(m_program->delegate().window()->rootViewController());
        STEP(guide, "the first start shows the guide");
        QWidget* window = m_program->delegate().window();
        for (int page = 0; page < GuidesViewController::kPageCount && !UserAtWindow::isShown(guide->enterBtn()); ++page)
            m_user.drag(window, QPoint(280, 240), QPoint(40, 240));
        STEP(m_user.click(guide->enterBtn()), "the last page's button");
        STEP(m_user.waitFor(QStringLiteral("一键登录")), "the home screen offers the sign-in");
        UserAtWindow::snapshot(shots(), QStringLiteral("home-signed-out"));
    }

    // The home screen's sign-in: a mobile number, the SMS code the service sends, "登 录".
    void signInBySmsCode()
    {
        STEP(m_user.click(QStringLiteral("一键登录")), "一键登录");
        STEP(m_user.waitFor(QStringLiteral("获取验证码")), "the sign-in screen");
        STEP(m_user.click(QStringLiteral("输入您的手机号码")), "the number field");
        m_user.type(kMobile);
        STEP(m_user.click(QStringLiteral("获取验证码")), "获取验证码");
        STEP(m_user.waitUntil([this] { return !m_smsCode.isEmpty(); }), "the service sends a code");
        STEP(m_user.click(QStringLiteral("输入验证码")), "the code field");
        m_user.type(m_smsCode);
        UserAtWindow::snapshot(shots(), QStringLiteral("signin-filled"));
        STEP(m_user.click(QStringLiteral("登 录")), "登 录");
        STEP(m_user.waitFor(QStringLiteral("填写昵称，方便司机联系您")), "a new passenger names themselves");
        STEP(m_user.click(QStringLiteral("2-16个字符")), "the nickname field");
        m_user.type(QStringLiteral("林乘客"));
        STEP(m_user.click(QStringLiteral("确 定")), "确 定");
        STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("一键登录")); }),
            "the home screen shows the passenger signed in");
        STEP(m_user.waitUntil([this] { return pickUpInTheField(); }, 30000), "the pick-up address is found");
        UserAtWindow::snapshot(shots(), QStringLiteral("home-signed-in"));
    }

    // A typed request: the pick-up the map found, a destination typed in, "发布打车".
    void typedRequestWithDestination() { publish(QStringLiteral("北京站"), QStringLiteral("destination")); }

    // While waiting, one tip raise; the driver's acceptance then opens the conversation.
    void waitingWithATipUntilADriverAccepts()
    {
        STEP(m_user.waitUntil([this] { return UserAtWindow::isShown(m_user.find(QStringLiteral("+5元"))); }, 20000),
            "the tip panel rises");
        STEP(m_user.click(QStringLiteral("+5元")), "+5元");
        STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("正在加价...")); }),
            "the raise is answered");
        STEP(m_user.find(QStringLiteral("5")), "the tip shows 5");
        UserAtWindow::snapshot(shots(), QStringLiteral("waiting"));
        STEP(m_user.waitFor(QStringLiteral("准备上车"), kAcceptDelayMs + 10000), "the driver accepts");
        UserAtWindow::snapshot(shots(), QStringLiteral("conversation"));
    }

    // A text to the driver; the driver's answer lands as the newest row, in sight above the input bar.
    void textToTheDriverAndTheAnswer()
    {
        ChatMainViewController* chat = screen<ChatMainViewController>();
        STEP(chat, "the conversation");
        // The first conversation opens under a hint that any tap closes.
        STEP(m_user.waitUntil([chat] { return UserAtWindow::coverOf(chat->chatControlPannel()->switchBtn()); }),
            "the hint over the conversation");
        m_user.clickAt(chat->window(), chat->window()->rect().center());
        // The card saying the order was taken stays a few seconds over the map.
        STEP(m_user.waitUntil([chat] { return !chat->acceptAdvView(); }), "the acceptance card goes");
        STEP(m_user.click(chat->chatControlPannel()->switchBtn()), "the keyboard button");
        STEP(m_user.click(chat->chatControlPannel()->messageField()), "the message field");
        m_user.type(QStringLiteral("我在东门"));
        m_user.pressReturn();
        const auto answered = [chat] {
            const ChatListModel* rows = chat->listModel();
            for (int row = 0; row < rows->rowCount(); ++row) {
                if (rows->messageAt(row) && rows->messageAt(row)->msgcontent() == QStringLiteral("好的，收到"))
                    return true;
            }
            return false;
        };
        STEP(m_user.waitUntil(answered), "the driver answers");
        m_user.wait(1000);
        UserAtWindow::snapshot(shots(), QStringLiteral("conversation-answered"));
        const int newest = chat->listModel()->rowCount() - 1;
        STEP(rowInSight(chat->chatTable(), newest), "the newest row is in sight");
    }

    // "付款", an amount, the wallet: the payment's answer shows in the conversation.
    void paymentThroughTheWallet()
    {
        ChatMainViewController* chat = screen<ChatMainViewController>();
        STEP(chat && chat->infoHeader()->payBtn(), "the pay button");
        // The raised list covers the driver's card: its handle (once to drop the keyboard, once more to
        // collapse the list) lowers it.
        for (int press = 0; press < 2 && !UserAtWindow::isShown(chat->infoHeader()->payBtn()); ++press) {
            QWidget* holder = chat->tableHolder();
            m_user.clickAt(chat->window(), holder->mapTo(chat->window(), kListHandle));
            m_user.wait(1000);
        }
        STEP(m_user.click(chat->infoHeader()->payBtn()), "付款");
        STEP(m_user.click(QStringLiteral("输入要支付的金额")), "the amount field");
        m_user.type(QStringLiteral("36"));
        STEP(m_user.click(QStringLiteral("支付宝支付")), "支付宝支付");
        STEP(m_user.waitFor(QStringLiteral("支付成功")), "the payment is confirmed");
        UserAtWindow::snapshot(shots(), QStringLiteral("paid"));
    }

    // "完成打车", "已上车", the good rating confirmed: the ride ends on the home screen.
    void finishAndRate()
    {
        m_user.wait(3000);
        STEP(m_user.click(QStringLiteral("完成打车")), "完成打车");
        STEP(m_user.waitFor(QStringLiteral("已上车")), "the drop-down");
        STEP(m_user.click(QStringLiteral("已上车")), "已上车");
        STEP(m_user.waitFor(QStringLiteral("已上车请评价")), "the rating screen");
        const int asked = taxiAsks();
        STEP(m_user.click(QStringLiteral("确定")), "确定");
        STEP(m_user.waitFor(QStringLiteral("下一步")), "back home");
        homeShowsTheTaxisAround(asked);
        UserAtWindow::snapshot(shots(), QStringLiteral("home-after-ride"));
    }

    // The history, from the title's right menu, shows the ride with its driver and its good rating.
    void historyShowsTheRatedRide()
    {
        QWidget* window = m_program->delegate().window();
        // The menu shows the figures it last had and asks for new ones, which it takes when it closes.
        m_user.clickAt(window, kRightTitleButton);
        STEP(m_user.waitFor(QStringLiteral("岚途小助手")), "the right menu");
        m_user.wait(1000);
        m_user.clickAt(window, kUncoveredHomeStrip);
        STEP(m_user.waitUntil([this] { return !m_user.find(QStringLiteral("岚途小助手")); }), "the right menu closes");
        m_user.clickAt(window, kRightTitleButton);
        STEP(m_user.waitFor(QStringLiteral("打车 1 次")), "the right menu counts the ride");
        STEP(m_user.click(QStringLiteral("打车 1 次")), "打车 1 次");
        STEP(m_user.waitFor(QStringLiteral("历史打车")), "the history");
        HistoryViewController* history = screen<HistoryViewController>();
        STEP(history && history->model()->rowCount() == 1, "one ride in the history");
        const HistoryRowLayout row = history->cell()->layoutAt(0);
        STEP(row.showsDriver() && row.driverText.contains(QStringLiteral("T")), "the row names the driver's car");
        STEP(row.markImage == HistoryRowLayout::markImageOf(1), "the row shows the good rating");
        UserAtWindow::snapshot(shots(), QStringLiteral("history"));
        STEP(m_user.click(QStringLiteral("返回")), "返回");
        STEP(m_user.waitFor(QStringLiteral("下一步")), "back home");
        m_user.wait(1000);
        HomeViewController* home = screen<HomeViewController>();
        STEP(home && home->viewRoot()->x() < 0, "the right menu the history came from is still open");
        STEP(homeWithoutBar(), "home, its menu closed, without a bar");
    }

    // A relaunch keeps the passenger signed in.
    void relaunchKeepsTheSession()
    {
        launch();
        STEP(m_user.waitFor(QStringLiteral("下一步")), "the home screen");
        m_user.wait(2000);
        STEP(!m_user.find(QStringLiteral("一键登录")), "still signed in");
        STEP(m_user.waitUntil([this] { return pickUpInTheField(); }, 30000), "the pick-up address is found");
    }

    // A keychain that never answers (a keyring waiting on a prompt nobody answers): the window shows and answers
    // at once, home waits signed in for the answer timeout and then shows the passenger signed out, saying why;
    // nothing stored is touched, and the next start with the keychain answering is signed in.
    void aKeychainThatNeverAnswers()
    {
        if (m_keyring)
            QSKIP("this run has the desktop's keyring");
        const QString uid = CnLoginInfo::instance()->uid();
        MemoryKeychain& keychain = m_service.env().keychain();
        const auto entries = [&keychain] {
            QStringList values;
            for (const char* account : { "qelt_token", "idx" })
                values << keychain.value(QString::fromLatin1(CnLoginInfo::kKeychainService), account).value_or("-");
            return values;
        };
        const QStringList stored = entries();
        const auto answering = qScopeGuard([&keychain] {
            keychain.setAnswering(MemoryKeychain::Answering::AtOnce);
            keychain.answerHeld();
        });
        startAgainTimingTheFirstFrame([&keychain] { keychain.setAnswering(MemoryKeychain::Answering::Holding); });
        STOP_AFTER_A_FAILED_STEP();
        LoopGaps gaps;
        STEP(!m_user.find(QStringLiteral("一键登录")) && keychain.heldCount() == 1, "home waits for the keychain");
        signedOutForNowSessionKept(uid);
        STOP_AFTER_A_FAILED_STEP();
        STEP(entries() == stored, "the keychain's entries stay");
        STEP(gaps.longestMs() < 1000, "the window kept turning");
        UserAtWindow::snapshot(shots(), QStringLiteral("keychain-not-answering"));

        startAgainTimingTheFirstFrame([&keychain] { keychain.setAnswering(MemoryKeychain::Answering::AtOnce); });
        STOP_AFTER_A_FAILED_STEP();
        signedInAgain(uid);
    }

    // The desktop's own keyring in the states a passenger meets, over a session stored while it was unlocked:
    // missing, then locked with its unlock prompt left open. Neither holds up the first frame or the window, both
    // start signed out saying why and keep the session; unlocked again, the next start is signed in. A sign-in made
    // while the keyring waits on its prompt cannot be kept: the passenger is told, and the next start is signed out.
    void theKeyringMissingOrLocked()
    {
        if (!m_keyring)
            QSKIP("the desktop's keyring runs only in a session bus of the test's own (tst_wholeride_keyring)");
        const QString uid = CnLoginInfo::instance()->uid();
        STEP(!uid.isEmpty(), "a passenger signed in");
        const auto keyring = [this](std::optional<KeyringDaemon::State> state) { return keyringTo(state); };
        startAgainTimingTheFirstFrame(keyring(std::nullopt));
        STOP_AFTER_A_FAILED_STEP();
        signedOutForNowSessionKept(uid);
        STOP_AFTER_A_FAILED_STEP();

        const int prompts = m_prompter->promptCount();
        startAgainTimingTheFirstFrame(keyring(KeyringDaemon::State::Locked));
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.waitWithoutTime([this, prompts] { return m_prompter->promptCount() == prompts + 1; }),
            "the keyring asks for its password");
        signedOutForNowSessionKept(uid);
        STOP_AFTER_A_FAILED_STEP();
        UserAtWindow::snapshot(shots(), QStringLiteral("keyring-locked"));
        STEP(m_prompter->promptCount() == prompts + 1, "one prompt only");
        STEP(promptClosed(), "the prompt closes");

        startAgainTimingTheFirstFrame(keyring(KeyringDaemon::State::Unlocked));
        STOP_AFTER_A_FAILED_STEP();
        signedInAgain(uid);
        STOP_AFTER_A_FAILED_STEP();

        startAgainTimingTheFirstFrame(keyring(KeyringDaemon::State::Locked));
        STOP_AFTER_A_FAILED_STEP();
        signedOutForNowSessionKept(uid);
        STOP_AFTER_A_FAILED_STEP();
        LoopGaps gaps;
        signInAgain();
        STOP_AFTER_A_FAILED_STEP();
        qInfo() << "longest gap of the event loop through the sign-in:" << gaps.longestMs() << "ms";
        STEP(gaps.longestMs() < 1000, "the window kept turning through the sign-in");
        STEP(m_user.waitFor(kSessionNotKeptText), "the passenger is told the sign-in is not kept");
        STEP(promptClosed(), "the prompt closes");

        startAgainTimingTheFirstFrame(keyring(KeyringDaemon::State::Unlocked));
        STOP_AFTER_A_FAILED_STEP();
        m_user.wait(2000);
        STEP(m_user.find(QStringLiteral("一键登录")) && !m_user.find(kSessionUnreadText), "signed out, as told");
    }

    // A client configuration nested too deeply to store is not stored: the next start over the same files finds
    // the passenger signed in with everything kept.
    void aDeepConfigurationKeepsThePassengersData()
    {
        m_service.service().setReply(ServiceCommand::ClientConfig,
            ScriptedReply::raw(deepClientConfiguration(300), QByteArrayLiteral("application/json")));
        m_service.service().clearReceived();
        launch();
        STEP(m_user.waitFor(QStringLiteral("下一步")), "the home screen");
        STEP(
            m_user.waitUntil(
                [this] { return !m_service.service().receivedCommand(ServiceCommand::ClientConfig).isEmpty(); }, 30000),
            "the home screen asks for the configuration");
        m_user.wait(2000);
        const QVariantMap kept = passengersData();
        STEP(!kept.value("uid").toString().isEmpty() && !kept.value(PinHelper::kToKey).toList().isEmpty(),
            "a signed-in passenger with a destination history");
        m_service.service().clearReplies();

        m_program.reset();
        m_service.env().restart();
        launch();
        STEP(m_user.waitFor(QStringLiteral("下一步")), "the home screen after the restart");
        m_user.wait(2000);
        STEP(!m_user.find(QStringLiteral("一键登录")), "still signed in");
        STEP(passengersData() == kept, "the session, histories and places are kept");
    }

    // The keyring's unlock prompt opens with the window and takes the focus, while the keychain holds the stored
    // session's answer; the passenger answers it early, after a while, or after the app gave up waiting, and may
    // come back to the window first and go on to the sign-in meanwhile. Whatever the order, home finds the pick-up
    // address and asks what follows it. A sign-in where the passenger sent nothing closes when the stored session
    // comes, which signs the passenger in (after a late answer too); the give-up leaves it open, and says why on
    // the window. Once the passenger asked for a code, their own sign-in goes on and wins: it ends signed in as the
    // new passenger, whose token and index replace the stored passenger's in the keychain.
    void aPromptTakingTheFocusAtStart_data()
    {
        QTest::addColumn<int>("answeredAfterMs");
        QTest::addColumn<int>("backAfterMs");
        QTest::addColumn<Meanwhile>("meanwhile");
        QTest::newRow("answered after 1 s, then the window") << 1000 << -1 << Meanwhile::Nothing;
        QTest::newRow("the window, then answered after 6 s") << 6000 << 4000 << Meanwhile::Nothing;
        QTest::newRow("answered after 6 s over the sign-in") << 6000 << 4000 << Meanwhile::Opened;
        QTest::newRow("answered after the give-up") << 12000 << -1 << Meanwhile::Nothing;
        QTest::newRow("answered after the give-up over the sign-in") << 12000 << 10000 << Meanwhile::Opened;
        QTest::newRow("a sign-in opened before the give-up") << 12000 << 4000 << Meanwhile::Opened;
        QTest::newRow("a code asked before the stored session") << 6000 << 1000 << Meanwhile::CodeAsked;
        QTest::newRow("a sign-in sent before the stored session") << 6000 << 1000 << Meanwhile::SignInSent;
        QTest::newRow("a sign-in sent before a late stored session") << 12000 << 1000 << Meanwhile::SignInSent;
    }

    void aPromptTakingTheFocusAtStart()
    {
        QFETCH(int, answeredAfterMs);
        QFETCH(int, backAfterMs);
        QFETCH(Meanwhile, meanwhile);
        if (m_keyring)
            QSKIP("this run has the desktop's keyring");
        const QString uid = CnLoginInfo::instance()->uid();
        STEP(!uid.isEmpty(), "a passenger signed in");
        MemoryKeychain& keychain = m_service.env().keychain();
        const auto answering = qScopeGuard([&keychain] {
            keychain.setAnswering(MemoryKeychain::Answering::AtOnce);
            keychain.answerHeld();
        });
        m_user.closeWindow(m_program->delegate().window());
        m_program.reset();
        keychain.setAnswering(MemoryKeychain::Answering::Holding);
        m_service.env().restart();
        m_service.service().clearReceived();
        const qint64 started = clock().now();
        launch();
        QWidget* window = m_program->delegate().window();
        STEP(m_user.waitWithoutTime([window] { return window->isActiveWindow(); }), "the window has the focus");
        QWidget prompt;
        prompt.setWindowTitle(QStringLiteral("Unlock Login Keyring"));
        prompt.resize(300, 150);
        prompt.show();
        prompt.activateWindow();
        STEP(m_user.waitWithoutTime([&prompt] { return prompt.isActiveWindow(); }), "the prompt takes the focus");
        const auto backToTheWindow = [&prompt, window] {
            prompt.hide();
            window->activateWindow();
        };
        const auto waitUntilAfterStart = [this, started](int ms) { m_user.wait(int(started + ms - clock().now())); };
        const bool lateAnswer = answeredAfterMs > QueuedKeychain::kAnswerTimeoutMs;
        const bool backAfterTheGiveUp = backAfterMs > QueuedKeychain::kAnswerTimeoutMs;
        if (backAfterMs >= 0) {
            waitUntilAfterStart(backAfterMs - (backAfterTheGiveUp ? 2000 : 0));
            backToTheWindow();
            STEP(m_user.waitWithoutTime([window] { return window->isActiveWindow(); }), "the window has it again");
            if (backAfterTheGiveUp)
                signedOutForNowSessionKept(uid);
            STOP_AFTER_A_FAILED_STEP();
            if (meanwhile != Meanwhile::Nothing) {
                STEP(m_user.click(backAfterTheGiveUp ? QStringLiteral("一键登录") : QStringLiteral("下一步")),
                    "the passenger goes on");
                STEP(m_user.waitFor(QStringLiteral("获取验证码")), "home leads to the sign-in");
            }
            signInWithAnotherNumber(meanwhile);
            STOP_AFTER_A_FAILED_STEP();
            STEP(clock().now() - started < answeredAfterMs, "the passenger went on before the answer");
            if (lateAnswer && !backAfterTheGiveUp)
                throughTheGiveUp(uid, meanwhile);
            STOP_AFTER_A_FAILED_STEP();
        }
        waitUntilAfterStart(answeredAfterMs);
        STEP(keychain.heldCount() == 1, "the keychain still holds its answer");
        keychain.setAnswering(MemoryKeychain::Answering::AtOnce);
        keychain.answerHeld();
        if (backAfterMs < 0) {
            m_user.wait(500);
            backToTheWindow();
        }
        if (meanwhile >= Meanwhile::CodeAsked) {
            theNewPassengerWins(uid, meanwhile);
            STOP_AFTER_A_FAILED_STEP();
        } else {
            STEP(m_user.waitUntil([this] { return !m_user.find(QStringLiteral("获取验证码")); }),
                "no sign-in is left open");
            signedInAgain(uid);
            STOP_AFTER_A_FAILED_STEP();
        }
        STEP(m_user.waitUntil(
                 [] {
                     const QStringList shown = UserAtWindow::shownTexts();
                     return !shown.contains(QStringLiteral("获取中..."))
                         && !shown.contains(QStringLiteral("获取地址中..."));
                 },
                 30000),
            "the pin shows the pick-up address");
        HomeViewController* home = screen<HomeViewController>();
        STEP(home && !home->ctf_from()->text().isEmpty(), "the pick-up field holds it");
        // A remembered name shows at once; the city, and with it these requests, comes with the geocoders'
        // answers, on their way in real time: the clock stands still so that no timeout cuts them short.
        STEP(m_user.waitWithoutTime([this] {
            return !m_service.service().receivedCommand(ServiceCommand::ClientConfig).isEmpty()
                && !m_service.service().receivedCommand(ServiceCommand::GetAdHome).isEmpty();
        }),
            "the requests that follow the address");
        STEP(m_user.waitUntil([home] { return home->qcView()->isShowIng(); }, 10000), "the quick-call buttons rise");
        UserAtWindow::snapshot(shots(), QStringLiteral("prompt-answered"));
    }

    // The desktop's keyring keeps no token of a passenger who left. A sign-in's token waits on the locked keyring's
    // prompt and is given up; the passenger signs out, and the removals cannot be made; the prompt is answered
    // later: the token lands, and goes. Then a stored session that could not be read (its prompt closed) is replaced
    // by a sign-in the keyring cannot keep: the next start, signed out with the keyring unlocked meanwhile, removes
    // the earlier passenger's secrets without a prompt, and the next sign-in leaves only its own token.
    void noTokenOfAPassengerWhoLeft()
    {
        if (!m_keyring)
            QSKIP("the desktop's keyring runs only in a session bus of the test's own (tst_wholeride_keyring)");
        startAgainTimingTheFirstFrame(keyringTo(KeyringDaemon::State::Locked));
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.find(QStringLiteral("一键登录")), "a start signed out");
        const int prompts = m_prompter->promptCount();
        signInAgain();
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.waitWithoutTime([this, prompts] { return m_prompter->promptCount() == prompts + 1; }),
            "the keyring asks for its password");
        STEP(m_user.waitFor(kSessionNotKeptText, QueuedKeychain::kAnswerTimeoutMs + 2000), "the sign-in is not kept");
        signOut();
        STOP_AFTER_A_FAILED_STEP();
        QueuedKeychain& queue = m_service.env().keychainQueue();
        STEP(!queue.isAnswering(), "the removals wait");
        m_prompter->answerWith(QString::fromLatin1(KeyringDaemon::kPassword));
        STEP(m_user.waitWithoutTime([&queue] { return queue.isAnswering() && queue.pendingCount() == 0; }, 20000),
            "the keyring answers, the sign-in's token lands and the removals are made");
        STEP(keyringEntry("qelt_token")->outcome == Keychain::Outcome::Missing, "no token of the passenger who left");
        STEP(keyringEntry("idx")->outcome == Keychain::Outcome::Missing, "nor the account index");

        startAgainTimingTheFirstFrame(keyringTo(KeyringDaemon::State::Unlocked));
        STOP_AFTER_A_FAILED_STEP();
        signInAgain();
        STOP_AFTER_A_FAILED_STEP();
        const QString uid = CnLoginInfo::instance()->uid();
        const QString leavingToken = CnLoginInfo::instance()->token();
        STEP(m_user.waitWithoutTime([&leavingToken] {
            const std::optional<Keychain::Answer> token = keyringEntry("qelt_token");
            return token && token->value == leavingToken;
        }),
            "the session is stored");
        startAgainTimingTheFirstFrame(keyringTo(KeyringDaemon::State::Locked));
        STOP_AFTER_A_FAILED_STEP();
        signedOutForNowSessionKept(uid);
        STOP_AFTER_A_FAILED_STEP();
        STEP(promptClosed(), "the prompt closes");
        signInAgain();
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.waitFor(kSessionNotKeptText), "the sign-in is not kept");

        const int promptsBefore = m_prompter->promptCount();
        startAgainTimingTheFirstFrame(keyringTo(KeyringDaemon::State::Unlocked));
        STOP_AFTER_A_FAILED_STEP();
        m_user.wait(2000);
        STEP(m_user.find(QStringLiteral("一键登录")), "the next start is signed out");
        STEP(m_user.waitWithoutTime([] {
            const std::optional<Keychain::Answer> token = keyringEntry("qelt_token");
            const std::optional<Keychain::Answer> idx = keyringEntry("idx");
            return token && token->outcome == Keychain::Outcome::Missing && idx
                && idx->outcome == Keychain::Outcome::Missing;
        }),
            "the unlocked keyring keeps no secret of the passenger who left");
        signInAgain();
        STOP_AFTER_A_FAILED_STEP();
        const QString newToken = CnLoginInfo::instance()->token();
        STEP(newToken != leavingToken, "a new session");
        STEP(m_user.waitWithoutTime([&newToken] {
            const std::optional<Keychain::Answer> token = keyringEntry("qelt_token");
            return token && token->value == newToken;
        }),
            "the keyring holds the new session's token only");
        STEP(keyringEntry("qelt_password")->outcome == Keychain::Outcome::Missing, "and no password of the one before");
        STEP(m_prompter->promptCount() == promptsBefore, "no prompt meanwhile");
    }

    // Another window taking the focus at start (the keyring's unlock prompt, say) leaves the app's window on
    // show behind it: home's first zoom ends, and the address, the requests that follow it and the quick-call
    // buttons come while that window keeps the focus. Minimised, the window is in the background: home neither
    // locates nor looks up through the first zoom, and the address comes once the window is back.
    void theAddressBehindAnotherWindow_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("another window has the focus") << false;
        QTest::newRow("the window minimised") << true;
    }

    void theAddressBehindAnotherWindow()
    {
        QFETCH(bool, minimised);
        m_user.closeWindow(m_program->delegate().window());
        m_program.reset();
        m_service.env().restart();
        m_service.service().clearReceived();
        launch();
        QWidget* window = m_program->delegate().window();
        STEP(m_user.waitWithoutTime([window] { return window->isActiveWindow(); }), "the window has the focus");
        HomeViewController* home = screen<HomeViewController>();
        STEP(home && !home->isZoomComplate(), "home before its first zoom");
        STOP_AFTER_A_FAILED_STEP();
        QWidget prompt;
        prompt.setWindowTitle(QStringLiteral("Unlock Login Keyring"));
        prompt.resize(300, 150);
        const auto backToTheWindow = qScopeGuard([&prompt, window] {
            prompt.hide();
            window->showNormal();
            window->activateWindow();
        });
        if (minimised) {
            window->showMinimized();
        } else {
            prompt.show();
            prompt.activateWindow();
            STEP(m_user.waitWithoutTime([&prompt] { return prompt.isActiveWindow(); }), "the prompt takes the focus");
        }
        STEP(m_user.waitUntil([home] { return home->isZoomComplate(); }, 30000), "the first zoom ends");
        if (minimised) {
            STEP(home->resolution().lookup() == 0 && !home->locationManager()->isUpdating(),
                "no lookup and no location while minimised");
            window->showNormal();
        }
        STEP(m_user.waitUntil(
                 [home] {
                     const QStringList shown = UserAtWindow::shownTexts();
                     return !shown.contains(QStringLiteral("获取中..."))
                         && !shown.contains(QStringLiteral("获取地址中...")) && !home->ctf_from()->text().isEmpty();
                 },
                 30000),
            "the pin and the pick-up field show the address");
        STEP(m_user.waitUntil([this] {
            return !m_service.service().receivedCommand(ServiceCommand::ClientConfig).isEmpty()
                && !m_service.service().receivedCommand(ServiceCommand::GetAdHome).isEmpty();
        }),
            "the requests that follow the address");
        STEP(m_user.waitUntil([home] { return home->qcView()->isShowIng(); }, 10000), "the quick-call buttons rise");
        STEP(minimised || prompt.isActiveWindow(), "the prompt still has the focus");
        UserAtWindow::snapshot(shots(), minimised ? QStringLiteral("restored") : QStringLiteral("behind-a-prompt"));
    }

    // A ride no driver has taken is kept when the window is closed: its waiting screen comes back after the
    // push sign-in of every start, also of one after a start that brought it back, until the ride is
    // cancelled. The clock moves only for the screen's second, well before the driver would take the ride.
    void aWaitingRideComesBackAfterEveryClose()
    {
        publish(QStringLiteral("西单"));
        if (QTest::currentTestFailed())
            return;
        WaitViewController* waiting = screen<WaitViewController>();
        STEP(waiting, "the waiting screen");
        const QString orderId = waiting->orderId();
        for (int start = 0; start < 2; ++start) {
            closeAndStartAgain();
            STEP(pastThePushSignIn(), "the push channel signs in");
            STEP(m_user.waitFor(QStringLiteral("等待司机接单")), "the waiting screen comes back");
            waiting = screen<WaitViewController>();
            STEP(waiting && waiting->orderId() == orderId, "it waits for the same ride");
        }
        cancelTheRide();
        if (QTest::currentTestFailed())
            return;
        STEP(m_user.waitUntil([this] { return !m_user.find(QStringLiteral("等待司机接单")); }),
            "the waiting screen goes");
        closeAndStartAgain();
        STEP(pastThePushSignIn(), "the push channel signs in");
        STEP(m_user.find(QStringLiteral("下一步")) && !m_user.find(QStringLiteral("等待司机接单")),
            "the cancelled ride does not come back");
    }

    // A ride cancelled before any driver took it: the waiting screen goes, the request is on show again, and
    // no driver comes.
    void cancelBeforeAnyDriver()
    {
        publish(QStringLiteral("天安门"), QStringLiteral("destination-list-open"), List::Open);
        if (QTest::currentTestFailed())
            return;
        cancelTheRide();
        if (QTest::currentTestFailed())
            return;
        STEP(m_user.waitUntil([this] { return !m_user.find(QStringLiteral("等待司机接单")); }),
            "the waiting screen goes");
        STEP(m_user.waitFor(QStringLiteral("发布打车")), "back at the request");
        STEP(m_user.waitUntil([this] { return UserAtWindow::isShown(m_user.find(QStringLiteral("发布打车"))); }),
            "the request shows again, its list closed");
        STEP(!m_user.waitUntil([this] { return m_user.find(QStringLiteral("准备上车")); }, kAcceptDelayMs + 5000),
            "no driver takes the cancelled ride");
        UserAtWindow::snapshot(shots(), QStringLiteral("cancelled"));
        const int asked = taxiAsks();
        STEP(m_user.click(QStringLiteral("返回")), "返回");
        STEP(m_user.waitFor(QStringLiteral("下一步")), "back home");
        homeShowsTheTaxisAround(asked);
    }

    // A driver takes the ride as the cancel goes out, and the refusal comes before the acceptance: the
    // passenger is told the cancel failed, and the driver's conversation opens when the acceptance comes.
    void cancelAsADriverAccepts()
    {
        m_driver.runCommand(QStringLiteral("race refusal"));
        m_driver.runCommand(QStringLiteral("refusal bare"));
        publish(QStringLiteral("国贸大厦"));
        if (QTest::currentTestFailed())
            return;
        cancelTheRide();
        if (QTest::currentTestFailed())
            return;
        // The service sends the acceptance half a second of the clock after its refusal: the clock waits for
        // the refusal, however slowly the machine answers.
        const QString told = QStringLiteral("取消失败，已有司机应答");
        STEP(m_user.waitWithoutTime([this, &told] { return m_user.find(told); }), "the refused cancel is told");
        QPointer<QWidget> message = m_user.find(told);
        UserAtWindow::snapshot(shots(), QStringLiteral("cancel-too-late"));
        // The message stays on top of the window for its whole time, over the conversation that replaces the
        // waiting screen meanwhile (the clock stands still until the acceptance has come).
        bool conversation = false;
        for (qint64 ms = 0; ms < CnToastView::kShownMs; ms += Animation::kFrameMs) {
            if (ms >= CnToastView::kFadeInMs && !conversation) {
                conversation = m_user.waitWithoutTime(
                    [this] { return UserAtWindow::isShown(screen<ChatMainViewController>()); });
                STEP(conversation, "the driver's conversation opens under the message");
            }
            if (ms >= CnToastView::kFadeInMs)
                STEP(message && UserAtWindow::isDrawnOnTop(message), "the refused cancel stays in sight");
            m_user.wait(int(Animation::kFrameMs));
        }
        UserAtWindow::snapshot(shots(), QStringLiteral("cancel-too-late-conversation"));
        STEP(m_user.waitFor(QStringLiteral("准备上车")), "the driver's conversation opens");
        m_driver.runCommand(QStringLiteral("race off"));
        m_driver.runCommand(QStringLiteral("refusal full"));
    }

    // Closed over the driver's conversation, the ride the driver took does not come back as waiting.
    void anAcceptedRideDoesNotComeBackAsWaiting()
    {
        STEP(screen<ChatMainViewController>(), "the driver's conversation");
        closeAndStartAgain();
        STEP(pastThePushSignIn(), "the push channel signs in");
        STEP(m_user.find(QStringLiteral("下一步")) && !m_user.find(QStringLiteral("等待司机接单")),
            "the taken ride does not come back as waiting");
    }

    // "给我们评分" where the desktop's browser fails (BROWSER=/bin/false): the desktop's opener takes the review page
    // of the service the app talks to and ends with a failure, and a toast tells the passenger that the page did
    // not open. The clock stands still until then, so the opener's answer is its exit status, not its time bound.
    void aPageTheDesktopCannotOpen()
    {
        STEP(homeWithoutBar(), "the home screen");
        ScriptedDesktop desktop(QByteArray("exit 1"));
        m_user.clickAt(m_program->delegate().window(), kLeftTitleButton);
        STEP(m_user.waitFor(QStringLiteral("给我们评分")), "the left menu");
        m_user.wait(1000);
        STEP(m_user.click(QStringLiteral("给我们评分")), "给我们评分");
        QPointer<QWidget> told;
        STEP(m_user.waitWithoutTime(
                 [this, &told] { return (told = m_user.find(QString::fromUtf8(AppDelegate::kPageNotOpenedText))); },
                 kProcessBoundMs),
            "the desktop's opener fails");
        STEP(desktop.handed()
                == QStringList { QStringLiteral("http://127.0.0.1:%1/taxi/web/p/review.htm").arg(m_service.port()) },
            "the service's review page was handed to the desktop's opener");
        STEP(m_user.waitUntil([told] { return told && UserAtWindow::isDrawnOnTop(told); }),
            "the passenger is told the page did not open");
        m_user.wait(int(CnToastView::kFadeInMs));
        UserAtWindow::snapshot(shots(), QStringLiteral("page-not-opened"));
        STEP(homeWithoutBar(), "home, its menu closed");
    }

    // A booking two hours ahead, at the slot the wheels show in the computer's own zone, filed in the history:
    // the service receives that very moment and the history row shows it as a booking still to come. The
    // driver takes it while the history is on top; "去看看" and "返回" lead back to the history, whose own
    // "返回" leads home. The driver's card shows the slot.
    void aBookingSeenFromTheHistory()
    {
        STEP(homeWithoutBar(), "the home screen");
        const QDateTime slot = slotAhead(2 * 3600);
        publishBooking(QStringLiteral("北京西站"), slot);
        if (QTest::currentTestFailed())
            return;
        const QList<ReceivedRequest> published = m_service.service().receivedCommand(ServiceCommand::PublishDateOrder);
        STEP(!published.isEmpty()
                && published.last().params.value(QStringLiteral("stime")).toLongLong() == slot.toMSecsSinceEpoch(),
            "the service receives the moment on the wheels");
        const QString orderId = screen<WaitViewController>()->orderId();
        const std::optional<HistoryRowLayout> row = fileInTheHistory(orderId);
        STEP(row, "the history shows the booking");
        UserAtWindow::snapshot(shots(), QStringLiteral("history-booking"));
        STEP(row->status == HistoryRowLayout::Status::BookedWaiting && row->dateText == slotText(slot),
            "the booking's row shows the slot, still to come");
        STEP(barWithBackButton(), "the history shows its bar and back button");
        goAndSeeAndComeBack(orderId, [this] { return UserAtWindow::isShown(screen<HistoryViewController>()); });
        if (QTest::currentTestFailed())
            return;
        UserAtWindow::snapshot(shots(), QStringLiteral("history-after-conversation"));
        STEP(clickHistoryRow(orderId), "the booking's row");
        STEP(m_user.waitUntil([this] { return UserAtWindow::isShown(screen<ChatMainViewController>()); }),
            "the booking's row opens its conversation");
        ChatMainViewController* chat = screen<ChatMainViewController>();
        const QList<Label*> labels = chat->infoHeader()->findChildren<Label*>();
        STEP(std::any_of(labels.cbegin(), labels.cend(), [&](Label* label) { return label->text() == slotText(slot); }),
            "the driver's card shows the slot");
        STEP(barWithBackButton(), "the conversation from the row shows its bar");
        STEP(m_user.click(QStringLiteral("返回")), "the conversation's 返回");
        STEP(
            m_user.waitUntil([this] { return UserAtWindow::isShown(screen<HistoryViewController>()); }), "the history");
        STEP(barWithBackButton(), "the history still shows its bar");
        STEP(m_user.click(QStringLiteral("返回")), "the history's 返回");
        STEP(homeWithoutBar(), "home, without a bar");
    }

    // "应用推荐" from the title's right menu: its screen comes in at once and is busy under its title while the
    // web engine has yet to start; the engine's page comes after and loads the page.
    void aWebPageShowsAtOnceWhileTheEngineStarts()
    {
        STEP(homeWithoutBar(), "the home screen");
        m_user.clickAt(m_program->delegate().window(), kRightTitleButton);
        STEP(m_user.waitFor(QStringLiteral("应用推荐")), "the right menu");
        m_user.wait(1000);
        STEP(m_user.click(QStringLiteral("应用推荐")), "应用推荐");
        STEP(m_user.waitUntil([this] { return UserAtWindow::isShown(screen<TermsViewController>()); }),
            "the page's screen comes in");
        TermsViewController* page = screen<TermsViewController>();
        STEP(UserAtWindow::isShown(m_user.find(QStringLiteral("加载中..."))), "busy under the bar");
        STEP(page->webView()->findChildren<QWidget*>().isEmpty(), "while the engine's page is still to come");
        UserAtWindow::snapshot(shots(), QStringLiteral("web-page-before-the-engine"));
        const QString path = QStringLiteral("/taxi/web/p/recommend_app.htm");
        m_user.wait(int(WebPageFactory::kEngineDelayMs));
        STEP(m_user.waitWithoutTime(
                 [&] {
                     const QList<ReceivedRequest> received = m_service.service().received();
                     return !page->webPage()->isLoading()
                         && UserAtWindow::isShown(m_user.find(QStringLiteral("应用推荐")))
                         && std::any_of(received.cbegin(), received.cend(),
                             [&](const ReceivedRequest& request) { return request.path == path; });
                 },
                 60000),
            "the page loads under its title");
        STEP(!page->webView()->findChildren<QWidget*>().isEmpty() && !page->errView(), "in the engine's page");
        STEP(m_user.click(QStringLiteral("返回")), "the page's 返回");
        STEP(homeWithoutBar(), "home, without a bar");
    }

    // "去看看" over each screen the passenger may have on top when the driver takes a booking: the
    // conversation, then that screen again with its bar and back button, then home without a bar.
    void goAndSeeOverTheScreenOnTop_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::newRow("publishing") << QStringLiteral("publishing");
        QTest::newRow("account") << QStringLiteral("account");
        QTest::newRow("about") << QStringLiteral("about");
        QTest::newRow("web page") << QStringLiteral("web page");
    }
    void goAndSeeOverTheScreenOnTop()
    {
        QFETCH(QString, screenName);
        STEP(homeWithoutBar(), "the home screen");
        publishBooking(QStringLiteral("三里屯"));
        if (QTest::currentTestFailed())
            return;
        const QString orderId = screen<WaitViewController>()->orderId();
        STEP(fileInTheHistory(orderId), "the history shows the booking");
        STEP(m_user.click(QStringLiteral("返回")), "the history's 返回");
        STEP(homeWithoutBar(), "home");
        const std::function<bool()> onTop = openFromHome(screenName);
        if (QTest::currentTestFailed())
            return;
        STEP(m_user.waitUntil(onTop), "the screen opens");
        m_user.wait(1000);
        STEP(barWithBackButton(), "the screen shows its bar and back button");
        goAndSeeAndComeBack(orderId, onTop);
        if (QTest::currentTestFailed())
            return;
        STEP(m_user.click(QStringLiteral("返回")), "the screen's 返回");
        STEP(homeWithoutBar(), "home, without a bar");
    }

    // The tip raised to its limit and once more: "小费最高只能加到50元" shows in the waiting screen. A cancel then
    // crosses the driver's acceptance, and its refusal waits behind that toast: it is the window's message, so
    // it shows over the conversation that has replaced the waiting screen meanwhile, for its whole time.
    void aRefusedCancelBehindTheTipToast()
    {
        m_driver.runCommand(QStringLiteral("race refusal"));
        m_driver.runCommand(QStringLiteral("refusal bare"));
        publish(QStringLiteral("雍和宫"));
        if (QTest::currentTestFailed())
            return;
        STEP(m_user.waitUntil([this] { return UserAtWindow::isShown(m_user.find(QStringLiteral("+5元"))); }, 60000),
            "the tip panel rises");
        const QString limit = QStringLiteral("小费最高只能加到50元");
        for (int raise = 0; raise <= 10 && !queuedToast(limit); ++raise) {
            STEP(m_user.click(QStringLiteral("+5元")), "+5元");
            STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("正在加价...")); }),
                "the raise is answered");
        }
        STEP(m_user.find(QStringLiteral("50")) && queuedToast(limit), "the tip stops at 50 yuan and says so");
        cancelTheRide();
        if (QTest::currentTestFailed())
            return;
        const QString told = QStringLiteral("取消失败，已有司机应答");
        STEP(m_user.waitWithoutTime([&told] { return queuedToast(told); }), "the refused cancel waits its turn");
        qint64 shownOnTop = 0;
        bool overTheConversation = false;
        const qint64 both = 2 * (CnToastView::kShownMs + CnToastView::kQueuedFadeOutMs) + 1000;
        for (qint64 ms = 0; ms < both; ms += Animation::kFrameMs) {
            CnToastView* toast = queuedToast(told);
            if (toast && toast->isVisible() && View::alpha(toast) > 0.99) {
                STEP(UserAtWindow::isDrawnOnTop(toast), "the refused cancel stays on top");
                shownOnTop += Animation::kFrameMs;
                overTheConversation = overTheConversation || UserAtWindow::isShown(screen<ChatMainViewController>());
            }
            m_user.wait(int(Animation::kFrameMs));
        }
        STEP(shownOnTop >= CnToastView::kShownMs - CnToastView::kFadeInMs - Animation::kFrameMs,
            "the refused cancel shows for its whole time");
        STEP(overTheConversation, "over the driver's conversation");
        m_driver.runCommand(QStringLiteral("race off"));
        m_driver.runCommand(QStringLiteral("refusal full"));
    }

    // The last run ended (closed, or killed) while the keychain had still to take its sign-in: the preferences
    // keep the mark of that sign-in and no user id. The next start is signed out and says so on its window, over
    // its first screen. Last of the run: it leaves the passenger signed out.
    void aSignInTheLastRunDidNotKeepIsToldOnTheWindow()
    {
        m_user.closeWindow(m_program->delegate().window());
        m_program.reset();
        UserDefaults* defaults = UserDefaults::standardUserDefaults();
        defaults->setObjectForKey(QStringLiteral("1999999"), QStringLiteral("keychain_session_undecided"));
        defaults->removeObjectForKey(QStringLiteral("qelt_uid"));
        STEP(defaults->synchronize(), "the preferences as the last run left them");
        m_service.env().restart();
        launch();
        QWidget* toast = m_user.waitFor(kEarlierSessionNotKeptText);
        STEP(toast && UserAtWindow::isDrawnOnTop(toast), "the passenger is told on the window");
        STEP(m_user.find(QStringLiteral("一键登录")), "home signed out");
        UserAtWindow::snapshot(shots(), QStringLiteral("earlier-sign-in-not-kept"));
    }
};

QTEST_MAIN(TestWholeRide)
#include "tst_wholeride.moc"
