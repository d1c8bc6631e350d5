#include "app/AppNotifications.h"
#include "foundation/ui/CnTextField.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"
#include "ride/CnSearchView.h"
#include "ride/PinHelper.h"
#include "ride/QuickCallTaxiListTableViewCell.h"
#include "ride/QuickCallTaxiListViewController.h"
#include "ride/SearchPanelSlide.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/WindowClick.h"

#include <QTest>

using namespace lantu;

namespace {

const QVariantMap kHome { { "name", "家" }, { "address", "东城区" }, { "lat", 39.92 }, { "lng", 116.42 } };
const QVariantMap kWork { { "name", "公司" }, { "address", "朝阳区" }, { "lat", 39.91 }, { "lng", 116.46 } };

// A signed-in passenger's place list, pushed over a plain root screen in a window, against the local test
// service.
struct Stage
{
    LocalServiceFixture service;
    Application application;
    Analytics analytics;
    std::unique_ptr<Window> window;
    QPointer<QuickCallTaxiListViewController> list;

    Stage()
    {
        Application::setSharedApplication(&application);
        Analytics::setInstance(&analytics);
        application.launch(nullptr);
        service.signIn(QStringLiteral("1001"), QStringLiteral("token-1001"), 3);
    }
    ~Stage()
    {
        window.reset();
        Analytics::setInstance(nullptr);
        Application::setSharedApplication(nullptr);
    }
    QuickCallTaxiListViewController* open()
    {
        window = std::make_unique<Window>();
        auto* navigation = new NavigationController(new ViewController);
        window->setRootViewController(navigation);
        list = new QuickCallTaxiListViewController;
        list->setSelCity(QStringLiteral("北京市"));
        navigation->pushViewControllerAnimated(list, false);
        window->makeKeyAndVisible();
        return list;
    }
    QuickCallTaxiListTableViewCell* cell(int row) const
    {
        return qobject_cast<QuickCallTaxiListTableViewCell*>(list->tableView()->cellForRowAtIndexPath(row));
    }
    int events(const QString& name) const { return int(analytics.calls().count(QStringLiteral("event ") + name)); }
    QList<ReceivedRequest> uploads() { return service.service().receivedCommand(ServiceCommand::UploadQuickTaxi); }
};

} // namespace

// The quick-call place list: its rows, the search panel it opens per row, and what a choice there stores,
// shows and uploads.
class TestQuickCallList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Prompts in grey regular type; a stored place by name in dark bold type.
    void rowLooks()
    {
        Stage stage;
        PinHelper::saveLocationSelIndex(kHome, 0);
        stage.open();
        QCOMPARE(stage.list->tableView()->numberOfRows(), 3);
        Label* home = stage.cell(0)->lb_text();
        Label* work = stage.cell(1)->lb_text();
        QCOMPARE(home->text(), "家");
        QVERIFY(home->font().bold());
        QVERIFY(home->textColor().lightnessF() < 0.3);
        QCOMPARE(work->text(), "添加工作地址");
        QVERIFY(!work->font().bold());
        QVERIFY(work->textColor().lightnessF() > 0.4);
        QCOMPARE(stage.cell(2)->lb_text()->text(), "添加常用地址");
        QCOMPARE(stage.list->tableView()->rectForRowAtIndexPath(2).height(), 44);
    }

    // One panel serves every row; each opening sets its slot, tip and text anew, so a slot without a place
    // never starts from the place of the row opened before.
    void panelPerRow()
    {
        Stage stage;
        PinHelper::saveLocationSelIndex(kHome, 0);
        QuickCallTaxiListViewController* list = stage.open();
        list->tableViewDidSelectRowAtIndexPath(list->tableView(), 0);
        CnSearchView* panel = list->searchView();
        QVERIFY(panel);
        QCOMPARE(panel->sel_index(), 0);
        QVERIFY(!panel->showQuickTip());
        QCOMPARE(panel->currentLocation(), "家");
        QCOMPARE(panel->selCity(), "北京市");
        stage.service.env().scheduler().advance(400);
        QCOMPARE(panel->x(), 0);
        QVERIFY(!list->tableView()->indexPathForSelectedRow());

        panel->btnBack()->click();
        stage.service.env().scheduler().advance(400);
        QVERIFY(panel->isHidden());
        list->tableViewDidSelectRowAtIndexPath(list->tableView(), 1);
        QCOMPARE(list->searchView(), panel);
        QCOMPARE(panel->sel_index(), 1);
        QVERIFY(panel->showQuickTip());
        QCOMPARE(panel->currentLocation(), QString());
        QVERIFY(panel->ctfKey()->text().isEmpty());
    }

    // A click on a row while the panel slides out, on the part of the list it has uncovered, brings the
    // panel back for that row, and it stays.
    void rowClickedWhileThePanelSlidesOut()
    {
        Stage stage;
        ManualScheduler& clock = stage.service.env().scheduler();
        QuickCallTaxiListViewController* list = stage.open();
        clickInWindow(stage.cell(0));
        CnSearchView* panel = list->searchView();
        QVERIFY(panel);
        clock.advance(SearchPanelSlide::kSlideMs);
        QCOMPARE(panel->x(), 0);
        clickInWindow(panel->btnBack());
        clock.advance(SearchPanelSlide::kSlideMs / 2);
        QVERIFY(panel->x() > 100);
        clickInWindow(stage.cell(2), QPoint(20, stage.cell(2)->height() / 2));

        clock.advance(SearchPanelSlide::kSlideMs * 3);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->x(), 0);
        QCOMPARE(panel->sel_index(), 2);
        QVERIFY(panel->showQuickTip());
    }

    // Setting a first place logs its event, stores, shows and uploads it; changing it logs nothing.
    void setAndChange()
    {
        Stage stage;
        QuickCallTaxiListViewController* list = stage.open();
        list->showSearchView(1);
        list->finishSelectLocationSel_indexWithType(kWork, 1, 0);
        QCOMPARE(stage.events("WorkAddrSet"), 1);
        QCOMPARE(stage.cell(1)->lb_text()->text(), "公司");
        QCOMPARE(PinHelper::getQuickCallTaxiLocation(1)->value(0).toMap().value("addr").toString(), "公司");
        QTRY_COMPARE_WITH_TIMEOUT(stage.uploads().size(), 1, 10000);
        QCOMPARE(stage.uploads().constLast().params.value("workarray").toList().size(), 1);

        QVariantMap moved = kWork;
        moved.insert("name", "新公司");
        list->finishSelectLocationSel_indexWithType(moved, 1, 0);
        QCOMPARE(stage.events("WorkAddrSet"), 1);
        QCOMPARE(stage.cell(1)->lb_text()->text(), "新公司");
        QTRY_COMPARE_WITH_TIMEOUT(stage.uploads().size(), 2, 10000);

        // The panel's pick-up search leaves the list alone.
        list->finishSelectLocationSel_indexWithType(kHome, 0, 1);
        QVERIFY(!PinHelper::getQuickCallTaxiLocation(0));
        QCOMPARE(stage.cell(0)->lb_text()->text(), "添加家庭地址");
    }

    // Emptying the text of a stored place and confirming deletes it: the row prompts again, the store loses
    // the type and the upload carries only the others.
    void emptiedPlaceIsDeleted()
    {
        Stage stage;
        PinHelper::saveLocationSelIndex(kHome, 0);
        PinHelper::saveLocationSelIndex(kWork, 1);
        QuickCallTaxiListViewController* list = stage.open();
        list->tableViewDidSelectRowAtIndexPath(list->tableView(), 0);
        CnSearchView* panel = list->searchView();
        QCOMPARE(panel->ctfKey()->text(), "家");
        panel->ctfKey()->setText(QString());
        panel->btnCancle()->click();

        QCOMPARE(stage.cell(0)->lb_text()->text(), "添加家庭地址");
        QVERIFY(!stage.cell(0)->lb_text()->font().bold());
        QVERIFY(!PinHelper::getQuickCallTaxiLocation(0));
        QVERIFY(PinHelper::getQuickCallTaxiLocation(1));
        QCOMPARE(stage.events("HomeAddrSet"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stage.uploads().size(), 1, 10000);
        const QVariantMap params = stage.uploads().constLast().params;
        QVERIFY(!params.contains("homecfg"));
        QCOMPARE(params.value("workarray").toList().value(0).toMap().value("addr").toString(), "公司");
        stage.service.env().scheduler().advance(400);
        QVERIFY(panel->isHidden());
    }

    // A failed upload keeps the change; only a rejected session signs the passenger out.
    void uploadFailure_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("signsOut");
        QTest::newRow("rejected session") << 2001 << true;
        QTest::newRow("old session code") << -3 << true;
        QTest::newRow("network range") << 450 << false;
        QTest::newRow("other") << 3021 << false;
    }

    void uploadFailure()
    {
        QFETCH(int, code);
        QFETCH(bool, signsOut);
        Stage stage;
        stage.service.service().setReply(
            ServiceCommand::UploadQuickTaxi, ScriptedReply::code(ServiceCommand::UploadQuickTaxi, code, "x"));
        int posted = 0;
        QObject observer;
        NotificationCenter::defaultCenter()->addObserver(
            &observer, AppNotifications::kInvalidToken, [&posted](const Notification&) { ++posted; });
        QuickCallTaxiListViewController* list = stage.open();
        list->finishSelectLocationSel_indexWithType(kWork, 1, 0);
        QTRY_VERIFY_WITH_TIMEOUT(stage.service.engine().requestArray().isEmpty(), 10000);
        QCOMPARE(stage.uploads().size(), 1);
        QCOMPARE(posted, signsOut ? 1 : 0);
        QVERIFY(PinHelper::getQuickCallTaxiLocation(1));
        NotificationCenter::defaultCenter()->removeObserver(&observer);
    }
};

QTEST_MAIN(TestQuickCallList)
#include "tst_quickcalllist.moc"
