/*
 * Builds the conversation pictures on a ConversationStage. opened() pushes a
 * ChatMainViewController for the stage's driver order after order() has filled in the order and
 * saved it to the stage's store. settled() advances the scheduler by kSettleMs and hands the
 * stage's window to the caller. Each shot drives the screen directly: an advert click, the share
 * image, a scripted advert reply, or the pay flow with no wallet installed. The stage goes out of
 * scope when the factory returns, after its window has been moved out.
 */
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/net/ServiceCommand.h"
#include "platform/AppSettings.h"
#include "platform/WalletClient.h"
#include "platform/views/ActionSheet.h"
#include "platform/views/AlertView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/trip/ConversationStage.h"
#include "trip/ChatTableHeadView.h"

#include <QLabel>

using namespace lantu;

namespace {

constexpr qint64 kSettleMs = 1500;

std::shared_ptr<HistroyList> order(ConversationStage& stage, TestEnvironment& environment)
{
    auto row = stage.driverOrder();
    // The start time is 3600 s after the scheduler's current time, so it follows the test clock
    // rather than the wall clock.
    row->setStime(environment.scheduler().nowSeconds() + 3600);
    row->setLat(39.9087);
    row->setLng(116.3975);
    row->setTips(5);
    row->setPaytype(1);
    // Saves the context, so the changed fields are written to the store before the screen is
    // pushed.
    stage.store->managedObjectContext()->save();
    return row;
}

std::unique_ptr<QWidget> settled(ConversationStage& stage, TestEnvironment& environment)
{
    environment.scheduler().advance(kSettleMs);
    // Moves the window out of the stage, which leaves the stage's window empty. Each stage is
    // therefore settled only once.
    return std::move(stage.window);
}

QVariantMap advert(int id, const char* desc, const char* subdesc)
{
    return { { QStringLiteral("advid"), id }, { QStringLiteral("desc"), QString::fromUtf8(desc) },
        { QStringLiteral("subdesc"), QString::fromUtf8(subdesc) },
        { QStringLiteral("advurl"), QStringLiteral("http://127.0.0.1/ad.htm") },
        { QStringLiteral("btntext"), QStringLiteral("看看") } };
}

ChatMainViewController* opened(
    ConversationStage& stage, TestEnvironment& environment, bool newRoom, const QString& advName = QString())
{
    auto* screen = new ChatMainViewController(stage.services());
    screen->setHistroyListItem(order(stage, environment));
    screen->setOrderId(QStringLiteral("o1"));
    screen->setIsNewRoom(newRoom);
    screen->setAdvName(advName);
    screen->setShowTip(QStringLiteral("请系好安全带"));
    stage.navigation->pushViewControllerAnimated(screen, false);
    return screen;
}

const ScreenShot shareSheet("conversation_share_sheet", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    ChatMainViewController* screen = opened(stage, environment, false);
    // If the advert list is empty, value(0) returns an empty map instead of failing.
    screen->chatAdvClick(screen->marrayAdv().value(0).toMap());
    return settled(stage, environment);
});

const ScreenShot sharePicture(
    "conversation_share_picture", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        ConversationStage stage(environment);
        ChatMainViewController* screen = opened(stage, environment, false);
        // The screen settles before gotoShare builds the share image.
        environment.scheduler().advance(kSettleMs);
        screen->gotoShare();
        if (ActionSheet* sheet = screen->shareSheet())
            sheet->dismissWithClickedButtonIndexAnimated(-1, false);
        auto picture = std::make_unique<QLabel>();
        picture->setPixmap(QPixmap::fromImage(screen->shareImage().bitmap()));
        // The label is sized in device-independent pixels, so a high-density bitmap is not shown
        // at its raw pixel size.
        picture->resize(picture->pixmap().deviceIndependentSize().toSize());
        return picture;
    });

const ScreenShot hint("conversation_hint", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    // The setup matches conversation_accept_adv apart from the stage's second argument.
    ConversationStage stage(environment, false);
    opened(stage, environment, true, QStringLiteral("岚途"));
    return settled(stage, environment);
});

const ScreenShot acceptAdv("conversation_accept_adv", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    opened(stage, environment, true, QStringLiteral("岚途"));
    return settled(stage, environment);
});

const ScreenShot adverts("conversation_adverts", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    ConversationStage stage(environment);
    ChatMainViewController* screen = opened(stage, environment, false);
    // The built-in item stays first; the bar shows it until it rotates.
    screen->cnNetworkEngineDataReceivedTag(nullptr,
        { { QStringLiteral("cmd"), commandNumber(ServiceCommand::GetAdCatchOrders) }, { QStringLiteral("code"), 0 },
            { QStringLiteral("result"),
                QVariantMap { { QStringLiteral("advinfo"),
                    QVariantList { advert(201, "雨天打车，加价更快", "小费可随时加") } } } } },
        nullptr);
    return settled(stage, environment);
});

const ScreenShot walletMissing(
    "conversation_wallet_missing", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
        ConversationStage stage(environment);
        // The wallet override is set to none before the screen is opened and set back to both
        // before returning.
        AppSettings::setOverride(WalletClient::kInstalledKey, QStringLiteral("none"));
        ChatMainViewController* screen = opened(stage, environment, false);
        // Opens the pay panel, types an amount of 12.5 and presses pay, in that order.
        screen->infoHeader()->payAction();
        screen->infoHeader()->payMoneyField()->setText(QStringLiteral("12.5"));
        screen->infoHeader()->payMoneyButtonPressed();
        AppSettings::setOverride(WalletClient::kInstalledKey, QStringLiteral("both"));
        return settled(stage, environment);
    });

} // namespace
