#include "app/AppNotifications.h"
#include "app/NameViewController.h"
#include "app/ShareWord.h"
#include "app/UpdateNotice.h"
#include "foundation/CityConfigHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/ServiceSettings.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/PanButtonView.h"
#include "foundation/ui/TermsViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/ShareKit.h"
#include "platform/UserDefaults.h"
#include "platform/views/AlertView.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "promo/AboutViewController.h"
#include "promo/TellFriendsView.h"
#include "ride/CnSearchView.h"
#include "ride/DestinationViewController.h"
#include "ride/HomeLeftViewController.h"
#include "ride/PinHelper.h"
#include "ride/QuickCallTaxiListViewController.h"
#include "ride/QuickCallTaxiView.h"
#include "ride/SearchLocationTableViewCell.h"
#include "ride/SearchPanelSlide.h"
#include "tests/ride/HomeFixture.h"
#include "tests/support/UrlCatcher.h"
#include "tools/localservice/LocalHttpService.h"
#include "trip/ChatMainViewController.h"

#include <QTest>
#include <QUrlQuery>

using namespace lantu;
using namespace lantu::hometest;

namespace {

const QString kUid = QStringLiteral("1001");

ViewController* topOf(HomeViewController* home)
{
    return home->navigationController()->topViewController();
}

void storeRecord()
{
    UserDefaults::standardUserDefaults()->setObjectForKey(
        QVariantMap { { "levelts", qint64(0) }, { "creditts", qint64(0) }, { "levelupdate", 0 }, { "creditupdate", 0 },
            { "activecodeupdate", 0 }, { "recommomdupdate", 0 }, { "title", "普通用户" }, { "credit", 0 },
            { "taxicount", 0 } },
        CnLoginInfo::profileKey(kUid));
}

// What the platform posts for a typed change of a field.
void type(CnTextField* field, const QString& text)
{
    field->setText(text);
    NotificationCenter::defaultCenter()->postNotificationName(KeyboardNotifications::kTextDidChangeNotification, field);
}

QString rowText(HomeRightViewController* menu, const QString& type)
{
    const QVariantList& rows = menu->model().rows();
    for (const QVariant& row : rows) {
        if (row.toMap().value("type").toString() == type)
            return row.toMap().value("text").toString();
    }
    return {};
}

// A tap on the part of the pick-up tooltip that a panel sliding over it still leaves uncovered.
void tapUncoveredTooltip(HomeViewController* home)
{
    QWidget* top = home->window();
    PanButtonView* tooltip = home->headContainer();
    const QPoint point = tooltip->mapTo(top, QPoint(6, tooltip->height() / 2));
    QWidget* hit = top->childAt(point);
    QVERIFY(hit == tooltip || tooltip->isAncestorOf(hit));
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, point);
}

// A left menu's delegate that takes its taps, as the home screen does.
class TakingLeftDelegate final : public HomeLeftViewOperateDelegate
{
public:
    bool respondsToClickOperateLeft() const override { return true; }
};

} // namespace

class TestHomeMenus : public QObject
{
    Q_OBJECT

private:
    static HomeViewController* signedIn(Fixture& f)
    {
        f.service.env().loginInfo().setUid(kUid);
        storeRecord();
        HomeViewController* home = f.open(true);
        f.service.env().loginInfo().setToken("t+k/n=");
        f.service.env().loginInfo().setIdx(7);
        return home;
    }

private Q_SLOTS:
    // The level page goes to the service's host and port with the escaped session; only the points page
    // reports back to the home screen, and leaving it asks for the profile once more, applied at once.
    void webPagesAndPoints()
    {
        Fixture f;
        HomeViewController* home = signedIn(f);
        home->clickOperateRight("extreme_user");
        f.clock().advance(1000);
        auto* level = dynamic_cast<TermsViewController*>(topOf(home));
        QVERIFY(level);
        const QUrl url(level->urlString());
        QCOMPARE(url.host(), ServiceSettings::apiHost());
        QCOMPARE(QString::number(url.port()), ServiceSettings::apiPort());
        QCOMPARE(QUrlQuery(url).queryItemValue("token", QUrl::FullyDecoded), "t+k/n=");
        QCOMPARE(QUrlQuery(url).queryItemValue("idx"), "7");
        QCOMPARE(level->delegate(), nullptr);
        QVERIFY(f.eventRecorded("MenuLevel"));

        home->clickOperateRight("integration");
        f.clock().advance(1000);
        auto* points = dynamic_cast<TermsViewController*>(topOf(home));
        QVERIFY(points && points != level);
        QCOMPARE(points->delegate(), home);

        f.service.service().menus().setProfile({ { "credit", 480 } });
        home->goBack();
        QTRY_COMPARE_WITH_TIMEOUT(rowText(home->vcRight(), "integration"), QString("积分 480"), 10000);
        QCOMPARE(f.received(ServiceCommand::GetUserProfile), 1);
    }

    // Opening the right menu asks for the profile, which waits for the menu to close.
    void profileWaitsForTheClose()
    {
        Fixture f;
        HomeViewController* home = signedIn(f);
        f.service.service().menus().setProfile({ { "taxicount", 9 } });
        home->showRightMenu();
        f.clock().advance(HomeViewController::kMenuSlideMs);
        QTRY_VERIFY_WITH_TIMEOUT(home->vcRight()->model().waitingProfile().has_value(), 10000);
        QCOMPARE(rowText(home->vcRight(), "history"), "打车 0 次");
        home->showRootController(true);
        f.clock().advance(HomeViewController::kMenuSlideMs);
        QCOMPARE(rowText(home->vcRight(), "history"), "打车 9 次");
        QCOMPARE(f.received(ServiceCommand::GetUserProfile), 1);
    }

    void screensOfTheRows()
    {
        Fixture f;
        HomeViewController* home = signedIn(f);
        home->setCity("北京市");
        home->clickOperateLeft("about");
        f.clock().advance(1000);
        QVERIFY(dynamic_cast<AboutViewController*>(topOf(home)));
        home->clickOperateLeft("call_taxi");
        f.clock().advance(1000);
        auto* list = dynamic_cast<QuickCallTaxiListViewController*>(topOf(home));
        QVERIFY(list);
        QCOMPARE(list->selCity(), "北京市");
        home->clickOperateRight("assistant");
        f.clock().advance(1000);
        auto* chat = dynamic_cast<ChatMainViewController*>(topOf(home));
        QVERIFY(chat);
        QVERIFY(!chat->isNewRoom());
        const int depth = int(home->navigationController()->viewControllers().size());
        home->clickOperateRight("no_such_row");
        f.clock().advance(1000);
        QCOMPARE(int(home->navigationController()->viewControllers().size()), depth);
    }

    // "account" with a user id that is the empty text asks for a sign-in.
    void accountWithEmptyUid()
    {
        Fixture f;
        HomeViewController* home = f.open(false);
        home->clickOperateLeft("account");
        QVERIFY(home->navigationController()->presentedViewController());
        QVERIFY(f.eventRecorded("LoginForced"));
    }

    // The timeline share sets no text: the chat share's text stays.
    void shares()
    {
        Fixture f;
        ShareKit kit;
        ShareKit::setInstance(&kit);
        HomeViewController* home = signedIn(f);
        home->clickOperateRight("tell_friend");
        QVERIFY(f.eventRecorded("MenuShare"));
        home->tellFriendsShareToWXSession();
        home->tellFriendsShareToWXTimeLine();
        QCOMPARE(kit.shareContent().text.value_or(""), ShareWord::kBuiltInShareText + ShareWord::kSlogan);
        QCOMPARE(kit.shareContent().title.value_or(""), ShareWord::kBuiltInShareText + ShareWord::kSlogan);
        QVERIFY(kit.calls().contains("showShareActionForPlatform wxtimeline"));
        ShareKit::setInstance(nullptr);
    }

    // Two showings keep one panel; a hide without a panel does nothing; the slide out drops it.
    void onePanel()
    {
        Fixture f;
        HomeViewController* home = signedIn(f);
        home->hideSearchView();
        home->showSearchView(-1);
        QPointer<CnSearchView> panel = home->searchView();
        home->showSearchView(-1);
        QCOMPARE(home->searchView(), panel.data());
        f.clock().advance(300);
        QCOMPARE(panel->x(), 0);
        QCOMPARE(panel->searchType(), 1);
        home->hideSearchView();
        f.clock().advance(300);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!home->searchView());
        QVERIFY(!panel);
    }

    // A release on the tooltip while the panel for an unsaved work place slides in opens no pick-up search
    // in its place: the place confirmed there becomes the work place beside the stored home place, and both
    // go up.
    void tooltipWhileAQuickCallPanelSlidesIn()
    {
        Fixture f;
        PinHelper::saveLocationSelIndex(
            QVariantMap { { "name", "王府井" }, { "address", "东城区" }, { "lat", 39.91 }, { "lng", 116.41 } }, 0);
        HomeViewController* home = f.openWithQuickCalls();
        clickInWindow(home->qcView()->button(1));
        QPointer<CnSearchView> panel = home->searchView();
        QVERIFY(panel);
        f.clock().advance(SearchPanelSlide::kSlideMs / 3);
        tapUncoveredTooltip(home);
        QCOMPARE(home->searchView(), panel.data());
        QCOMPARE(panel->sel_index(), 1);
        f.clock().advance(SearchPanelSlide::kSlideMs);
        QCOMPARE(panel->x(), 0);
        panel->ctfKey()->setText(QStringLiteral("软件园"));
        clickInWindow(panel->btnCancle());

        QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::UploadQuickTaxi), 1, 10000);
        const QVariantMap sent = f.service.service().receivedCommand(ServiceCommand::UploadQuickTaxi).first().params;
        QCOMPARE(sent.value("homecfg").toList().value(0).toMap().value("addr").toString(), "王府井");
        QCOMPARE(sent.value("workarray").toList().value(0).toMap().value("addr").toString(), "软件园");
        QVERIFY(PinHelper::getQuickCallTaxiLocation(0));
        QCOMPARE(f.received(ServiceCommand::PublishOrder), 0);
    }

    // A release on the tooltip while the panel for a quick-call place slides out is taken once that panel
    // has gone: the pick-up search slides in.
    void tooltipWhileAQuickCallPanelSlidesOut()
    {
        Fixture f;
        HomeViewController* home = f.openWithQuickCalls();
        clickInWindow(home->qcView()->button(1));
        QPointer<CnSearchView> quickCallPanel = home->searchView();
        QVERIFY(quickCallPanel);
        f.clock().advance(SearchPanelSlide::kSlideMs);
        clickInWindow(quickCallPanel->btnBack());
        f.clock().advance(SearchPanelSlide::kSlideMs / 2);
        tapUncoveredTooltip(home);
        QCOMPARE(home->searchView(), quickCallPanel.data());

        f.clock().advance(SearchPanelSlide::kSlideMs / 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!quickCallPanel);
        QPointer<CnSearchView> pickUpPanel = home->searchView();
        QVERIFY(pickUpPanel);
        QCOMPARE(pickUpPanel->searchType(), 1);
        QCOMPARE(pickUpPanel->sel_index(), -1);
        f.clock().advance(SearchPanelSlide::kSlideMs);
        QVERIFY(pickUpPanel->isVisible());
        QCOMPARE(pickUpPanel->x(), 0);
    }

    // The pick-up panel called back while it slides out comes back and stays, and its "取消" closes it again.
    void pickUpPanelCalledBackWhileSlidingOut()
    {
        Fixture f;
        HomeViewController* home = f.openWithQuickCalls();
        clickInWindow(home->headContainer());
        QPointer<CnSearchView> panel = home->searchView();
        QVERIFY(panel);
        f.clock().advance(SearchPanelSlide::kSlideMs);
        clickInWindow(panel->btnCancle());
        f.clock().advance(SearchPanelSlide::kSlideMs * 2 / 3);
        tapUncoveredTooltip(home);
        f.clock().advance(SearchPanelSlide::kSlideMs * 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(panel);
        QCOMPARE(home->searchView(), panel.data());
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->x(), 0);

        clickInWindow(panel->btnCancle());
        f.clock().advance(SearchPanelSlide::kSlideMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!panel);
        QVERIFY(!home->searchView());
    }

    // A quick-call place is saved and uploaded, nothing is published.
    void quickCallPlaceHandOver()
    {
        Fixture f;
        HomeViewController* home = signedIn(f);
        home->showSearchView(1);
        QVERIFY(home->searchView()->showQuickTip());
        home->finishSelectLocationSel_indexWithType(
            QVariantMap { { "name", "软件园" }, { "address", "软件园" }, { "lat", 39.9 }, { "lng", 116.4 } }, 1, 0);
        QVERIFY(PinHelper::getQuickCallTaxiLocation(1));
        QTRY_COMPARE_WITH_TIMEOUT(f.received(ServiceCommand::UploadQuickTaxi), 1, 10000);
        QCOMPARE(f.received(ServiceCommand::PublishOrder), 0);
    }

    // A searched pick-up takes the panel's city, forgets the history entry chosen before and goes on.
    void pickUpHandOver()
    {
        Fixture f;
        HomeViewController* home = signedIn(f);
        home->setCity("杭州");
        home->showSearchView(-1);
        home->searchView()->setSelCity("北京市");
        home->finishSelectLocationSel_indexWithType(
            QVariantMap { { "name", "王府井大街" }, { "address", "东城区" }, { "lat", 39.9135 }, { "lng", 116.4108 } },
            -1, 1);
        QCOMPARE(home->ctf_from()->text(), "王府井大街");
        QCOMPARE(home->coordinate(), QGeoCoordinate(39.9135, 116.4108));
        QCOMPARE(home->city(), "北京市");
        QCOMPARE(home->orderMode(), 1);
        QVERIFY(!home->chooseFromDic());
        f.clock().advance(1000);
        QVERIFY(dynamic_cast<DestinationViewController*>(topOf(home)));
    }

    // Typing in the panel searches the local test service's city.
    void searchByKeyword()
    {
        Fixture f;
        HomeViewController* home = signedIn(f);
        home->setCity("北京市");
        home->showSearchView(-1);
        f.clock().advance(300);
        type(home->searchView()->ctfKey(), "王府井");
        QTRY_VERIFY_WITH_TIMEOUT(!home->searchView()->marrayLocation().isEmpty(), 10000);
        QVERIFY(home->searchView()->marrayLocation().first().toMap().value("name").toString().contains("王府井"));
        type(home->searchView()->ctfKey(), "   ");
        QVERIFY(home->searchView()->marrayLocation().isEmpty());
    }

    // A result row is 55 points high; its two lines sit at its foot, 11 points lower than in a standard
    // row, and a click in the window on the name chooses the place.
    void resultRowLinesAndChoice()
    {
        Fixture f;
        HomeViewController* home = signedIn(f);
        home->setCity("北京市");
        home->showSearchView(-1);
        f.clock().advance(300);
        type(home->searchView()->ctfKey(), "王府井");
        QTRY_VERIFY_WITH_TIMEOUT(!home->searchView()->marrayLocation().isEmpty(), 10000);
        auto* cell
            = qobject_cast<SearchLocationTableViewCell*>(home->searchView()->tbvLocation()->cellForRowAtIndexPath(0));
        QVERIFY(cell);
        QCOMPARE(cell->height(), 55);
        QCOMPARE(cell->lbHead()->geometry(), QRect(22, 11, 290, 20));
        QCOMPARE(cell->lbDetail()->geometry(), QRect(22, 31, 290, 20));
        const QString name = home->searchView()->marrayLocation().first().toMap().value("name").toString();
        clickInWindow(cell->lbHead());
        QCOMPARE(home->ctf_from()->text(), name);
    }

    // The account notices open the nickname screen or an alert only while the home screen is on show: not
    // over a screen pushed on it nor beside one it presented (a waiting screen). Back on show it answers
    // them again.
    void accountNoticesOnlyWhileOnShow_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("presented");
        for (const QString& notice : { AppNotifications::kNameNotSet, AppNotifications::kAccountInfo }) {
            for (const bool presented : { false, true })
                QTest::addRow("%s, %s", qPrintable(notice), presented ? "presented" : "pushed") << notice << presented;
        }
    }

    void accountNoticesOnlyWhileOnShow()
    {
        QFETCH(QString, notice);
        QFETCH(bool, presented);
        Fixture f;
        HomeViewController* home = signedIn(f);
        NavigationController* navigation = home->navigationController();
        auto* cover = new BaseViewController;
        auto* coverNavigation = presented ? new NavigationController(cover) : nullptr;
        if (presented)
            home->presentViewControllerAnimatedCompletion(coverNavigation, false);
        else
            navigation->pushViewControllerAnimated(cover, false);
        const QVariantMap info { { AppNotifications::kInfoKey, QStringLiteral("账户提示") } };
        NotificationCenter::defaultCenter()->postNotificationName(notice, nullptr, info);
        f.clock().advance(1000);
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        QCOMPARE(navigation->presentedViewController(), static_cast<ViewController*>(coverNavigation));
        QCOMPARE(topOf(home), presented ? static_cast<ViewController*>(home) : cover);
        QVERIFY(f.window->findChildren<NameViewController*>().isEmpty());

        if (presented)
            home->dismissViewControllerAnimatedCompletion(false);
        else
            navigation->popViewControllerAnimated(false);
        f.clock().advance(1000);
        NotificationCenter::defaultCenter()->postNotificationName(notice, nullptr, info);
        f.clock().advance(1000);
        if (notice == AppNotifications::kAccountInfo) {
            QCOMPARE(AlertView::visibleAlerts().size(), 1);
            QCOMPARE(AlertView::visibleAlerts().first()->message(), QStringLiteral("账户提示"));
            AlertView::visibleAlerts().first()->dismissWithClickedButtonIndexAnimated(-1, false);
        } else {
            auto* shown = dynamic_cast<NavigationController*>(navigation->presentedViewController());
            QVERIFY(shown && dynamic_cast<NameViewController*>(shown->topViewController()));
        }
    }

    // A sign-in redraws the right menu from the stored profile of the passenger who signed in.
    void upgradeFromTheLeftMenu_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web address") << "http://127.0.0.1/lantu-2.1.0.deb" << true;
        QTest::newRow("a file") << "file:///etc/passwd" << false;
    }

    // The about row marked new brings the update alert, whose "升级" opens only a web address.
    void upgradeFromTheLeftMenu()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        Fixture f;
        UrlCatcher opener { { "http", "file" } };
        TakingLeftDelegate taker;
        auto* menu = new HomeLeftViewController(&taker, { .uid = kUid, .versionString = "2.1.0", .versionUrl = url });
        Window window;
        window.setRootViewController(menu);
        window.makeKeyAndVisible();
        clickInWindow(menu->tbv_menu()->cellForRowAtIndexPath(LeftMenuModel::kAboutRow));
        f.clock().advance(1000);
        QVERIFY(menu->alert_update());
        clickInWindow(menu->alert_update()->buttonAtIndex(UpdateNotice::kUpgradeButton));
        QCOMPARE(opener.opened, opened ? QList<QUrl> { QUrl(url) } : QList<QUrl> {});
        QVERIFY(f.eventRecorded(UpdateNotice::kUpdateEvent));
    }

    void signInReloadsRightMenu()
    {
        Fixture f;
        HomeViewController* home = signedIn(f);
        QCOMPARE(rowText(home->vcRight(), "history"), "打车 0 次");
        QVariantMap record = UserDefaults::standardUserDefaults()->dictionaryForKey(CnLoginInfo::profileKey(kUid));
        record.insert("taxicount", 12);
        UserDefaults::standardUserDefaults()->setObjectForKey(record, CnLoginInfo::profileKey(kUid));
        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kLoginOk, nullptr);
        QCOMPARE(rowText(home->vcRight(), "history"), "打车 12 次");
    }
};

QTEST_MAIN(TestHomeMenus)
#include "tst_homemenus.moc"
