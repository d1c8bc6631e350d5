/*
 * Hands the window over to the older sign-in and back. The constructor remembers the current root,
 * makes a navigation controller holding the number screen the root, and listens for kLoginOk.
 * finish stops listening, restores a home root and schedules the flow and itself for deletion.
 */
#include "promo/OlderSignInEntry.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "foundation/CnLoginInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "promo/NumberViewController.h"

namespace lantu {

OlderSignInEntry::OlderSignInEntry(Window* window)
    : QObject(window)
    , m_window(window)
    , m_previousRoot(window->rootViewController())
    , m_navigation(new NavigationController(new NumberViewController))
{
    m_window->setRootViewController(m_navigation);
    NotificationCenter::defaultCenter()->addObserver(
        this, AppNotifications::kLoginOk, [this](const Notification&) { finish(); });
}

OlderSignInEntry::~OlderSignInEntry()
{
    // A replaced root with no parent has no other owner here, so it is deleted along with the
    // entry.
    if (m_previousRoot && !m_previousRoot->parent())
        delete m_previousRoot;
}

OlderSignInEntry* OlderSignInEntry::start(Window* window)
{
    // With no window or a passenger already signed in, no flow starts and the root stays.
    if (!window || CnLoginInfo::instance()->isSignedIn())
        return nullptr;
    return new OlderSignInEntry(window);
}

// The home navigation the application object keeps, else the root the flow replaced.
void OlderSignInEntry::finish()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
    AppDelegate* delegate = AppDelegate::sharedDelegate();
    ViewController* home = delegate && delegate->rootNaviViewController()
        ? static_cast<ViewController*>(delegate->rootNaviViewController())
        : m_previousRoot.get();
    // The root is given back only while the flow's navigation is still the root, so a root set
    // meanwhile elsewhere is kept.
    if (m_window->rootViewController() == m_navigation)
        m_window->setRootViewController(home);
    if (m_navigation)
        m_navigation->deleteLater();
    deleteLater();
}

} // namespace lantu
