/*
 * Registers screenshot cases for the chat screen itself: an empty room, a refusal toast, a mixed
 * message list, the newest message above the input panel, system cells, the assistant, text entry,
 * recording levels, and the photo sheet and preview. Most cases add messages to the stage's row
 * before opening it, advance the clock once so the list lays out, and then call the screen's
 * handlers directly, much as its panel or the system would. photo() paints and stores real images
 * for picture messages, and systemContent() builds the JSON body that system messages carry.
 * settled() does the final clock advance and hands over the window.
 */
#include "app/store/LocalStore.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/CnToastView.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/views/ActionSheet.h"
#include "platform/views/KeyboardNotifications.h"
#include "platform/views/Screen.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/trip/ConversationStage.h"
#include "trip/ChatControlView.h"
#include "trip/ChatListModel.h"
#include "trip/ChatPicture.h"
#include "trip/ConversationVoiceDelegate.h"

#include <QLineEdit>
#include <QListView>
#include <QPainter>

using namespace lantu;

namespace {

// Milliseconds the manual scheduler is advanced at each settling point in this file.
constexpr qint64 kSettleMs = 1000;

// A photo of our own: a street at dusk with a taxi sign, upright, in the test's folder with its thumbnail.
QString photo(TestEnvironment& environment, const QString& name, const QSize& size)
{
    // An opaque RGB32 image, painted with a vertical gradient, a grey lower third and a rounded
    // block.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(40, 60, 120));
    sky.setColorAt(1, QColor(240, 150, 80));
    painter.fillRect(image.rect(), sky);
    // The grey band covers the bottom third. For 640x480 it starts at y 320 and is 160 high.
    painter.fillRect(0, size.height() * 2 / 3, size.width(), size.height() / 3, QColor(60, 60, 60));
    painter.setBrush(QColor(250, 200, 30));
    // A rounded block half the width and a quarter of the height. For 640x480 it sits at (160,
    // 240) and measures 320 by 120, with corner radius 20.
    painter.drawRoundedRect(size.width() / 4, size.height() / 2, size.width() / 2, size.height() / 4, 20, 20);
    // Ends painting before the image is handed on to be saved.
    painter.end();
    // Stores the image under the given name in the test's root folder, and returns the stored
    // picture's path for setMsglocalpath or the take-photo handler.
    return ChatPicture::save(image, environment.root(), name)->path;
}

// Builds the JSON body of a system message. The body holds the same msg text plus a button list
// with the given number of entries. Every button shares one aid, and its type cycles i % 3, so
// with 4 buttons the types are 0, 1, 2, 0.
QString systemContent(int actions)
{
    QVariantList list;
    const char* titles[] = { "确认上车", "拨打电话", "发送短信", "稍后再说" };
    for (int i = 0; i < actions; ++i)
        list.append(
            QVariantMap { { "type", i % 3 }, { "aid", "13800138000" }, { "title", QString::fromUtf8(titles[i]) } });
    QVariantMap content { { "msg", QStringLiteral("司机已到达上车地点，请尽快上车。如有疑问可与司机联系。") } };
    // A negative count leaves out the action key altogether, while 0 stores an empty list.
    if (actions >= 0)
        content.insert("action", list);
    // Serialises the map to UTF-8 JSON and returns it as text, ready to be used as message
    // content.
    return QString::fromUtf8(Json::serialize(content));
}

std::unique_ptr<QWidget> settled(ConversationStage& stage, TestEnvironment& environment)
{
    environment.scheduler().advance(kSettleMs);
    return std::move(stage.window);
}

const ScreenShot newRoom("conversation_new_room", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    // A driver order with no messages, opened with true.
    stage.open(stage.driverOrder(), true);
    return settled(stage, environment);
});

// A cancel refused because the driver took the order is told in the window, and stays in sight over the
// conversation that replaced the waiting screen.
const ScreenShot cancelRefused(
    "conversation_cancel_refused", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        ConversationStage stage(environment);
        // Opened with false, then the case waits until the window is actually shown before the
        // toast is placed in it.
        stage.open(stage.driverOrder(), false);
        ScreenShot::waitUntilOnScreen(stage.window.get());
        CnToastView::toastInViewWithText(stage.window.get(), QStringLiteral("取消失败，已有司机应答"));
        return settled(stage, environment);
    });

// Both sides, date lines, a location, voice clips unread, read and playing, photos both ways, a pending and a
// failed message; seen from the bottom and from the voice clips.
std::unique_ptr<QWidget> raisedList(TestEnvironment& environment, bool top)
{
    ConversationStage stage(environment);
    auto row = stage.driverOrder();
    // Messages start an hour before now. The first three are 30 and 40 seconds apart, and there is
    // a ten-minute jump before the passenger's voice clip at t + 600.
    const double t = environment.scheduler().nowSeconds() - 3600;
    stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeText, "您好，我已经出发了，大约五分钟到。", t);
    auto location = stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeText, "王府井大街", t + 30);
    location->setHasgps(true);
    auto unread = stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeVoice, "", t + 40, 1, false);
    unread->setAdditionalinfo(4.2);
    auto read = stage.add(row, ChatMessage::SidePassenger, ChatMessage::TypeVoice, "", t + 600);
    read->setAdditionalinfo(12.0);
    auto playing = stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeVoice, "", t + 620);
    playing->setAdditionalinfo(40.0);
    auto theirs = stage.add(row, ChatMessage::SideDriver, ChatMessage::TypePicture, "", t + 630);
    theirs->setMsglocalpath(photo(environment, "driver", QSize(640, 480)));
    theirs->setAdditionalinfo(2);
    auto mine = stage.add(row, ChatMessage::SidePassenger, ChatMessage::TypePicture, "", t + 640);
    mine->setMsglocalpath(photo(environment, "mine", QSize(480, 640)));
    mine->setAdditionalinfo(1);
    stage.add(row, ChatMessage::SidePassenger, ChatMessage::TypeText, "我穿红色外套", t + 660, 3);
    // The save happens before setUnread(2), so the unread count is changed on the row only after
    // this save.
    stage.store->managedObjectContext()->save();
    row->setUnread(2);
    ChatMainViewController* screen = stage.open(row);
    environment.scheduler().advance(kSettleMs);
    // The message is sent after the first settle, so it joins the already opened list. The panel
    // argument is null.
    screen->chatControlPannelSendMessage(nullptr, QStringLiteral("好的，我在路口等您"));
    // The playing mark is set after the list is built and after the send.
    screen->listModel()->setPlayingMessage(playing);
    // Settles for kSettleMs + 500, which is 1500 ms. The window is then returned directly rather
    // than through settled().
    environment.scheduler().advance(kSettleMs + 500);
    if (top)
        screen->chatTable()->scrollTo(screen->listModel()->index(2), QAbstractItemView::PositionAtTop);
    return std::move(stage.window);
}

const ScreenShot raisedBottom("conversation_raised_list", [](TestEnvironment& e) { return raisedList(e, false); });
const ScreenShot raisedTop("conversation_raised_list_voice", [](TestEnvironment& e) { return raisedList(e, true); });

// A conversation longer than its list, scrolled to the newest message, which stands whole right above the
// input panel; at rest and while typing.
std::unique_ptr<QWidget> newestAbovePanel(TestEnvironment& environment, bool typing)
{
    ConversationStage stage(environment);
    auto row = stage.driverOrder();
    double t = environment.scheduler().nowSeconds() - 600;
    // Eight lines, alternating sides starting with the passenger, so the last line comes from the
    // driver. They are 30 seconds apart, so the newest is at now minus 390.
    const char* lines[] = { "师傅您好，我在东门。", "好的，我马上到。", "请问是白色的车吗？", "是的，白色的。",
        "东门这边不能停车，我往前走一点。", "好的，我在路口右转。", "我看到您了。", "车牌尾号2817，我开双闪。" };
    int side = ChatMessage::SidePassenger;
    for (const char* line : lines) {
        stage.add(row, side, ChatMessage::TypeText, QString::fromUtf8(line), t);
        side = side == ChatMessage::SidePassenger ? ChatMessage::SideDriver : ChatMessage::SidePassenger;
        t += 30;
    }
    // Here the unread count is set before the save, unlike raisedList.
    row->setUnread(1);
    stage.store->managedObjectContext()->save();
    ChatMainViewController* screen = stage.open(row);
    environment.scheduler().advance(kSettleMs);
    if (typing) {
        ChatControlView* panel = screen->chatControlPannel();
        // Switches the panel to text entry, then posts a keyboard-will-show notification for its
        // field with an end frame and a 0.25 s animation duration, just as the system keyboard
        // would.
        panel->switch2TextField();
        NotificationCenter::defaultCenter()->postNotificationName(KeyboardNotifications::kWillShowNotification,
            panel->messageField(),
            { { KeyboardNotifications::kFrameEndKey, KeyboardNotifications::frameEnd() },
                { KeyboardNotifications::kAnimationDurationKey, 0.25 } });
    }
    return settled(stage, environment);
}

const ScreenShot newestAtRest(
    "conversation_newest_above_panel", [](TestEnvironment& e) { return newestAbovePanel(e, false); });
const ScreenShot newestTyping(
    "conversation_newest_above_panel_text", [](TestEnvironment& e) { return newestAbovePanel(e, true); });

// Panels with no to four buttons, and content that is no object (nothing but its date line); the assistant's
// taller list on the tall screen.
std::unique_ptr<QWidget> systemCells(TestEnvironment& environment, bool top)
{
    // The tall height is set before the stage is built, and it is reset to the short height before
    // settling, so later cases start short.
    Screen::setHeight(Screen::kTallHeight);
    ConversationStage stage(environment);
    auto row = stage.assistantRow();
    const double t = environment.scheduler().nowSeconds() - 7200;
    // Five system messages carrying 0 to 4 buttons, 200 seconds apart from t to t + 800.
    for (int actions = 0; actions <= 4; ++actions)
        stage.add(row, ChatMessage::SideSystem, ChatMessage::TypeSystem, systemContent(actions), t + actions * 200);
    // Content that is not JSON at all, stored at t + 1100. A driver's text at t + 1400 follows it.
    stage.add(row, ChatMessage::SideSystem, ChatMessage::TypeSystem, "not an object", t + 1100);
    stage.add(row, ChatMessage::SideDriver, ChatMessage::TypeText, "以上为系统通知", t + 1400);
    ChatMainViewController* screen = stage.open(row);
    environment.scheduler().advance(kSettleMs);
    if (top)
        screen->chatTable()->scrollToTop();
    Screen::setHeight(Screen::kShortHeight);
    return settled(stage, environment);
}

const ScreenShot systemTop("conversation_system_cells_568h", [](TestEnvironment& e) { return systemCells(e, true); });
const ScreenShot systemBottom(
    "conversation_system_cells_more_568h", [](TestEnvironment& e) { return systemCells(e, false); });

const ScreenShot assistant("conversation_assistant", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    auto row = stage.assistantRow();
    ChatMainViewController* screen = stage.open(row);
    // Takes a photo with a null panel, the painted picture's path and true, then sends a text, so
    // both of the passenger's messages appear.
    screen->chatControlPannelTakePhoto(nullptr, photo(environment, "picked", QSize(640, 480)), true);
    screen->chatControlPannelSendMessage(nullptr, QStringLiteral("我的发票怎么开？"));
    return settled(stage, environment);
});

// Adds one driver question timestamped now and marks it unread, without a save. The screen is then
// opened, the panel switched to text, "东门" typed and a keyboard appearance posted. A true argument
// uses the assistant's row instead of a driver order.
std::unique_ptr<QWidget> textMode(TestEnvironment& environment, bool assistantRow)
{
    ConversationStage stage(environment);
    auto row = assistantRow ? stage.assistantRow() : stage.driverOrder();
    stage.add(
        row, ChatMessage::SideDriver, ChatMessage::TypeText, "请问您在哪个门？", environment.scheduler().nowSeconds());
    row->setUnread(1);
    ChatMainViewController* screen = stage.open(row);
    environment.scheduler().advance(kSettleMs);
    ChatControlView* panel = screen->chatControlPannel();
    panel->switch2TextField();
    panel->messageField()->setText(QStringLiteral("东门"));
    NotificationCenter::defaultCenter()->postNotificationName(KeyboardNotifications::kWillShowNotification,
        panel->messageField(),
        { { KeyboardNotifications::kFrameEndKey, KeyboardNotifications::frameEnd() },
            { KeyboardNotifications::kAnimationDurationKey, 0.25 } });
    return settled(stage, environment);
}

const ScreenShot panelText(
    "conversation_panel_text", [](TestEnvironment& environment) { return textMode(environment, false); });
const ScreenShot panelTextAssistant(
    "conversation_panel_text_assistant", [](TestEnvironment& environment) { return textMode(environment, true); });

// Starts a recording on the screen and reports one peak level. An empty level gives the quiet
// shot, and "signal1" to "signal3" give the others.
std::unique_ptr<QWidget> recording(TestEnvironment& environment, const QString& level)
{
    ConversationStage stage(environment);
    auto row = stage.driverOrder();
    ChatMainViewController* screen = stage.open(row);
    environment.scheduler().advance(kSettleMs);
    screen->voiceRecordingDidStart();
    screen->voicePeakDidChange(level);
    return settled(stage, environment);
}

const ScreenShot recordingQuiet("conversation_recording_quiet", [](TestEnvironment& e) { return recording(e, {}); });
const ScreenShot recordingLow(
    "conversation_recording_level1", [](TestEnvironment& e) { return recording(e, "signal1"); });
const ScreenShot recordingMid(
    "conversation_recording_level2", [](TestEnvironment& e) { return recording(e, "signal2"); });
const ScreenShot recordingLoud(
    "conversation_recording_level3", [](TestEnvironment& e) { return recording(e, "signal3"); });

const ScreenShot photoSheet("conversation_photo_sheet", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    ChatMainViewController* screen = stage.open(stage.assistantRow());
    environment.scheduler().advance(kSettleMs);
    // Clicks the panel's picture button, passing the button itself as a tap would.
    screen->chatControlPannel()->buttonClick(screen->chatControlPannel()->picTaker());
    return settled(stage, environment);
});

const ScreenShot preview("conversation_photo_preview", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    auto row = stage.assistantRow();
    ChatMainViewController* screen = stage.open(row);
    screen->chatControlPannelTakePhoto(nullptr, photo(environment, "shown", QSize(640, 480)), true);
    environment.scheduler().advance(kSettleMs);
    // Passes the index of the list model's last row, so the photo sent just above must be the last
    // row for the preview to show it.
    screen->clickForPhotoAtIndex(screen->listModel()->rowCount() - 1);
    return settled(stage, environment);
});

} // namespace
