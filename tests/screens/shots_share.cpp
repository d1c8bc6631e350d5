/*
 * Builds the sharing and advert pictures. contactsWindow presents a ContactViewController over a
 * plain screen and feeds it a ScriptedAddressBook that is deleted along with the window. A
 * per-shot callback then selects rows, types a search or shows a HUD before the table is laid out.
 * acceptCard and chatBar place one advert view on a plain host painted by paintHost and advance
 * the scheduler into its animation. The chat bar shots differ only in how far they advance. The
 * share panel and advert page shots build their own windows.
 */
#include "foundation/ui/ProgressHudAdditions.h"
#include "platform/UserDefaults.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "promo/AcceptAdvView.h"
#include "promo/AdViewController.h"
#include "promo/ChatAdvView.h"
#include "promo/ContactInvitation.h"
#include "promo/ContactTableCell.h"
#include "promo/ContactViewController.h"
#include "promo/TellFriendsView.h"
#include "tests/screens/ScreenShot.h"
#include "tests/support/ScriptedAddressBook.h"
#include "tests/support/TestEnvironment.h"

#include <QLineEdit>

using namespace lantu;

namespace {

AddressBookPerson person(qint32 id, const QString& name, const QString& phone)
{
    AddressBookPerson p;
    p.recordID = id;
    p.compositeName = name;
    p.phones = { phone };
    return p;
}

// Seven entries that mix Chinese and Latin names, include one empty name, and write phone numbers
// in several formats.
QList<AddressBookPerson> sampleBook()
{
    return { person(1, "张伟", "138-0000-1001"), person(2, "Anna Berg", "+86 139 0000 1002"),
        person(3, "李娜", "137 0000 1003"), person(4, "王芳", "136 0000 1004"), person(5, "", "135 0000 1005"),
        person(6, "Bob Li", "0 138 0000 1006"), person(7, "陈静", "010-0000 1007") };
}

// The invitation screen presented over a plain screen, on a scripted book that lives as long as the window.
std::unique_ptr<Window> contactsWindow(TestEnvironment& environment, const QList<AddressBookPerson>& people,
    const std::function<void(ContactViewController*)>& prepare = {})
{
    auto* book = new ScriptedAddressBook;
    book->setPeople(people);
    auto window = std::make_unique<Window>();
    // The book is on the heap and is deleted when the window is destroyed, so it stays alive as
    // long as the picture does.
    QObject::connect(window.get(), &QObject::destroyed, [book] { delete book; });
    auto* home = new ViewController;
    window->setRootViewController(new NavigationController(home));
    window->makeKeyAndVisible();
    auto* screen = new ContactViewController;
    // A fixed locale name, so the screen does not take the locale of the machine running the test.
    screen->setLocaleName(QStringLiteral("zh_CN"));
    home->presentViewControllerAnimatedCompletion(new NavigationController(screen), false);
    // Calling view() builds the controller's view now. advance(0) then lets work due at the
    // current time run before prepare sees the screen.
    screen->view();
    environment.scheduler().advance(0);
    if (prepare)
        prepare(screen);
    // Lays the table's items out at once, so rows changed by prepare appear in the picture.
    screen->contactTable()->doItemsLayout();
    // Clearing focus keeps a blinking caret out of the picture, so runs give the same image.
    if (QWidget* focused = window->focusWidget())
        focused->clearFocus();
    return window;
}

const ScreenShot sharePanel("share_panel", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto window = std::make_unique<Window>();
    window->setRootViewController(new ViewController);
    window->makeKeyAndVisible();
    TellFriendsView::pushTellFriendsView(window->rect());
    // Advances by the panel's full animation length so it is captured at rest.
    environment.scheduler().advance(TellFriendsView::kAnimationMs);
    return window;
});

const ScreenShot contacts("contacts_chosen", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    // Stores record 3 as already invited before the screen loads, keyed by its id as a string.
    environment.defaults().setObjectForKey(QVariantMap { { "3", 3 } }, ContactInvitation::kInvitedListKey);
    return contactsWindow(environment, sampleBook(), [](ContactViewController* screen) {
        // These are row indices 0 and 3, not record ids.
        screen->tableCell()->setSelection(0);
        screen->tableCell()->setSelection(3);
    });
});

const ScreenShot contactsSearch("contacts_search", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    return contactsWindow(
        environment, sampleBook(), [](ContactViewController* screen) { screen->searchBar()->setText("b"); });
});

const ScreenShot contactsEmpty("contacts_empty",
    [](TestEnvironment& environment) -> std::unique_ptr<QWidget> { return contactsWindow(environment, {}); });

const ScreenShot contactsHud("contacts_hud", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    return contactsWindow(environment, sampleBook(), [](ContactViewController* screen) {
        screen->tableCell()->setSelection(1);
        // The HUD is not animated, and contactsWindow does not advance the clock after prepare, so
        // it shows as soon as it is added.
        ProgressHudAdditions::showHUDAddedToWithTextAnimated(screen->view(), "正在分享给好友，请稍候", false);
    });
});

// A plain host's ground (a palette, not a style sheet, which the card's own views would inherit).
void paintHost(QWidget* host)
{
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, QColor(0xdf, 0xe6, 0xd6));
    host->setPalette(palette);
    host->setAutoFillBackground(true);
}

// The order-accepted card centred on a plain host of the conversation map's size, after its bounce.
std::unique_ptr<QWidget> acceptCard(TestEnvironment& environment, const QString& word)
{
    auto host = std::make_unique<QWidget>();
    host->resize(320, 416);
    paintHost(host.get());
    // Centres a 235 by 115 card on the 320 by 416 host. The origin is (85 / 2, 301 / 2), which is
    // (42, 150) after integer division.
    auto* card = new AcceptAdvView(QRect((320 - 235) / 2, (416 - 115) / 2, 235, 115), host.get());
    card->setAdvInfoWithWordWithAdvId(QStringLiteral("岚途会员日"), word, 77);
    host->show();
    // A full kBounceMs, so the card has finished its bounce, unlike accept_adv_bouncing which
    // stops at a quarter.
    environment.scheduler().advance(AcceptAdvView::kBounceMs);
    return host;
}

const ScreenShot acceptTip("accept_adv_tip", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    return acceptCard(environment, QStringLiteral("今天打车立减5元"));
});

const ScreenShot acceptNoTip("accept_adv_no_tip",
    [](TestEnvironment& environment) -> std::unique_ptr<QWidget> { return acceptCard(environment, QString()); });

// A quarter into its bounce the card with a long advert name stands at its largest, past its own frame: it is
// drawn whole, "提醒您:" included.
const ScreenShot acceptBouncing("accept_adv_bouncing", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    auto host = std::make_unique<QWidget>();
    host->resize(320, 416);
    paintHost(host.get());
    auto* card = new AcceptAdvView(QRect((320 - 235) / 2, (416 - 115) / 2, 235, 115), host.get());
    // Like accept_adv_no_tip, this passes an empty word.
    card->setAdvInfoWithWordWithAdvId(QStringLiteral("新用户乘车立减5元"), QString(), 77);
    host->show();
    environment.scheduler().advance(AcceptAdvView::kBounceMs / 4);
    return host;
});

QVariantMap barAdvert(int id, const QString& desc, const QString& icon, const QString& subdesc)
{
    // Every advert gets the same button text and interval. The icon and subdesc keys are inserted
    // only when non-empty, so an empty value leaves the key absent.
    QVariantMap ad { { "advid", id }, { "desc", desc }, { "btntext", "看看" }, { "interval", 5 } };
    if (!icon.isEmpty())
        ad.insert("icon", icon);
    if (!subdesc.isEmpty())
        ad.insert("subdesc", subdesc);
    return ad;
}

// The conversation's bar (314 by 52) on a plain strip of the conversation's width.
std::unique_ptr<QWidget> chatBar(TestEnvironment& environment, const QVariantList& adverts, qint64 slideMs)
{
    auto host = std::make_unique<QWidget>();
    host->resize(320, 60);
    paintHost(host.get());
    auto* bar = new ChatAdvView(QRect(3, 4, 314, 52), adverts, nullptr, host.get());
    host->show();
    // A slideMs of 0 never starts the info animation, so the bar shows its first advert as built.
    if (slideMs > 0) {
        bar->startInfoAnimation();
        environment.scheduler().advance(slideMs);
    }
    return host;
}

// The first advert has id -1 and a local icon name, the second a web icon, and the third neither
// an icon nor a subdesc.
const QVariantList kBarAdverts { barAdvert(-1, "分享行程给家人", "acpt_alert_ico", "让家人放心"),
    barAdvert(301, "周三会员日，打车立减5元", "http://127.0.0.1:1/icon.png", "每周三全天有效"),
    barAdvert(302, "雨天出行，提前叫车", QString(), QString()) };

const ScreenShot barBuiltIn("chat_adv_builtin",
    [](TestEnvironment& environment) -> std::unique_ptr<QWidget> { return chatBar(environment, kBarAdverts, 0); });

// The web icon cannot load here: the placeholder stands in.
const ScreenShot barIcon("chat_adv_icon_placeholder", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    // Advances 800 + 5000 + 800 = 6600 ms.
    return chatBar(environment, kBarAdverts, 800 + 5000 + 800);
});

const ScreenShot barBare("chat_adv_bare", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    // Advances 2 * (800 + 5000) + 800 = 12400 ms, which is 5800 ms past chat_adv_icon_placeholder.
    return chatBar(environment, kBarAdverts, 2 * (800 + 5000) + 800);
});

const ScreenShot barSliding("chat_adv_sliding", [](TestEnvironment& environment) -> std::unique_ptr<QWidget> {
    // Advances 12000 ms, which is 400 ms short of chat_adv_bare, so the bar is captured part-way
    // through a slide.
    return chatBar(environment, kBarAdverts, 2 * (800 + 5000) + 400);
});

// The advertisement page while its page loads: the title and the spinner.
const ScreenShot adPage("ad_page_loading", [](TestEnvironment&) -> std::unique_ptr<QWidget> {
    auto window = std::make_unique<Window>();
    auto* home = new ViewController;
    window->setRootViewController(new NavigationController(home));
    // The page is pushed before the window is shown, and the factory never advances the clock.
    home->navigationController()->pushViewControllerAnimated(
        new AdViewController(QStringLiteral("新春特惠"), QUrl(QStringLiteral("http://127.0.0.1:1/ad.htm"))), false);
    window->makeKeyAndVisible();
    return window;
});

} // namespace
