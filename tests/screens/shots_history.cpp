/*
 * Registers screenshot cases for the order history list and the rating screen. order() inserts and
 * saves one history row per call, and fillStatuses() stores five rows of different kinds.
 * openHistory() pushes a HistoryViewController built from services() and then settles. Touches are
 * simulated by sending mouse press, move and release events to the list's viewport. openRating()
 * pushes an AppraiseViewController for the stage's driver order, and each rating case then selects
 * reasons, types remarks or confirms.
 */
#include "app/store/LocalStore.h"
#include "platform/views/AlertView.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/NavigationController.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/trip/ConversationStage.h"
#include "trip/AppraiseViewController.h"
#include "trip/HistoryListModel.h"
#include "trip/HistoryViewController.h"

#include <QCoreApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>

using namespace lantu;

namespace {

constexpr qint64 kSettleMs = 1000;

// Services for the history screen: the stage's store and a user id of "u1", which matches the user
// id order() stores on every row. The other callbacks are left empty.
HistoryViewController::Services services(ConversationStage& stage)
{
    return { .store = stage.store,
        .userId = [] { return QStringLiteral("u1"); },
        .onDriverComing = {},
        .getOrderStatusByHttp = {},
        .makeConversation = {} };
}

// Inserts one history row. A null driver leaves the driver id, name and plate unset. activity is
// stored as the last modify date, comment may be an empty QVariant, and the row is saved at once.
std::shared_ptr<HistroyList> order(ConversationStage& stage, const QString& id, const QString& driver, bool booked,
    double stime, double activity, const QVariant& comment, qint64 unread)
{
    LocalStore* context = stage.store->managedObjectContext();
    auto row = context->insertNewObject<HistroyList>();
    row->setOrderid(id);
    row->setUserid(QStringLiteral("u1"));
    // The check is isNull, not isEmpty, so only a default QString() leaves the driver out.
    // fillStatuses passes it for rows b and c.
    if (!driver.isNull()) {
        row->setDriverid(driver);
        row->setDrivername(QStringLiteral("王师傅"));
        row->setTaxino(QStringLiteral("京B·T2817"));
    }
    row->setFrom(QStringLiteral("国贸桥东"));
    row->setTo(QStringLiteral("首都机场T3航站楼"));
    row->setIsdated(booked);
    row->setStime(stime);
    row->setLastmodifydate(activity);
    row->setComment(comment);
    row->setUnread(unread);
    context->save();
    return row;
}

HistoryViewController* openHistory(ConversationStage& stage, TestEnvironment& environment)
{
    auto* history = new HistoryViewController(services(stage));
    stage.navigation->pushViewControllerAnimated(history, false);
    // Settles after the push so the list has loaded and laid out before any case acts on it.
    environment.scheduler().advance(kSettleMs);
    return history;
}

// Sends a press at from and a release at to with no moves in between. The release reports no
// buttons still held.
void drag(QWidget* viewport, const QPointF& from, const QPointF& to)
{
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(viewport, &release);
}

// Every status with both marks and a badge of 12.
void fillStatuses(ConversationStage& stage, TestEnvironment& environment)
{
    const double now = environment.scheduler().nowSeconds();
    // Activity runs from 9 down to 5 across rows a to e. Rows a to c are booked: a, with a driver,
    // starts 2 hours ahead, b starts 1 hour ahead and c started 1 hour ago. Rows d and e are not
    // booked: d has unread 12 and started 10 minutes ago, and e started a day ago.
    order(stage, "a", "d1", true, now + 7200, 9, 1, 0);
    order(stage, "b", QString(), true, now + 3600, 8, {}, 0);
    order(stage, "c", QString(), true, now - 3600, 7, {}, 0);
    order(stage, "d", "d2", false, now - 600, 6, 8, 12);
    order(stage, "e", "d3", false, now - 86400, 5, 15, 0);
}

const ScreenShot empty("history_empty", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    openHistory(stage, environment);
    // No rows are stored, and the window is returned right after openHistory's own settle.
    return std::move(stage.window);
});

const ScreenShot statuses("history_statuses", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    fillStatuses(stage, environment);
    openHistory(stage, environment);
    return std::move(stage.window);
});

const ScreenShot editing("history_editing", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    fillStatuses(stage, environment);
    // Enters edit mode on the list, then settles so the edit controls have appeared.
    openHistory(stage, environment)->editAction();
    environment.scheduler().advance(kSettleMs);
    return std::move(stage.window);
});

const ScreenShot swiped("history_swiped", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    fillStatuses(stage, environment);
    QWidget* viewport = openHistory(stage, environment)->tableView()->viewport();
    // y runs from 219 to 221 while x falls from 200 to 120, an 80 px leftward drag across the
    // list's viewport.
    drag(viewport, QPointF(200, 63 * 3 + 30), QPointF(120, 63 * 3 + 32));
    environment.scheduler().advance(kSettleMs);
    return std::move(stage.window);
});

const ScreenShot refusal("history_delete_refused", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    fillStatuses(stage, environment);
    auto* history = openHistory(stage, environment);
    // Asks to delete the model's row 1, whichever order the model's sorting puts there.
    history->deleteRow(history->model()->rowAt(1));
    environment.scheduler().advance(kSettleMs);
    return std::move(stage.window);
});

const ScreenShot cancelAlert("history_cancel_alert", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    fillStatuses(stage, environment);
    auto* history = openHistory(stage, environment);
    // Presses cancel for the same model row 1.
    history->cancelBtnClicked(history->model()->rowAt(1));
    environment.scheduler().advance(kSettleMs);
    return std::move(stage.window);
});

// Twelve orders, the list scrolled to its end: the oldest order lies wholly above the screen's bottom edge.
const ScreenShot scrolledToEnd("history_12_scrolled_end", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    const double now = environment.scheduler().nowSeconds();
    // Order i starts 12 - i days ago, so o0 is 12 days old and o11 one day old. Activity equals i,
    // and comment is 1 for i = 0, 3, 6 and 9 and 0 otherwise.
    for (int i = 0; i < 12; ++i)
        order(stage, QStringLiteral("o%1").arg(i), QStringLiteral("d%1").arg(i), false, now - 86400.0 * (12 - i), i,
            i % 3 == 0 ? 1 : 0, 0);
    openHistory(stage, environment)->tableView()->scrollToBottom();
    environment.scheduler().advance(kSettleMs);
    return std::move(stage.window);
});

// Twelve orders, the rows dragged up by half a screen: the slim scroll bar stands part way down.
const ScreenShot draggedMidway("history_12_dragged", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    const double now = environment.scheduler().nowSeconds();
    for (int i = 0; i < 12; ++i)
        order(stage, QStringLiteral("o%1").arg(i), QStringLiteral("d%1").arg(i), false, now - 86400.0 * (12 - i), i,
            i % 3 == 0 ? 1 : 0, 0);
    QWidget* viewport = openHistory(stage, environment)->tableView()->viewport();
    const QPointF from(160, 400);
    const QPointF to(160, 160);
    // After the press, eight move events each step 30 px upwards, from y 400 through 370 to 160.
    // They report no changed button while the left button is still held, as a finger drag does.
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &press);
    for (int step = 1; step <= 8; ++step) {
        const QPointF at = from + (to - from) * step / 8;
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(viewport, &release);
    environment.scheduler().advance(kSettleMs);
    return std::move(stage.window);
});

AppraiseViewController* openRating(ConversationStage& stage, TestEnvironment& environment, bool onBoard)
{
    auto row = stage.driverOrder();
    // The first argument is 1 when the passenger was on board and 0 otherwise. The services carry
    // the store and user "u1", with no home callback.
    auto* rating = new AppraiseViewController(onBoard ? 1 : 0, row, 0, nullptr,
        { .store = stage.store, .userId = [] { return QStringLiteral("u1"); }, .gotoHomeView = {} });
    stage.navigation->pushViewControllerAnimated(rating, false);
    environment.scheduler().advance(kSettleMs);
    return rating;
}

const ScreenShot ratingOnBoard("rating_on_board", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    openRating(stage, environment, true);
    return std::move(stage.window);
});

const ScreenShot ratingLastRow("rating_on_board_last", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    // Selects reason 3 on the on-board form and settles.
    openRating(stage, environment, true)->selectReasonAt(3);
    environment.scheduler().advance(kSettleMs);
    return std::move(stage.window);
});

const ScreenShot ratingNotOnBoard("rating_not_on_board", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    auto* rating = openRating(stage, environment, false);
    rating->selectReasonAt(4);
    // Types a remark after choosing reason 4, so the shot shows both the choice and the text.
    rating->remarkBox()->setPlainText(QStringLiteral("等了四十分钟才到"));
    environment.scheduler().advance(kSettleMs);
    return std::move(stage.window);
});

const ScreenShot ratingBreach("rating_breach_alert", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    auto* rating = openRating(stage, environment, false);
    rating->selectReasonAt(3);
    // Confirms with reason 3 chosen while not on board, and settles so the resulting alert has
    // shown.
    rating->btnOK();
    environment.scheduler().advance(kSettleMs);
    return std::move(stage.window);
});

const ScreenShot ratingKeyboard("rating_keyboard", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    auto* rating = openRating(stage, environment, false);
    rating->remarkBox()->setFocus();
    // Focuses the remark box, then reports the keyboard height straight to the controller instead
    // of posting a notification.
    rating->keyboardDidShow(KeyboardNotifications::kKeyboardHeight);
    environment.scheduler().advance(kSettleMs);
    return std::move(stage.window);
});

} // namespace
