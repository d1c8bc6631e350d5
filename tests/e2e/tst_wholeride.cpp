#include "app/store/ChatMessage.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/ServiceCommand.h"
#include "platform/UserDefaults.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"
#include "ride/HomeViewController.h"
#include "ride/PinHelper.h"
#include "ride/WaitViewController.h"
#include "tests/e2e/JourneyFixture.h"
#include "tools/localservice/ScriptedReply.h"
#include "trip/ChatControlView.h"
#include "trip/ChatListModel.h"
#include "trip/ChatMainViewController.h"
#include "trip/ChatTableHeadView.h"
#include "trip/HistoryListModel.h"
#include "trip/HistoryViewController.h"

#include <QHash>
#include <QListView>

using namespace lantu;

namespace {

// A point of the home screen left in sight beside the open right menu.
constexpr QPoint kUncoveredHomeStrip(40, 300);
// Where the conversation list's handle sits on its top edge.
constexpr QPoint kListHandle(160, 12);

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

// A passenger's whole ride, from a typed request through the waiting, the conversation with the driver and the
// payment to the rating and the history; then starts of the app after it, which keep what the passenger has.
class TestWholeRide : public JourneyFixture
{
    Q_OBJECT

protected:
    // The ride goes on from step to step; the deep configuration needs a destination the passenger has ridden to.
    const char* beginsAfter(const QByteArray& function) const override
    {
        static const QHash<QByteArray, const char*> ride {
            { "waitingWithATipUntilADriverAccepts", "typedRequestWithDestination" },
            { "textToTheDriverAndTheAnswer", "waitingWithATipUntilADriverAccepts" },
            { "paymentThroughTheWallet", "textToTheDriverAndTheAnswer" },
            { "finishAndRate", "paymentThroughTheWallet" },
            { "historyShowsTheRatedRide", "finishAndRate" },
            { "aDeepConfigurationKeepsThePassengersData", "typedRequestWithDestination" },
        };
        return ride.value(function, JourneyFixture::beginsAfter(function));
    }

private Q_SLOTS:
    // A typed request: the pick-up the map found, a destination typed in, a tip of 5 yuan, "发布打车".
    void typedRequestWithDestination()
    {
        publish(QStringLiteral("北京站"), QStringLiteral("destination"), List::Closed, 5);
    }

    // While waiting, one tip raise on top of the tip offered; the driver's acceptance then opens the conversation,
    // whose driver's card shows the whole tip.
    void waitingWithATipUntilADriverAccepts()
    {
        STEP(m_user.waitUntil([this] { return UserAtWindow::isShown(m_user.find(QStringLiteral("+5元"))); }, 20000),
            "the tip panel rises");
        STEP(m_user.click(QStringLiteral("+5元")), "+5元");
        STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("正在加价...")); }),
            "the raise is answered");
        const WaitViewController* waiting = screen<WaitViewController>();
        STEP(waiting && waiting->priceLabel()->text() == QStringLiteral("10"), "the tip shows 10");
        UserAtWindow::snapshot(shots(), QStringLiteral("waiting"));
        STEP(m_user.waitFor(QStringLiteral("准备上车"), kAcceptDelayMs + 10000), "the driver accepts");
        const ChatMainViewController* chat = screen<ChatMainViewController>();
        STEP(chat && chat->infoHeader()->tipInfo()->text() == QStringLiteral("+10元"), "the driver's card shows +10元");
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
};

QTEST_MAIN(TestWholeRide)
#include "tst_wholeride.moc"
