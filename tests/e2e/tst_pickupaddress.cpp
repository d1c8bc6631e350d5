#include "foundation/net/ServiceCommand.h"
#include "platform/map/LocationManager.h"
#include "ride/HomeViewController.h"
#include "ride/QuickCallTaxiView.h"
#include "tests/e2e/JourneyFixture.h"

#include <QScopeGuard>

using namespace lantu;

// The pick-up address a start finds: behind another window that took the focus, and with the window minimised.
class TestPickUpAddress : public JourneyFixture
{
    Q_OBJECT

private Q_SLOTS:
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
