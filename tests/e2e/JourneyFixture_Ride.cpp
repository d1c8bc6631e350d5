/*
 * Drives the ride part of a journey as a passenger would: publishing a ride or a booking from
 * home, the taxis on the home map, the booking picker's wheels and the history's rows. Every
 * action goes through m_user, whose waits move the manual clock a frame at a time. A failed STEP
 * returns from its helper only, so a helper that calls another checks STOP_AFTER_A_FAILED_STEP
 * before going on.
 */
#include "tests/e2e/JourneyFixture.h"

#include "app/store/HistroyList.h"
#include "foundation/net/ServiceCommand.h"
#include "platform/views/MapAnnotation.h"
#include "platform/views/MapPinView.h"
#include "platform/views/MapView.h"
#include "platform/views/PickerView.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewCell.h"
#include "ride/DestinationViewController.h"
#include "ride/HomeViewController.h"
#include "ride/NearbyTaxiState.h"
#include "ride/PublishOptions.h"
#include "tools/localservice/ReceivedRequest.h"
#include "trip/ChatMainViewController.h"
#include "trip/HistoryListModel.h"
#include "trip/HistoryViewController.h"

#include <QListView>

namespace lantu {

bool JourneyFixture::pickUpInTheField()
{
    // Ready only on the home screen, with a non-empty pick-up field and neither loading text shown
    // in any window, so an old address left in the field while a lookup runs is not taken.
    const HomeViewController* home = screen<HomeViewController>();
    const QStringList shown = UserAtWindow::shownTexts();
    return home && !home->ctf_from()->text().isEmpty() && !shown.contains(QStringLiteral("获取中..."))
        && !shown.contains(QStringLiteral("获取地址中..."));
}

void JourneyFixture::nextFromHome()
{
    // 30000 ms of the manual clock, not real time.
    STEP(m_user.waitUntil([this] { return pickUpInTheField(); }, 30000), "the pick-up address");
    STEP(m_user.click(QStringLiteral("下一步")), "下一步");
}

void JourneyFixture::publish(const QString& destination, const QString& picture, List list, int tip)
{
    nextFromHome();
    // Without this check, a missing pick-up address would go on and fail under another step's
    // name.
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
    if (tip > 0) {
        auto* publishing = screen<DestinationViewController>();
        STEP(publishing, "the destination screen, its destination typed");
        // Clicks stop once tips() reaches the tip, with at most kMaxTip of them; the check after
        // it needs equality, so an overshoot fails.
        for (int click = 0; publishing->tips() < tip && click < PublishOptions::kMaxTip; ++click)
            STEP(m_user.click(publishing->moneyButton()), "the tip button");
        STEP(publishing->tips() == tip && publishing->tipsLabel()->text() == QStringLiteral("%1元").arg(tip),
            "the request offers the tip");
    }
    if (!picture.isEmpty())
        UserAtWindow::snapshot(shots(), picture);
    STEP(m_user.click(QStringLiteral("发布打车")), "发布打车");
    STEP(m_user.waitFor(QStringLiteral("等待司机接单")), "the waiting screen");
    // Only the last PublishOrder received is checked: its "to" must be the typed text, and its
    // "price" must be the tip, 0 when none was asked.
    const QList<ReceivedRequest> published = m_service.service().receivedCommand(ServiceCommand::PublishOrder);
    STEP(!published.isEmpty() && published.last().params.value(QStringLiteral("to")) == destination,
        "the typed destination is published");
    STEP(published.last().params.value(QStringLiteral("price")).toInt() == tip, "with the tip");
}

bool JourneyFixture::suggestionsShown(const QString& typed) const
{
    auto* publishing = screen<DestinationViewController>();
    TableView* list = publishing ? publishing->destTableView() : nullptr;
    // An empty or hidden list never matches, so the all_of below cannot hold for zero rows.
    if (!list || !list->isVisible() || list->numberOfRows() == 0)
        return false;
    const QVariantList rows = publishing->showList();
    const bool suggested = std::all_of(
        rows.cbegin(), rows.cend(), [&typed](const QVariant& row) { return row.toString().startsWith(typed); });
    return suggested && UserAtWindow::isShown(list->cellForRowAtIndexPath(0));
}

int JourneyFixture::taxiAsks()
{
    return int(m_service.service().receivedCommand(ServiceCommand::GetNearbyDriversBefore).size());
}

qsizetype JourneyFixture::taxisOnTheMap(HomeViewController* home)
{
    MapView* map = home->mapView();
    const QRectF bounds(QPointF(), QSizeF(map->size()));
    qsizetype count = 0;
    for (MapPinView* view : map->annotationViews()) {
        const MapAnnotation* annotation = view->annotation();
        // A marker counts as 1 when it is not the user's pin, is not hidden, and its coordinate
        // converts to a point inside the map's own rectangle from 0,0.
        count += annotation != home->userAnnotation() && !view->isHidden()
            && bounds.contains(map->convertCoordinateToPoint(annotation->coordinate()));
    }
    return count;
}

void JourneyFixture::homeShowsTheTaxisAround(int asked)
{
    // asked is the count taken before, so only a new GetNearbyDriversBefore ends this wait.
    STEP(m_user.waitUntil([&] { return taxiAsks() > asked; }), "home asks for the taxis again");
    HomeViewController* home = screen<HomeViewController>();
    STEP(home && m_user.waitUntil([home] { return home->taxis().status() == NearbyTaxiState::StatusAnswered; }),
        "the taxis are answered");
    // The answered drivers must be non-empty and match the markers; the ticker is then awaited
    // with that same count.
    const qsizetype taxis = home->driversLocationList().size();
    STEP(taxis > 0 && taxisOnTheMap(home) == taxis, "the taxis stand on the map");
    STEP(m_user.waitFor(QStringLiteral("您附近有%1辆空车").arg(taxis), 30000), "the ticker counts them");
}

QDateTime JourneyFixture::slotAhead(qint64 seconds)
{
    // Adding ten minutes less 1 ms, then cutting the minutes to tens, rounds up to a slot and
    // drops seconds. Now 12:03:20 gives 12:13:19.999, so 12:10; now exactly 12:10:00.000 gives
    // 12:19:59.999, so 12:10 again. Both readings are local time.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(clock().now() + seconds * 1000 + 10 * 60 * 1000 - 1);
    return QDateTime(at.date(), QTime(at.time().hour(), at.time().minute() / 10 * 10));
}

QString JourneyFixture::slotText(const QDateTime& slot)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(clock().now()).date();
    // Any date but the clock's today gets 明天; today at 12:10 reads "今天 12:10".
    return QStringLiteral("%1 %2").arg(
        slot.date() == today ? QStringLiteral("今天") : QStringLiteral("明天"), slot.toString(QStringLiteral("HH:mm")));
}

bool JourneyFixture::turnWheel(PickerView* picker, int component, int row)
{
    QWidget* window = picker->window();
    const int x = picker->rectForComponent(component).center().x();
    // A tap one row height below the middle band moves the wheel forward, and one above moves it
    // back. Each tap is followed by the settle time plus 100 ms, and after 30 taps the result
    // tells whether the row was reached.
    for (int tap = 0; tap < 30 && picker->selectedRowInComponent(component) != row; ++tap) {
        const int step = row > picker->selectedRowInComponent(component) ? 1 : -1;
        m_user.clickAt(window, picker->mapTo(window, QPoint(x, picker->height() / 2 + step * PickerView::kRowHeight)));
        m_user.wait(int(PickerView::kSettleMs) + 100);
    }
    return picker->selectedRowInComponent(component) == row;
}

void JourneyFixture::publishBooking(const QString& destination, const std::optional<QDateTime>& slot)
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
        // Day row 0 is today and 1 is any other day; the hour row is the hour and the minute row
        // is minute / 10, so 12:40 turns the wheels to rows 12 and 4.
        STEP(turnWheel(picker, 0, slot->date() == today ? 0 : 1), "the day wheel");
        STEP(turnWheel(picker, 1, slot->time().hour()), "the hour wheel");
        STEP(turnWheel(picker, 2, slot->time().minute() / 10), "the minute wheel");
    }
    STEP(m_user.click(QStringLiteral("确定")), "确定");
    m_user.wait(int(DestinationViewController::kPickerSlideMs) + 200);
    // find returns the clickable widget for the text, which must be the booked button itself.
    if (slot)
        STEP(m_user.find(slotText(*slot)) == publishing->dateCallBtn(), "the booked button shows the slot");
    STEP(m_user.click(QStringLiteral("发布打车")), "发布打车");
    STEP(m_user.waitFor(QStringLiteral("放入历史")), "the waiting screen of a booking");
}

std::optional<HistoryRowLayout> JourneyFixture::fileInTheHistory(const QString& orderId)
{
    // These are not STEPs: any failed click or wait gives nullopt and leaves the verdict to the
    // caller.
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

bool JourneyFixture::clickHistoryRow(const QString& orderId)
{
    HistoryViewController* history = screen<HistoryViewController>();
    for (int row = 0; history && row < history->model()->rowCount(); ++row) {
        if (history->model()->rowAt(row)->orderid() != orderId)
            continue;
        QListView* list = history->tableView();
        const QRect rect = list->visualRect(history->model()->index(row, 0));
        // rowInSight checks that the row is whole in the viewport and uncovered; clickAt itself
        // checks nothing.
        if (!rowInSight(list, row))
            return false;
        // visualRect is in viewport coordinates, hence the mapping to the window.
        m_user.clickAt(list->window(), list->viewport()->mapTo(list->window(), rect.center()));
        return true;
    }
    return false;
}

void JourneyFixture::goAndSeeAndComeBack(const QString& orderId, const std::function<bool()>& screenOnTop)
{
    // The driver takes the ride kAcceptDelayMs after it is published; 10000 ms more of clock allow
    // for the alert.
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

} // namespace lantu
