/*
 * Exercises HistoryViewController and AppraiseViewController as real widgets in a window, against
 * the local test service, a manual scheduler and the stage's store. Fixture signs in passenger u1,
 * inserts orders straight into the store context and records the screen's calls for driver-coming
 * results and HTTP status checks; open() pushes a history screen onto the stage's navigation. The
 * tests cover the translation of every shown text, the empty view, scrolling to the oldest row by
 * wheel, drag and keys, the list model keeping step with store saves, the replies to cancel, close
 * and comment, and the single-send rating gate. cleanup dismisses any alert a test leaves open.
 */
#include "app/AppNotifications.h"
#include "app/store/LocalStore.h"
#include "foundation/net/ServiceCommand.h"
#include "foundation/ui/CnToastView.h"
#include "platform/NotificationCenter.h"
#include "platform/views/AlertView.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/View.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/WindowClick.h"
#include "tests/trip/ConversationStage.h"
#include "trip/AppraiseViewController.h"
#include "trip/HistoryListModel.h"
#include "trip/HistoryRowLayout.h"
#include "trip/HistoryViewController.h"
#include "trip/HistroyTableCell.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTranslator>

using namespace lantu;

namespace {

// Marks every text looked up for the user and notes which were asked for, so that a test sees whether a
// screen's texts go through the translations.
class MarkingTranslator final : public QTranslator
{
public:
    // Installed for the lifetime of the object, so the marking stops when a test's local goes out
    // of scope.
    MarkingTranslator() { QCoreApplication::installTranslator(this); }
    ~MarkingTranslator() override { QCoreApplication::removeTranslator(this); }

    // A QTranslator with nothing loaded reports itself empty; this one always claims to have
    // translations.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Only the "Localizable" context is marked; an empty result leaves other lookups with
        // their source text.
        if (qstrcmp(context, "Localizable") != 0)
            return {};
        asked.insert(QString::fromUtf8(source));
        // The guillemets let untranslated() cut out whatever went through here, and let tests look
        // for exact marked texts.
        return QStringLiteral("«%1»").arg(QString::fromUtf8(source));
    }

    // Mutable because translate() is const. It also collects painted texts that never become
    // widget text.
    mutable QSet<QString> asked;
};

// What shows in the window: its labels and buttons, the alerts, the toasts and the progress HUDs.
QStringList shownTexts(const QWidget* top)
{
    QStringList texts;
    // Only visible labels and buttons count, and buttons by their normal-state title.
    for (const Label* label : top->findChildren<Label*>()) {
        if (label->isVisible())
            texts << label->text();
    }
    for (const Button* button : top->findChildren<Button*>()) {
        if (button->isVisible())
            texts << button->title(Button::State::Normal);
    }
    // Alerts are read from the global visible list, not the window's children: title, message and
    // every button title.
    for (const AlertView* alert : AlertView::visibleAlerts()) {
        texts << alert->title() << alert->message();
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            texts << alert->buttonTitleAtIndex(i);
    }
    // Toasts waiting their turn belong to no window yet.
    QList<CnToastView*> toasts = CnToastView::queuedToasts();
    // The shared toast may be null, hence the check below.
    toasts << CnToastView::sharedToast();
    for (const CnToastView* toast : std::as_const(toasts)) {
        if (toast)
            texts << toast->textLabel()->text();
    }
    // HUDs count only while visible.
    for (const ProgressHud* hud : top->findChildren<ProgressHud*>()) {
        if (hud->isVisible())
            texts << hud->labelText();
    }
    return texts;
}

// The Chinese texts that no translation went through: what keeps a Chinese character once the marked parts
// are taken out.
QStringList untranslated(const QStringList& texts)
{
    // For example, "«从» A «到» B" leaves " A  B", with no Han, so it passes; a raw "预约中..." keeps
    // its characters and is reported.
    static const QRegularExpression marked(QStringLiteral("«[^»]*»"));
    static const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
    QStringList bare;
    for (const QString& text : texts) {
        QString rest = text;
        rest.remove(marked);
        if (rest.contains(chinese))
            bare << text;
    }
    return bare;
}

// A signed-in passenger "u1" with the local test service, a window with a navigation and a store, and the
// history screen's calls into the application core recorded.
struct Fixture
{
    Fixture()
        : stage(service.env())
    {
        service.signIn("u1", "t1", 1);
    }

    std::shared_ptr<HistroyList> order(
        const QString& id, const QString& driver, bool booked, double offset, double activity)
    {
        // Inserts straight into the store context, so the history list learns of the order the way
        // it learns of any other save.
        LocalStore* context = stage.store->managedObjectContext();
        auto row = context->insertNewObject<HistroyList>();
        row->setOrderid(id);
        row->setUserid("u1");
        row->setFrom("A");
        row->setTo("B");
        // A null driver leaves the field unset, while "" sets an empty id; the rules read both as
        // no driver.
        if (!driver.isNull())
            row->setDriverid(driver);
        row->setIsdated(booked);
        row->setStime(service.env().scheduler().nowSeconds() + offset);
        // stime is now plus offset seconds; activity goes into lastmodifydate, which orders the
        // list with the newest first.
        row->setLastmodifydate(activity);
        context->save();
        return row;
    }

    HistoryViewController* open(
        std::function<BaseViewController*(const std::shared_ptr<HistroyList>&)> makeConversation = {})
    {
        // The callbacks record what the screen asks of the application core: driver-coming results
        // in comings and order ids for HTTP status checks in asked.
        HistoryViewController::Services services { .store = stage.store,
            .userId = [] { return QStringLiteral("u1"); },
            .onDriverComing = [this](const QVariantMap& result) { comings.append(result); },
            .getOrderStatusByHttp = [this](const QString& orderId) { asked.append(orderId); },
            .makeConversation = std::move(makeConversation) };
        auto* history = new HistoryViewController(services);
        // Pushed without animation, so the screen's views are in place when open() returns.
        stage.navigation->pushViewControllerAnimated(history, false);
        return history;
    }

    QStringList listed(HistoryViewController* history) const
    {
        QStringList ids;
        for (int i = 0; i < history->model()->rowCount(); ++i)
            ids.append(history->model()->rowAt(i)->orderid());
        return ids;
    }

    // Waits for an alert and presses a button on the newest one; in these tests 1 goes ahead and 0
    // backs out.
    static void answer(int button)
    {
        QTRY_VERIFY(!AlertView::visibleAlerts().isEmpty());
        AlertView* alert = AlertView::visibleAlerts().constLast();
        alert->buttonAtIndex(button)->click();
    }

    bool settled()
    {
        // True once the engine has no requests left, waiting up to five seconds; false means
        // something is still outstanding.
        return QTest::qWaitFor([this] { return service.engine().requestArray().isEmpty(); }, 5000);
    }

    QStringList shown() const { return shownTexts(stage.window.get()); }
    QStringList untranslatedShown() const { return untranslated(shown()); }

    LocalServiceFixture service;
    ConversationStage stage;
    QList<QVariantMap> comings;
    QStringList asked;
};

// A drag with the left button from one point of the widget to another, in steps, sent to its window.
void dragInWindow(const QWidget* widget, const QPoint& from, const QPoint& to)
{
    // Events go to the top-level window in its coordinates, so they pass through the window's own
    // routing as a user's would.
    const QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    constexpr int kSteps = 8;
    QTest::mousePress(window, Qt::LeftButton, {}, widget->mapTo(top, from));
    // Eight moves between press and release make the motion a drag the list can follow, not a
    // jump.
    for (int step = 1; step <= kSteps; ++step)
        QTest::mouseMove(window, widget->mapTo(top, from + (to - from) * step / kSteps));
    QTest::mouseRelease(window, Qt::LeftButton, {}, widget->mapTo(top, to));
}

} // namespace

class TestHistoryViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Dismissed with no button and no animation, so a test that fails midway leaves no alert
        // for the next one.
        for (AlertView* alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }

    // Every text of the list, its rows, its alerts, progress and toasts goes through the translations.
    void historyTextsAreTranslated()
    {
        MarkingTranslator translator;
        Fixture f;
        // Cancel fails with a bare 3003 and close with 3010, so both failure texts appear.
        f.service.service().history().setRefusal(ServiceCommand::CancelOrder, HistoryService::Refusal { 3003 });
        f.service.service().history().setRefusal(ServiceCommand::CloseOrder, HistoryService::Refusal { 3010 });
        auto* history = f.open();
        QCOMPARE(history->navigationItem()->title(), QStringLiteral("«历史打车»"));
        QVERIFY(f.shown().contains("«还没有订单哦...»"));
        QCOMPARE(f.untranslatedShown(), QStringList());

        // Activities 3, 2 and 1 list the waiting, expired and driven orders in that order; ""
        // gives no driver.
        auto waiting = f.order("w", "", true, 3600, 3);
        auto expired = f.order("x", "", true, -60, 2);
        auto driven = f.order("d", "d1", false, -60, 1);
        QCoreApplication::processEvents(); // the list lays its rows out
        // Grabbing forces a paint. Row texts are painted rather than held in widgets, so they show
        // up only in translator.asked.
        history->tableView()->viewport()->grab();
        for (const char* painted : { "预约中...", "预约过期...", "取消", "从", "到" })
            QVERIFY2(translator.asked.contains(QString::fromUtf8(painted)), painted);
        // The description puts the separately translated words around the two addresses.
        QCOMPARE(history->cell()->layoutAt(0).description, QStringLiteral("«从» A «到» B"));

        auto* edit = history->navigationItem()->rightBarButtonItem()->customView();
        // The edit button switches to the done title and back; painting in edit mode asks for the
        // delete text.
        clickInWindow(edit);
        QVERIFY(f.shown().contains("«完成»"));
        history->tableView()->viewport()->grab();
        QVERIFY(translator.asked.contains("删除"));
        clickInWindow(edit);
        QVERIFY(f.shown().contains("«编辑»"));

        // Deleting a waiting booking asks first (see HistoryRules::deletion); 0 backs out.
        history->deleteRow(waiting);
        QCOMPARE(f.untranslatedShown(), QStringList());
        Fixture::answer(0);
        // Confirming the cancel shows progress until the 3003 reply brings its failure toast.
        history->cancelBtnClicked(waiting);
        QCOMPARE(f.untranslatedShown(), QStringList());
        Fixture::answer(1);
        QVERIFY(f.shown().contains("«取消中»"));
        QVERIFY(f.settled());
        QVERIFY(f.shown().contains("«取消失败，已有司机应答»"));
        // A row with a driver is closed through the service; the 3010 reply shows the sync-failed
        // text.
        history->deleteRow(driven);
        QVERIFY(f.shown().contains("«正在同步服务器，请稍后»"));
        QVERIFY(f.settled());
        QVERIFY(f.shown().contains("«同步失败»"));
        f.service.env().scheduler().advance(1000); // the progress fades away
        const QListView* table = history->tableView();
        // Tapping the expired booking shows the expired toast instead of opening it.
        clickInWindow(
            table->viewport(), table->visualRect(history->model()->index(history->model()->rowOf(expired))).center());
        QVERIFY(f.shown().contains("«预约已过期»"));
        QCOMPARE(f.untranslatedShown(), QStringList());
        // The toasts waiting their turn show and go with the window.
        for (int i = 0; i < 10 && !CnToastView::queuedToasts().isEmpty(); ++i)
            f.service.env().scheduler().advance(5000);
        QVERIFY(CnToastView::queuedToasts().isEmpty());
    }

    // The rating screen's title, reasons, caption, buttons, alert, progress and outcome go through the
    // translations; a message the service sends is shown as it came.
    void ratingTextsAreTranslated()
    {
        MarkingTranslator translator;
        Fixture f;
        // 3012 with no msg brings the default rating error; holding the comment keeps the progress
        // HUD up long enough to read it.
        f.service.service().history().setRefusal(ServiceCommand::CommentService, HistoryService::Refusal { 3012 });
        f.service.service().history().setHeld(ServiceCommand::CommentService, true);
        auto* rating = new AppraiseViewController(0, f.order("o9", "d1", false, -60, 1), 0, nullptr,
            { .store = f.stage.store, .userId = [] { return QStringLiteral("u1"); }, .gotoHomeView = {} });
        f.stage.navigation->pushViewControllerAnimated(rating, false);
        QCOMPARE(rating->navigationItem()->title(), QStringLiteral("«未上车的原因»"));
        QVERIFY(f.shown().contains("«留言说明（选填）»"));
        QVERIFY(translator.asked.contains("司机抢错单"));
        QCOMPARE(f.untranslatedShown(), QStringList());

        auto* confirm = rating->navigationItem()->rightBarButtonItem()->customView();
        // 201 characters trip the 200-character limit toast.
        rating->remarkBox()->setPlainText(QString(201, QLatin1Char('x')));
        clickInWindow(confirm);
        QVERIFY(f.shown().contains("«留言说明不能大于200字哦»"));
        rating->remarkBox()->clear();
        rating->selectReasonAt(4); // 9: late
        // Reason 9 brings the breach alert, which answer(1) confirms.
        clickInWindow(confirm);
        QCOMPARE(f.untranslatedShown(), QStringList());
        Fixture::answer(1);
        QVERIFY(f.shown().contains("«正在评价»"));
        // Releasing the held request lets the 3012 reply arrive.
        f.service.service().history().setHeld(ServiceCommand::CommentService, false);
        f.service.service().releaseHeld();
        QVERIFY(f.settled());
        QVERIFY(f.shown().contains("«评价出错啦»"));
    }

    void emptyViewFollowsTheList()
    {
        Fixture f;
        auto* history = f.open();
        // With no orders the empty image shows and the table is hidden.
        QWidget* image = View::viewWithTag(history->view(), HistoryViewController::kEmptyImageTag);
        QVERIFY(image && !image->isHidden());
        QVERIFY(history->tableView()->isHidden());
        // One saved order swaps them: the table shows and both empty views hide.
        auto row = f.order("a", "d1", false, -60, 1);
        QCOMPARE(f.listed(history), QStringList { "a" });
        QVERIFY(image->isHidden());
        QVERIFY(View::viewWithTag(history->view(), HistoryViewController::kEmptyLabelTag)->isHidden());
        QVERIFY(!history->tableView()->isHidden());
        // Deleting the only order through the store brings the empty image back.
        f.stage.store->managedObjectContext()->deleteObject(row);
        f.stage.store->managedObjectContext()->save();
        QVERIFY(!image->isHidden());
    }

    // With twelve orders the wheel in the window scrolls the list down to the oldest order, which then lies
    // wholly inside the screen, as wide as it, and a click on it opens its conversation.
    void oldestOrderIsReachable()
    {
        Fixture f;
        // Activities 0 to 11 put o0 last, at row 11.
        for (int i = 0; i < 12; ++i)
            f.order(QStringLiteral("o%1").arg(i), QStringLiteral("d%1").arg(i), false, -600, i);
        QString opened;
        auto* history = f.open([&opened](const std::shared_ptr<HistroyList>& row) -> BaseViewController* {
            opened = row->orderid();
            return new BaseViewController;
        });
        QCOMPARE(history->model()->rowAt(11)->orderid(), QStringLiteral("o0"));
        QListView* list = history->tableView();
        QWidget* top = history->window();
        const QModelIndex oldest = history->model()->index(11, 0);
        // The history view's rect in window coordinates; the row must fit wholly inside it.
        const QRect screen(history->mapTo(top, QPoint()), history->size());
        const auto oldestInWindow = [&] {
            const QRect row = list->visualRect(oldest);
            return QRect(list->viewport()->mapTo(top, row.topLeft()), row.size());
        };
        QVERIFY(!screen.contains(oldestInWindow()));
        // Twenty notches of -120, each one notch down, sent through the window.
        for (int notch = 0; notch < 20; ++notch)
            wheelInWindow(list->viewport(), -120);
        QVERIFY2(screen.contains(oldestInWindow()),
            qPrintable(QStringLiteral("row %1,%2 %3x%4")
                           .arg(oldestInWindow().x())
                           .arg(oldestInWindow().y())
                           .arg(oldestInWindow().width())
                           .arg(oldestInWindow().height())));
        // The row spans the screen's full width, and a tap on it pushes its conversation over the
        // history.
        QCOMPARE(oldestInWindow().width(), history->width());
        clickInWindow(list->viewport(), list->visualRect(oldest).center());
        QCOMPARE(opened, QStringLiteral("o0"));
        QVERIFY(f.stage.navigation->topViewController() != history);
    }

    // Besides the wheel, drags of the rows and the keys scroll the list to its oldest order; no drag opens
    // a conversation, and the slim scroll bar follows to its end.
    void oldestOrderByDragAndKeys_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("drag") << "drag";
        QTest::newRow("page down") << "page down";
        QTest::newRow("down arrow") << "down arrow";
        QTest::newRow("end") << "end";
    }
    void oldestOrderByDragAndKeys()
    {
        QFETCH(QString, way);
        Fixture f;
        for (int i = 0; i < 12; ++i)
            f.order(QStringLiteral("o%1").arg(i), QStringLiteral("d%1").arg(i), false, -600, i);
        QStringList opened;
        auto* history = f.open([&opened](const std::shared_ptr<HistroyList>& row) -> BaseViewController* {
            opened << row->orderid();
            return new BaseViewController;
        });
        // Lets the navigation's transition time run out before any input arrives.
        f.service.env().scheduler().advance(NavigationController::kTransitionMs);
        HistoryTableView* list = history->tableView();
        QWidget* viewport = list->viewport();
        QWidget* top = history->window();
        const QModelIndex oldest = history->model()->index(11, 0);
        const QRect screen(history->mapTo(top, QPoint()), history->size());
        const auto oldestShown = [&] {
            const QRect row = list->visualRect(oldest);
            return screen.contains(QRect(viewport->mapTo(top, row.topLeft()), row.size()));
        };
        QVERIFY(!oldestShown());
        // The slim indicator already shows while the rows do not all fit.
        QVERIFY(list->indicator()->isVisible());
        // Up to 30 turns, stopping as soon as the oldest row is wholly shown; each drag runs from
        // 20 px above the bottom to 20 px below the top.
        for (int turn = 0; turn < 30 && !oldestShown(); ++turn) {
            if (way == "drag") {
                const int x = viewport->width() / 2;
                dragInWindow(viewport, QPoint(x, viewport->height() - 20), QPoint(x, 20));
            } else {
                const Qt::Key key = way == "page down" ? Qt::Key_PageDown
                    : way == "down arrow"              ? Qt::Key_Down
                                                       : Qt::Key_End;
                QTest::keyClick(top->windowHandle(), key);
            }
        }
        QVERIFY(oldestShown());
        // No drag or key opened a conversation, and the indicator sits at its maximum.
        QVERIFY(opened.isEmpty());
        QCOMPARE(list->indicator()->value(), list->indicator()->maximum());
        clickInWindow(viewport, list->visualRect(oldest).center());
        QCOMPARE(opened, QStringList { "o0" });
    }

    // A drag that starts on a booking's cancel button scrolls and asks nothing.
    void dragFromAButtonOnlyScrolls()
    {
        Fixture f;
        // Twelve waiting bookings, each with a cancel button.
        for (int i = 0; i < 12; ++i)
            f.order(QStringLiteral("b%1").arg(i), QString(), true, 3600, i);
        auto* history = f.open();
        QWidget* viewport = history->tableView()->viewport();
        const QRect first = history->tableView()->visualRect(history->model()->index(0, 0));
        // The centre of row 0's cancel button, taken from the layout's frame.
        const QPoint onCancel = first.topLeft() + HistoryRowLayout::kCancelFrame.center().toPoint();
        // An upward drag of 150 px that starts on that button.
        dragInWindow(viewport, onCancel, onCancel - QPoint(0, 150));
        QVERIFY(history->tableView()->verticalScrollBar()->value() > 0);
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        // No cancel is pending either.
        QVERIFY(!history->cancelOrder());
    }

    // Saves that raise, drop, add and change orders, read or not read yet, reach the list in the store's
    // order, and until the view is told of a change it sees the rows as they were (Qt's model checks).
    void listFollowsTheStore()
    {
        Fixture f;
        QList<std::shared_ptr<HistroyList>> orders;
        // o00 to o24 with activities 0 to 24; two-digit ids keep the names aligned.
        for (int i = 0; i < 25; ++i)
            orders.append(f.order(QStringLiteral("o%1").arg(i, 2, 10, QLatin1Char('0')), "d", false, -600, i));
        auto* history = f.open();
        // The tester checks every model signal against the rows the model reports, failing through
        // QtTest.
        QAbstractItemModelTester tester(history->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(history->model()->rowAt(0)->orderid(), QStringLiteral("o24"));
        LocalStore* context = f.stage.store->managedObjectContext();

        // One save with several kinds of change: o03 rises to 100 at the top, o10 goes, o20
        // changes a field but not its place, n1 arrives at 50, and o23 drops to 1.5, between o02
        // and o01.
        orders[3]->setLastmodifydate(100);
        context->deleteObject(orders[10]);
        orders[20]->setTo("C");
        f.order("n1", "d", false, -600, 50);
        orders[23]->setLastmodifydate(1.5);
        context->save();
        // Expected order: o03, n1, o24, o22 down to o11, o09 down to o04, o02, o23, o01, o00.
        QStringList expected { "o03", "n1", "o24", "o22", "o21", "o20" };
        for (int i = 19; i >= 0; --i) {
            if (i == 10 || i == 3)
                continue;
            expected << QStringLiteral("o%1").arg(i, 2, 10, QLatin1Char('0'));
            if (i == 2)
                expected << "o23";
        }
        QCOMPARE(f.listed(history), expected);
        // rowOf follows the moved object and gives -1 for a deleted one.
        QCOMPARE(history->model()->rowOf(orders[23]), expected.indexOf("o23"));
        QCOMPARE(history->model()->rowOf(orders[10]), -1);

        // The second save drops the first and last rows.
        context->deleteObject(orders[0]);
        context->deleteObject(orders[24]);
        context->save();
        expected.removeAll("o00");
        expected.removeAll("o24");
        QCOMPARE(f.listed(history), expected);
    }

    // The emptiness check at load answers for the query: a list with orders never makes the empty view.
    void openingWithOrdersMakesNoEmptyView()
    {
        Fixture f;
        f.order("a", "d1", false, -60, 1);
        auto* history = f.open();
        QCOMPARE(f.listed(history), QStringList { "a" });
        QVERIFY(!history->tableView()->isHidden());
        // Here the empty views are never created, whereas emptyViewFollowsTheList finds them
        // hidden.
        QVERIFY(!View::viewWithTag(history->view(), HistoryViewController::kEmptyImageTag));
        QVERIFY(!View::viewWithTag(history->view(), HistoryViewController::kEmptyLabelTag));
    }

    void closeReplies_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("invalidToken");
        // 0 removes the row; 2001 keeps it and posts the invalid-token notification once; 3010
        // keeps it and posts nothing.
        QTest::newRow("0") << qint64(0) << true << false;
        QTest::newRow("2001") << qint64(2001) << false << true;
        QTest::newRow("3010") << qint64(3010) << false << false;
    }
    void closeReplies()
    {
        QFETCH(qint64, code);
        QFETCH(bool, deleted);
        QFETCH(bool, invalidToken);
        Fixture f;
        if (code != 0)
            f.service.service().history().setRefusal(ServiceCommand::CloseOrder, HistoryService::Refusal { code });
        int invalid = 0;
        QObject observer;
        // Counts invalid-token notifications.
        NotificationCenter::defaultCenter()->addObserver(
            &observer, AppNotifications::kInvalidToken, [&](const Notification&) { ++invalid; });
        f.order("a", "d1", false, -60, 1);
        // "past" is booked with no driver, its start has passed, and it is newer, so it is row 0.
        f.order("past", QString(), true, -60, 2);
        auto* history = f.open();
        QCOMPARE(f.listed(history), (QStringList { "past", "a" }));
        history->deleteRow(history->model()->rowAt(0)); // no driver, time passed: at once, nothing sent
        QCOMPARE(f.listed(history), QStringList { "a" });
        // "a" has a driver, so its deletion goes to the service as a single CloseOrder for "a".
        history->deleteRow(history->model()->rowAt(0));
        QVERIFY(f.settled());
        const auto sent = f.service.service().receivedCommand(ServiceCommand::CloseOrder);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().params.value("oid"), QVariant("a"));
        QCOMPARE(f.listed(history).isEmpty(), deleted);
        QCOMPARE(invalid, invalidToken ? 1 : 0);
    }

    void cancelReplies_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<bool>("withResult");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("comings");
        QTest::addColumn<int>("asked");
        // The rows follow HistoryRules::cancelFailure. 0, 3002 and 3014 delete the row. 3003 with
        // a result hands it to onDriverComing, and a bare 3003 asks for the order's status over
        // HTTP. 3010 changes nothing.
        QTest::newRow("0") << qint64(0) << false << true << 0 << 0;
        QTest::newRow("3002") << qint64(3002) << false << true << 0 << 0;
        QTest::newRow("3014") << qint64(3014) << false << true << 0 << 0;
        QTest::newRow("3003 result") << qint64(3003) << true << false << 1 << 0;
        QTest::newRow("3003 bare") << qint64(3003) << false << false << 0 << 1;
        QTest::newRow("3010") << qint64(3010) << false << false << 0 << 0;
    }
    void cancelReplies()
    {
        QFETCH(qint64, code);
        QFETCH(bool, withResult);
        QFETCH(bool, deleted);
        QFETCH(int, comings);
        QFETCH(int, asked);
        Fixture f;
        HistoryService::Refusal refusal { code };
        if (withResult)
            refusal.result = QVariantMap { { "oid", "b" }, { "did", "d9" } };
        f.service.service().history().setRefusal(ServiceCommand::CancelOrder, refusal);
        // One waiting booking, b, as row 0.
        f.order("b", QString(), true, 3600, 1);
        auto* history = f.open();
        history->cancelBtnClicked(history->model()->rowAt(0));
        // Confirms the cancel alert.
        Fixture::answer(1);
        QVERIFY(f.settled());
        QCOMPARE(f.service.service().receivedCommand(ServiceCommand::CancelOrder).size(), 1);
        QCOMPARE(f.listed(history).isEmpty(), deleted);
        QCOMPARE(f.comings.size(), comings);
        QCOMPARE(f.asked, asked ? QStringList { "b" } : QStringList());
        // The pending cancel is cleared whatever the reply.
        QVERIFY(!history->cancelOrder());
    }

    // The alert keeps the order it was opened for, whatever moved meanwhile; one that left is not cancelled.
    void cancelNamesItsOrder()
    {
        Fixture f;
        f.service.service().history().setRefusal(ServiceCommand::CancelOrder, HistoryService::Refusal { 0 });
        auto a = f.order("a", "d1", false, -60, 3);
        auto b = f.order("b", QString(), true, 3600, 2);
        auto c = f.order("c", QString(), true, 3600, 1);
        auto* history = f.open();
        QCOMPARE(f.listed(history), (QStringList { "a", "b", "c" }));
        history->cancelBtnClicked(b);
        c->setLastmodifydate(9); // a message lifts c to the top: b is no longer row 1
        f.stage.store->managedObjectContext()->save();
        QCOMPARE(f.listed(history), (QStringList { "c", "a", "b" }));
        Fixture::answer(1);
        QVERIFY(f.settled());
        auto sent = f.service.service().receivedCommand(ServiceCommand::CancelOrder);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().params.value("oid"), QVariant("b"));

        // c leaves the store while its alert is open; confirming then sends nothing more.
        history->cancelBtnClicked(c);
        f.stage.store->managedObjectContext()->deleteObject(c);
        f.stage.store->managedObjectContext()->save();
        Fixture::answer(1);
        QVERIFY(f.settled());
        QCOMPARE(f.service.service().receivedCommand(ServiceCommand::CancelOrder).size(), 1);
    }

    // A leftward drag shows the row's delete button; a tap on it deletes the row. Neither, nor a tap on
    // the cancel button, selects the row.
    void dragAndButtonsDoNotSelect()
    {
        Fixture f;
        f.order("gone", QString(), true, -60, 2);
        f.order("b", QString(), true, 3600, 1);
        auto* history = f.open();
        history->setOrderId("b"); // selecting b would leave the screen
        QWidget* viewport = history->tableView()->viewport();
        // A fixed viewport size pins down the row coordinates used below.
        viewport->resize(320, 400);
        const int rowY = HistoryRowLayout::kRowHeight;
        // A tap on b's cancel button in row 1: the alert names b, and the screen stays put.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(279, rowY + 45));
        QVERIFY(!AlertView::visibleAlerts().isEmpty());
        QCOMPARE(history->cancelOrder(), history->model()->rowAt(1));
        QCOMPARE(f.stage.navigation->topViewController(), history);
        Fixture::answer(0);

        // An 80 px leftward drag on row 0 reveals its delete button, and the tap at x 280 hits it.
        // "gone" is deleted locally because its start has passed and it has no driver.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(200, 30));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(120, 32));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(280, 31));
        QCOMPARE(f.listed(history), QStringList { "b" });
        QCOMPARE(f.stage.navigation->topViewController(), history);
    }

    void rowsAreNotWidgets()
    {
        Fixture f;
        LocalStore* context = f.stage.store->managedObjectContext();
        // Adds count more orders, opens a fresh history and counts its child widgets, then pops it
        // again; the second call adds 1990 rows on top of the first ten.
        const auto widgetsFor = [&](int count) {
            for (int i = 0; i < count; ++i) {
                auto row = context->insertNewObject<HistroyList>();
                row->setOrderid(QString::number(i));
                row->setUserid("u1");
                row->setDriverid("d");
                row->setLastmodifydate(i);
            }
            context->save();
            auto* history = f.open();
            QCoreApplication::processEvents();
            const int widgets = int(history->findChildren<QWidget*>().size());
            f.stage.navigation->popViewControllerAnimated(false);
            return widgets;
        };
        const int ten = widgetsFor(10);
        // 2000 rows make as many widgets as ten, so the rows are painted rather than built as
        // widgets.
        QCOMPARE(widgetsFor(1990), ten);
    }

    // Two quick confirms and the breach alert's "确定" send one rating; the reply stores it and the
    // history's mark follows.
    void ratingSendsOnceAndIsListed()
    {
        Fixture f;
        // Holding the comment keeps the gate closed while the extra presses arrive.
        f.service.service().history().setHeld(ServiceCommand::CommentService, true);
        auto row = f.stage.driverOrder("o9");
        auto* rating = new AppraiseViewController(0, row, 0, nullptr,
            { .store = f.stage.store, .userId = [] { return QStringLiteral("u1"); }, .gotoHomeView = {} });
        f.stage.navigation->pushViewControllerAnimated(rating, false);
        rating->selectReasonAt(4); // 9: late
        // The space is removed before the remark is sent and stored.
        rating->remarkBox()->setPlainText("迟到 很久");
        // The first press asks the breach question; the second is ignored while that question is
        // open.
        rating->btnOK();
        rating->btnOK();
        Fixture::answer(1);
        // After confirming, further presses are ignored until the held reply returns, and no new
        // alert appears.
        rating->btnOK();
        QTRY_COMPARE(f.service.service().heldCount(), 1);
        rating->btnOK();
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        f.service.service().history().setHeld(ServiceCommand::CommentService, false);
        f.service.service().releaseHeld();
        QVERIFY(f.settled());
        const auto sent = f.service.service().receivedCommand(ServiceCommand::CommentService);
        QCOMPARE(sent.size(), 1);
        // One rating is sent, with eval 9 and the cleaned remark, and the reply stores both on the
        // row.
        QCOMPARE(sent.first().params.value("eval").toString(), QString("9"));
        QCOMPARE(sent.first().params.value("desc").toString(), QString("迟到很久"));
        QCOMPARE(row->comment().toInt(), 9);
        QCOMPARE(row->evaluateReamrk(), QString("迟到很久"));
        auto* history = f.open();
        HistroyTableCell* cell = history->cell();
        // 9 is a not-boarded code, so the history row shows the no icon.
        QCOMPARE(cell->layoutAt(0).markImage, QString("history_icon_no.png"));
    }

    void commentFinished_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("success") << qint64(0) << "评价成功";
        // On 3011 the shown text is the service's msg.
        QTest::newRow("3011") << qint64(3011) << "已经评价过了";
    }
    void commentFinished()
    {
        QFETCH(qint64, code);
        QFETCH(QString, shown);
        Fixture f;
        if (code != 0)
            f.service.service().history().setRefusal(
                ServiceCommand::CommentService, HistoryService::Refusal { code, shown, {} });
        auto row = f.stage.driverOrder("o9");
        int home = 0;
        QVariantMap details;
        QObject observer;
        // Keeps the userInfo of the last comment-finished notification.
        NotificationCenter::defaultCenter()->addObserver(&observer, AppNotifications::kCommentFinished,
            [&](const Notification& notification) { details = notification.userInfo; });
        auto* rating = new AppraiseViewController(1, row, 1, nullptr,
            { .store = f.stage.store, .userId = [] { return QStringLiteral("u1"); }, .gotoHomeView = [&] { ++home; } });
        f.stage.navigation->pushViewControllerAnimated(rating, false);
        // With no reason picked, the preselected first reason, 1, sends without the breach
        // question.
        rating->btnOK();
        QVERIFY(f.settled());
        // The screen goes home once, and the notification carries the shown text, the complete
        // flag, rating 1 and the order id.
        QTRY_COMPARE(home, 1);
        QCOMPARE(details.value("showmsg").toString(), shown);
        QCOMPARE(details.value("iscomplete"), QVariant(true));
        QCOMPARE(details.value("eval"), QVariant(1));
        QCOMPARE(details.value("oid"), QVariant("o9"));
        // The row keeps a rating only on success.
        QCOMPARE(row->comment().isValid(), code == 0);
    }
};

// These widget tests need a full application object, unlike the guiless mains of the other two
// suites.
QTEST_MAIN(TestHistoryViewController)
#include "tst_historyviewcontroller.moc"
