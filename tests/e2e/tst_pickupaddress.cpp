#include "foundation/net/ServiceCommand.h"
#include "foundation/ui/CnToastView.h"
#include "platform/map/CoordinateConversion.h"
#include "platform/map/LocationManager.h"
#include "platform/views/Label.h"
#include "ride/HomeViewController.h"
#include "ride/PickUpResolution.h"
#include "ride/QuickCallTaxiView.h"
#include "tests/e2e/JourneyFixture.h"
#include "tools/localservice/CityData.h"
#include "tools/localservice/RegeoReply.h"

#include <QScopeGuard>

using namespace lantu;

// The pick-up address a start finds: behind another window that took the focus, with the window minimised, and
// when the web geocoder answers only after the lookup gave up.
class TestPickUpAddress : public JourneyFixture
{
    Q_OBJECT

private Q_SLOTS:
    // A slow network: the web geocoder's answer comes only after the pick-up lookup gave up, held by the service on
    // purpose (the clock waits only for answers on their way). The field asks for the pick-up ("请输入起点"), and so
    // does "下一步"; the late answer then fills the field with the address a timely one shows, and "下一步" leads on
    // to the destination.
    void theAddressAfterTheLookupGaveUp()
    {
        STEP(m_user.waitUntil([this] { return pickUpInTheField(); }, 30000), "the address a timely answer shows");
        const QString address = screen<HomeViewController>()->ctf_from()->text();
        LocalHttpService& service = m_service.service();
        ScriptedReply late
            = ScriptedReply::json(RegeoReply::compose(CityData::builtIn(), *CoordinateConversion::wgs84ToMap(kFix)));
        late.hold = true;
        service.setRegeoReply(late);
        const auto answered = qScopeGuard([&service] {
            service.setRegeoReply(std::nullopt);
            service.releaseHeld();
        });
        closeAndStartAgain();
        STEP(m_user.waitUntil([&service] { return service.heldCount() == 1; }, 30000), "the web geocoder is asked");
        HomeViewController* home = screen<HomeViewController>();
        STEP(home && home->ctf_from()->text().isEmpty()
                && home->ctf_from()->placeholderText() == PickUpResolution::kFetching,
            "the field is finding the address");
        const QString enterPickUp = QStringLiteral("请输入起点");
        STEP(m_user.waitUntil(
                 [home, &enterPickUp] {
                     return home->ctf_from()->text().isEmpty() && home->ctf_from()->placeholderText() == enterPickUp;
                 },
                 PickUpResolution::kWatchdogMs + 2000),
            "the lookup gives up and asks for the pick-up");
        UserAtWindow::snapshot(shots(), QStringLiteral("lookup-given-up"));
        STEP(m_user.click(QStringLiteral("下一步")), "下一步");
        STEP(m_user.waitUntil([&enterPickUp] {
            const CnToastView* toast = CnToastView::sharedToast();
            return toast && toast->isVisible() && toast->textLabel()->text() == enterPickUp;
        }),
            "下一步 asks for the pick-up");
        // The passenger reads the message before the late answer comes.
        m_user.wait(2000);
        service.releaseHeld();
        STEP(m_user.waitUntil([this] { return pickUpInTheField(); }), "the late answer fills the field");
        STEP(home->ctf_from()->text() == address, "with the address a timely answer shows");
        UserAtWindow::snapshot(shots(), QStringLiteral("late-address"));
        nextFromHome();
        STOP_AFTER_A_FAILED_STEP();
        STEP(m_user.waitFor(QStringLiteral("终点和时间")), "the destination screen");
        STEP(m_user.click(QStringLiteral("返回")), "the destination screen's 返回");
        STEP(homeWithoutBar(), "back home");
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
};

QTEST_MAIN(TestPickUpAddress)
#include "tst_pickupaddress.moc"
