/*
 * Turns taps on the side menus, account notifications and the tell-friends choices into screens
 * and actions. A left or right menu tap goes through MenuActions to an Action, and runMenuAction
 * pushes or presents the matching screen, recording the action's analytics event before or after
 * it as eventFirst says. Each presented navigation controller is deleted at once if the
 * presentation did not take it. Sharing builds its content from the client config when the app
 * runs, and from an empty map otherwise.
 */
#include "ride/HomeViewController.h"

#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/NameViewController.h"
#include "app/NewLoginViewController.h"
#include "app/StoreOperations.h"
#include "app/store/HistroyList.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/ServiceSettings.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/TermsViewController.h"
#include "platform/Analytics.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/ShareKit.h"
#include "platform/views/AlertView.h"
#include "platform/views/Application.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "promo/AboutViewController.h"
#include "promo/ContactViewController.h"
#include "promo/ProfileViewController.h"
#include "promo/TellFriendsView.h"
#include "ride/QuickCallTaxiListViewController.h"
#include "trip/ChatMainViewController.h"
#include "trip/HistoryViewController.h"

namespace lantu {

namespace {

// The application object, when the app runs (screens made alone, as in tests, have none).
AppDelegate* runningAppDelegate()
{
    return Application::sharedApplication() ? AppDelegate::sharedDelegate() : nullptr;
}

} // namespace

void HomeViewController::clickOperateLeft(const QString& type)
{
    // The left menu's action depends on the signed-in uid as well as the type; the right menu's on
    // the type alone.
    runMenuAction(MenuActions::left(type, CnLoginInfo::instance()->uid()));
}

void HomeViewController::clickOperateRight(const QString& type)
{
    runMenuAction(MenuActions::right(type));
}

void HomeViewController::runMenuAction(const MenuActions::Action& action)
{
    // Returning here before any analytics means an unmapped tap records no event at all.
    if (action.kind == MenuActions::Kind::Nothing)
        return;
    // An action with an empty event name is never recorded, whether eventFirst is set or not.
    if (!action.event.isEmpty() && action.eventFirst)
        Analytics::instance()->event(action.event);
    switch (action.kind) {
    case MenuActions::Kind::Nothing:
        break;
    case MenuActions::Kind::Profile:
        pushViewControllerCustom(new ProfileViewController);
        break;
    case MenuActions::Kind::SignIn: {
        auto* navigation = new NavigationController(new NewLoginViewController);
        presentViewControllerAnimatedCompletion(navigation, true);
        // When the navigation controller has no presenting controller after the call, the
        // presentation did not take it, so it is deleted here rather than left behind.
        if (!navigation->presentingViewController())
            delete navigation;
        break;
    }
    case MenuActions::Kind::QuickCallList: {
        auto* list = new QuickCallTaxiListViewController;
        list->setSelCity(m_city);
        pushViewControllerCustom(list);
        break;
    }
    case MenuActions::Kind::WebPage: {
        const CnLoginInfo* account = CnLoginInfo::instance();
        auto* page = new TermsViewController;
        page->setBackButtonItem(Localization::text("返回"));
        page->setTitleString(action.title);
        // The address is built from the action's page, the service host and port, and the
        // account's idx value and token, then fully percent-encoded before the page loads it.
        page->setUrlString(MenuActions::pageUrl(
            action.page, ServiceSettings::apiHost(), ServiceSettings::apiPort(), account->idxValue(), account->token())
                               .toString(QUrl::FullyEncoded));
        // Only a page whose action asks for it reports back to this screen through goBack.
        if (action.homeIsDelegate)
            page->setDelegate(this);
        pushViewControllerCustom(page);
        break;
    }
    case MenuActions::Kind::Review:
        // With no application object, as for a screen made alone, the review link is skipped.
        if (Application* application = Application::sharedApplication())
            application->openURL(MenuActions::reviewUrl());
        break;
    case MenuActions::Kind::About: {
        auto* about = new AboutViewController;
        about->setCurrentCity(m_city);
        pushViewControllerCustom(about);
        break;
    }
    case MenuActions::Kind::History:
        pushViewControllerCustom(new HistoryViewController);
        break;
    case MenuActions::Kind::Assistant: {
        const AppDelegate* app = runningAppDelegate();
        // Without a running app or its store the chat opens with no history item; otherwise it
        // gets the assistant's entry, found by its fixed order id.
        StoreOperations* store = app ? app->storeOperations() : nullptr;
        auto* chat = new ChatMainViewController;
        chat->setHistroyListItem(store ? store->histroyItemForOrderId(HistroyList::kAssistantOrderId) : nullptr);
        chat->setIsNewRoom(false);
        pushViewControllerCustom(chat);
        break;
    }
    case MenuActions::Kind::TellFriend:
        // The tell-friends view answers through the tellFriendsShare methods below.
        TellFriendsView::pushTellFriendsView(Screen::bounds())->setDelegate(this);
        break;
    }
    // Counterpart of the check before the switch: events marked as not first are recorded only
    // after the screen has been opened.
    if (!action.event.isEmpty() && !action.eventFirst)
        Analytics::instance()->event(action.event);
}

// Only the points page reports back: the points may have changed on it.
void HomeViewController::goBack()
{
    if (m_vcRight)
        m_vcRight->downloadUserProfile(true);
}

void HomeViewController::userAccountInfo(const Notification& notification)
{
    auto* alert = new AlertView(Localization::text("提示"),
        notification.userInfo.value(AppNotifications::kInfoKey).toString(), nullptr, Localization::text("确定"));
    alert->show();
}

void HomeViewController::userNameNotSet(const Notification&)
{
    auto* name = new NameViewController;
    // The name screen opens in set-name mode, since the account has no name yet.
    name->setIsSetName(true);
    auto* navigation = new NavigationController(name);
    presentViewControllerAnimatedCompletion(navigation, true);
    if (!navigation->presentingViewController())
        delete navigation;
}

void HomeViewController::shareWith(MenuActions::Share share)
{
    const AppDelegate* app = runningAppDelegate();
    // Without a running app the share content comes from an empty config map.
    const MenuActions::ShareAction action = MenuActions::share(share, app ? app->clientConfig() : QVariantMap());
    ShareKit* kit = ShareKit::instance();
    kit->fillShareContent(action.content);
    kit->showShareActionForPlatform(action.platform);
}

void HomeViewController::tellFriendsShareToSina()
{
    shareWith(MenuActions::Share::Microblog);
}

void HomeViewController::tellFriendsShareToWXSession()
{
    shareWith(MenuActions::Share::MessengerChat);
}

void HomeViewController::tellFriendsShareToWXTimeLine()
{
    shareWith(MenuActions::Share::MessengerTimeline);
}

void HomeViewController::tellFriendsShareContact()
{
    auto* navigation = new NavigationController(new ContactViewController);
    presentViewControllerAnimatedCompletion(navigation, true);
    if (!navigation->presentingViewController())
        delete navigation;
}

} // namespace lantu
