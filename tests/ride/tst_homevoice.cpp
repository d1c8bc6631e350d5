#include "app/AppNotifications.h"
#include "foundation/CityConfigHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnToastView.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/audio/ScriptedAudioDevices.h"
#include "platform/views/Application.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "ride/DestinationViewController.h"
#include "ride/HomeViewController.h"
#include "tests/ride/HomeFixture.h"
#include "tests/support/ToneSweep.h"
#include "tests/support/WindowClick.h"

#include <QFile>
#include <QTest>

using namespace lantu;
using namespace lantu::hometest;

namespace {

bool navigationBarTakesTouches(HomeViewController* home)
{
    return home->navigationController()->navigationBar()->isEnabled();
}

// Presses and clicks sent to the window at the control's centre: hit-testing decides who gets them.
QPoint centreIn(QWidget* top, QWidget* control)
{
    return control->mapTo(top, control->rect().center());
}

QString sharedToastText()
{
    CnToastView* toast = CnToastView::sharedToast();
    return toast && toast->isVisible() ? toast->textLabel()->text() : QString();
}

} // namespace

// The home screen's voice controls on top of VoiceRequest: the per-city offer, the talk button's touches,
// the overlay's views and touch states, and the application resigning active.
class TestHomeVoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_devices = std::make_unique<ScriptedAudioDevices>();
        m_devices->setInputPcm(toneSweep(8000 * 12));
        AudioDevices::setInstance(m_devices.get());
    }

    void cleanup()
    {
        AudioDevices::setInstance(nullptr);
        m_devices.reset();
    }

    // A city without voice requests takes the switch away; a city with them offers it once, next to a
    // narrowed field, in text mode. Neither writes the stored mode.
    void voicePerCity()
    {
        Fixture f;
        UserDefaults::standardUserDefaults()->setObjectForKey(2, HomeViewController::kOrderModeKey);
        CityConfigHelper::setCityConfigArray(QVariantList {
            QVariantMap {
                { CityConfigHelper::kCityName, QStringLiteral("北京") }, { CityConfigHelper::kVoiceOrder, false } },
        });
        HomeViewController* home = f.open(true);
        QVERIFY(home->talkBtn()->isVisible());

        home->showVoiceView(QStringLiteral("北京市"));
        f.clock().advance(300);
        QVERIFY(home->voiceBtn()->isHidden() && home->wordBtn()->isHidden() && home->talkBtn()->isHidden());
        QVERIFY(home->ctf_from()->isVisible() && home->nextButton()->isVisible());
        QCOMPARE(home->orderMode(), 1);
        QCOMPARE(home->ctf_from()->geometry(), QRect(18, 12, 228, 38));
        QCOMPARE(home->imgvFrom()->geometry(), QRect(27, 21, 17, 20));
        QCOMPARE(View::alpha(home->lightImgView()), 0.0);

        home->showVoiceView(QStringLiteral("上海市"));
        f.clock().advance(300);
        QVERIFY(home->voiceBtn()->isVisible());
        QVERIFY(home->wordBtn()->isHidden());
        QCOMPARE(home->orderMode(), 1);
        QCOMPARE(home->ctf_from()->geometry(), QRect(58, 12, 188, 38));
        QCOMPARE(home->imgvFrom()->geometry(), QRect(67, 21, 17, 20));

        // Offered already: nothing changes.
        home->ctf_from()->setGeometry(60, 12, 100, 38);
        home->showVoiceView(QStringLiteral("上海市"));
        f.clock().advance(300);
        QCOMPARE(home->ctf_from()->geometry(), QRect(60, 12, 100, 38));
        QCOMPARE(UserDefaults::standardUserDefaults()->integerForKey(HomeViewController::kOrderModeKey), 2);
    }

    // Hold, let go outside the button, listen, confirm: the overlay follows, the navigation bar is held
    // until the confirmation.
    void recordListenConfirm()
    {
        Fixture f;
        HomeViewController* home = openWithPickUp(f);
        home->voiceBtn()->click();
        QVERIFY(f.eventRecorded("SwitchToVoice"));
        QVERIFY(home->talkBtn()->isVisible());
        QVERIFY(!home->nextButton()->isEnabled());

        QTest::mousePress(home->talkBtn(), Qt::LeftButton);
        QVERIFY(home->bgView()->isVisible());
        QCOMPARE(home->bgView()->height(), Screen::bounds().height() - 56);
        QVERIFY(home->circularView()->isVisible() && home->circularView()->isPlaying());
        QVERIFY(home->voicePeakImageView()->isVisible());
        QVERIFY(home->cancelBtn()->isHidden() && home->playBtn()->isHidden());
        QVERIFY(!navigationBarTakesTouches(home));
        QVERIFY(!home->wordBtn()->isEnabled());
        f.clock().advance(3000);
        QTest::mouseRelease(home->talkBtn(), Qt::LeftButton, {}, QPoint(-40, -40));

        QCOMPARE(home->bgView()->height(), Screen::bounds().height());
        QVERIFY(home->cancelBtn()->isVisible() && home->defBtn()->isVisible() && home->playBtn()->isVisible());
        QVERIFY(home->circularView()->isHidden() && home->voicePeakImageView()->isHidden());
        QVERIFY(home->stopBtn()->isHidden());
        QVERIFY(home->wordBtn()->isEnabled());
        QVERIFY(!navigationBarTakesTouches(home));
        const QString path = home->voiceRequest()->audioFile();
        QVERIFY(QFile::exists(path));

        home->playBtn()->click();
        QVERIFY(home->stopBtn()->isVisible() && home->playBtn()->isHidden());
        home->stopBtn()->click();
        QVERIFY(home->playBtn()->isVisible() && home->stopBtn()->isHidden());

        home->defBtn()->click();
        QCOMPARE(CnLoginInfo::instance()->audioFile(), path);
        QCOMPARE(home->orderMode(), 2);
        QVERIFY(f.eventRecorded("VoiceConfirmed"));
        QVERIFY(home->bgView()->isHidden() && home->recoderView()->isHidden());
        QVERIFY(navigationBarTakesTouches(home));
    }

    // Pressing the switch to voice holds the next button; letting go outside the switch gives it back.
    void voiceSwitchLeftWithoutSwitching()
    {
        Fixture f;
        HomeViewController* home = openWithPickUp(f);
        QTest::mousePress(home->voiceBtn(), Qt::LeftButton);
        QVERIFY(!home->nextButton()->isEnabled());
        QTest::mouseRelease(home->voiceBtn(), Qt::LeftButton, {}, QPoint(-40, -40));
        QVERIFY(home->nextButton()->isEnabled());
        QCOMPARE(home->orderMode(), 1);
        QTest::mouseClick(home->voiceBtn(), Qt::LeftButton);
        QVERIFY(!home->nextButton()->isEnabled());
        QCOMPARE(home->orderMode(), 2);
    }

    // Leaving the application ends a recording as a release does.
    void resignActiveEndsRecording()
    {
        Fixture f;
        HomeViewController* home = openWithPickUp(f);
        home->voiceBtn()->click();
        QTest::mousePress(home->talkBtn(), Qt::LeftButton);
        f.clock().advance(2500);
        NotificationCenter::defaultCenter()->postNotificationName(Application::kWillResignActiveNotification);
        QVERIFY(home->playBtn()->isVisible());
        QVERIFY(QFile::exists(home->voiceRequest()->audioFile()));
        QTest::mouseRelease(home->talkBtn(), Qt::LeftButton);
        QVERIFY(home->playBtn()->isVisible());
    }

    // Without a microphone holding the talk button shows why and the screen goes on working.
    void noMicrophone()
    {
        Fixture f;
        HomeViewController* home = openWithPickUp(f);
        home->voiceBtn()->click();
        m_devices->setHasInput(false);
        QTest::mousePress(home->talkBtn(), Qt::LeftButton);
        QCOMPARE(sharedToastText(), QStringLiteral("无法录音，请检查麦克风"));
        QVERIFY(home->bgView()->isHidden());
        QVERIFY(navigationBarTakesTouches(home));
        f.clock().advance(3000);
        QTest::mouseRelease(home->talkBtn(), Qt::LeftButton);
        QVERIFY(home->bgView()->isHidden());
        QCOMPARE(m_devices->inputsMade(), 0);
    }

    // The switch to text closes a waiting recording's overlay and gives the navigation bar back.
    void switchToText()
    {
        Fixture f;
        HomeViewController* home = openWithPickUp(f);
        CnLoginInfo::instance()->setAudioFile(QStringLiteral("/confirmed.amr"));
        home->voiceBtn()->click();
        QTest::mousePress(home->talkBtn(), Qt::LeftButton);
        f.clock().advance(2500);
        QTest::mouseRelease(home->talkBtn(), Qt::LeftButton);
        QVERIFY(home->playBtn()->isVisible());
        home->wordBtn()->click();
        QVERIFY(f.eventRecorded("SwitchToText"));
        QCOMPARE(home->orderMode(), 1);
        QVERIFY(home->bgView()->isHidden());
        QVERIFY(navigationBarTakesTouches(home));
        QVERIFY(home->nextButton()->isEnabled());
        QCOMPARE(CnLoginInfo::instance()->audioFile(), QStringLiteral("/confirmed.amr"));
    }

    // A sign-in notice (the start-up check of a stored session) while the passenger holds the talk button,
    // lets it fill the ring or listens to a recording not yet confirmed: the home screen and the recording
    // stay; the passenger confirms or drops it. A recording confirmed while signed out goes on with the
    // sign-in.
    void signInNoticeWhileSpeaking_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("holding the talk button") << "holding";
        QTest::newRow("recorded") << "recorded";
        QTest::newRow("listening") << "listening";
        QTest::newRow("confirmed signed out") << "confirmed";
    }

    void signInNoticeWhileSpeaking()
    {
        QFETCH(QString, stage);
        Fixture f;
        HomeViewController* home = openWithPickUp(f);
        QWidget* top = f.window.get();
        if (stage == "confirmed")
            home->setIsLoggedIn(false);
        clickInWindow(home->voiceBtn());
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, centreIn(top, home->talkBtn()));
        f.clock().advance(3000);
        if (stage != "holding")
            QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, centreIn(top, home->talkBtn()));
        if (stage == "listening")
            clickInWindow(home->playBtn());
        NavigationController* navigation = home->navigationController();
        if (stage == "confirmed") {
            clickInWindow(home->defBtn());
            QVERIFY(navigation->presentedViewController());
            home->setIsLoggedIn(true);
            home->dismissViewControllerAnimatedCompletion(false);
            f.clock().advance(2000);
        }

        NotificationCenter::defaultCenter()->postNotificationName(AppNotifications::kLoginOk, nullptr);
        f.clock().advance(1000);
        if (stage == "confirmed") {
            auto* publishing = dynamic_cast<DestinationViewController*>(navigation->topViewController());
            QVERIFY(publishing);
            QCOMPARE(publishing->type(), 2);
            QVERIFY(QFile::exists(CnLoginInfo::instance()->audioFile()));
            QVERIFY(home->bgView()->isHidden());
            QVERIFY(navigationBarTakesTouches(home));
            return;
        }
        QCOMPARE(navigation->topViewController(), static_cast<ViewController*>(home));
        QVERIFY(home->bgView()->isVisible());
        QVERIFY(!navigationBarTakesTouches(home));
        // A held button's ring runs full; the recording waits for the passenger's answer.
        if (stage == "holding") {
            f.clock().advance(VoiceRequest::kRingMs);
            QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, centreIn(top, home->talkBtn()));
        }
        QCOMPARE(navigation->topViewController(), static_cast<ViewController*>(home));
        QVERIFY(home->cancelBtn()->isVisible());
        QVERIFY(CnLoginInfo::instance()->audioFile().isEmpty());
        clickInWindow(home->cancelBtn());
        QVERIFY(home->bgView()->isHidden());
        QVERIFY(navigationBarTakesTouches(home));
    }

private:
    // Signed in, the pick-up chosen from the history.
    static HomeViewController* openWithPickUp(Fixture& f)
    {
        storeHistory(numbered(2));
        f.storePosition(onMap(kBeijing));
        HomeViewController* home = f.open(true);
        f.clock().advance(2000);
        home->reloadHistoryTable();
        home->tableViewDidSelectRowAtIndexPath(home->historyTable(), 4);
        f.clock().advance(2000);
        return home;
    }

    std::unique_ptr<ScriptedAudioDevices> m_devices;
};

QTEST_MAIN(TestHomeVoice)
#include "tst_homevoice.moc"
