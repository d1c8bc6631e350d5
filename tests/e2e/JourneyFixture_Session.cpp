/*
 * Checks and drives the passenger's session from the home screen: signing in again by SMS code,
 * signing out through the account screen, and what home shows when the keychain gives up on a
 * stored session or finds it at the next start. The quick-call buttons' images tell whether the
 * stored passenger's places are shown.
 */
#include "tests/e2e/JourneyFixture.h"

#include "app/PushSession.h"
#include "foundation/CnLoginInfo.h"
#include "platform/QueuedKeychain.h"
#include "platform/UserDefaults.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "ride/HomeViewController.h"
#include "ride/QuickCallTaxiView.h"

namespace lantu {

QList<int> JourneyFixture::placesOnTheButtons()
{
    HomeViewController* home = screen<HomeViewController>();
    QList<int> shown;
    for (int type = 0; home && type < 3; ++type) {
        const Button* button = home->qcView()->button(type);
        static const char* const names[] = { "home", "work", "often" };
        // A button shows a place when its normal background differs from its unactivated image;
        // type 0 is home, 1 is work and 2 is often.
        const Image unset = Image::named(QStringLiteral("quick_ico_%1_unactivated.png").arg(names[type]));
        if (button && button->backgroundImage(Button::State::Normal).bitmap() != unset.bitmap())
            shown << type;
    }
    return shown;
}

void JourneyFixture::signedOutForNowSessionKept(const QString& uid)
{
    STEP(m_user.waitFor(kSessionUnreadText, QueuedKeychain::kAnswerTimeoutMs + 2000), "the passenger is told why");
    STEP(m_user.waitFor(QStringLiteral("一键登录")), "home signed out");
    STEP(placesOnTheButtons().isEmpty(), "no place of the stored passenger on the quick-call buttons");
    // The uid under qelt_uid in the user defaults must still be the given one: the passenger is
    // signed out on screen, but the session is not removed.
    STEP(UserDefaults::standardUserDefaults()->stringForKey(QStringLiteral("qelt_uid")) == uid,
        "the stored session stays");
}

void JourneyFixture::signedInAgain(const QString& uid)
{
    // Two seconds of clock pass first, so a sign-out that shows late is seen before the absence of
    // 一键登录 is taken as signed in.
    m_user.wait(2000);
    STEP(!m_user.find(QStringLiteral("一键登录")), "signed in");
    STEP(CnLoginInfo::instance()->uid() == uid, "as the same passenger");
    // This waits in real time, with the manual clock held still, for the push channel's sign-in.
    STEP(m_user.waitWithoutTime([this] { return m_program->delegate().pushSession()->isTcpAuthed(); }),
        "the push channel signs in with the stored session");
    STEP(m_user.waitUntil([this] { return !placesOnTheButtons().isEmpty(); }),
        "the quick-call buttons show the passenger's places");
}

void JourneyFixture::signInAgain()
{
    STEP(m_user.click(QStringLiteral("一键登录")), "一键登录");
    STEP(m_user.waitFor(QStringLiteral("获取验证码")), "the sign-in screen");
    // Cleared first, so only a code stored after this request ends the wait below.
    m_smsCode.clear();
    STEP(m_user.click(QStringLiteral("获取验证码")), "获取验证码");
    STEP(m_user.waitUntil([this] { return !m_smsCode.isEmpty(); }), "the service sends a code");
    STEP(m_user.click(QStringLiteral("输入验证码")), "the code field");
    m_user.type(m_smsCode);
    STEP(m_user.click(QStringLiteral("登 录")), "登 录");
    STEP(m_user.waitUntil([] { return !UserAtWindow::shownTexts().contains(QStringLiteral("一键登录")); }),
        "the home screen shows the passenger signed in");
}

void JourneyFixture::signOut()
{
    const std::function<bool()> onTop = openFromHome(QStringLiteral("account"));
    STOP_AFTER_A_FAILED_STEP();
    STEP(m_user.waitUntil(onTop), "the account screen");
    m_user.wait(1000);
    STEP(m_user.click(QStringLiteral("退出")), "退出");
    STEP(m_user.waitFor(QStringLiteral("您确定要退出您的账户？")), "the question");
    STEP(m_user.click(QStringLiteral("确定")), "确定");
    STEP(m_user.waitFor(QStringLiteral("一键登录")), "home signed out");
}

void JourneyFixture::beginSignedOut()
{
    // Nothing happens when nobody is signed in.
    if (CnLoginInfo::instance()->isSignedIn())
        signOut();
}

} // namespace lantu
