#include "program/Program.h"

#include "app/StoreOperations.h"
#include "foundation/CnLoginInfo.h"
#include "platform/SharedServices.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"
#include "promo/AdViewController.h"
#include "promo/OlderSignInEntry.h"
#include "trip/ChatMainViewController.h"

#include <QApplication>

namespace lantu {

namespace {

// How long the ending run waits for the keychain to store what it was given last (a sign-in just made).
constexpr std::chrono::milliseconds kKeychainExitWait(2000);

} // namespace

Program::SharedServicesEnd::~SharedServicesEnd()
{
    SharedServices::endAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Program::ClassSetUp::ClassSetUp()
{
    AppDelegate::initialize();
    ChatMainViewController::setAdPageMaker(
        [](const QString& title, const QUrl& url) { return new AdViewController(title, url); });
}

Program::Program()
    : m_delegate(&m_ride)
    , m_waitingScreens(m_delegate)
{
    m_delegate.setTripServices(&m_trip);
    m_delegate.storeOperations()->setWaitingScreenPresenter(&m_waitingScreens);
}

Program::~Program()
{
    m_delegate.storeOperations()->setWaitingScreenPresenter(nullptr);
}

// The older sign-in is for a passenger who is signed out, which is known once the keychain has answered for the stored
// session.
void Program::launch(Application& application, const QString& url, bool olderSignIn)
{
    application.launch(&m_delegate, url);
    if (!olderSignIn)
        return;
    Window* window = m_delegate.window();
    CnLoginInfo::instance()->whenLoaded(window, [window] { OlderSignInEntry::start(window); });
}

int Program::run()
{
    const int code = QApplication::exec();
    CnLoginInfo::instance()->exit(kKeychainExitWait);
    return code;
}

} // namespace lantu
