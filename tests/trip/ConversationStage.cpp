/*
 * Builds a chat screen's surroundings for tests. The constructor signs in user u1, closes the
 * acceptance hint when asked, and creates the store, sender and navigation under one window.
 * driverOrder and assistantRow save history rows, and add saves messages under a row. open pushes
 * a ChatMainViewController built from services() onto the navigation. The services' callbacks
 * write into counters and lists the stage shares, so a test can read afterwards what a screen did.
 */
#include "tests/trip/ConversationStage.h"

#include "app/store/LocalStore.h"
#include "foundation/CnHelper.h"
#include "foundation/ui/BaseViewController.h"
#include "platform/views/NavigationController.h"
#include "tests/support/TestEnvironment.h"

namespace lantu {

ConversationStage::ConversationStage(TestEnvironment& environment, bool hintSeen)
    : window(std::make_unique<Window>())
{
    // The uid matches the userid written into every row below.
    environment.loginInfo().setUid(QStringLiteral("u1"));
    if (hintSeen)
        CnHelper::closeTuitionForKey(ChatMainViewController::kTuitionKey);
    // Parented to the window, the store and sender live as long as the window does.
    store = new StoreOperations(environment.root() + QStringLiteral("/chat.sqlite"), window.get());
    sender = new CnMsgSendCenter(window.get());
    auto* first = new BaseViewController;
    first->setTitleText(QStringLiteral("首页"));
    navigation = new NavigationController(first);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
}

std::shared_ptr<HistroyList> ConversationStage::driverOrder(const QString& orderId)
{
    LocalStore* context = store->managedObjectContext();
    auto row = context->insertNewObject<HistroyList>();
    row->setOrderid(orderId);
    row->setUserid(QStringLiteral("u1"));
    row->setDriverid(QStringLiteral("d1"));
    row->setDrivername(QStringLiteral("王师傅"));
    row->setTaxino(QStringLiteral("京B·T2817"));
    context->save();
    return row;
}

std::shared_ptr<HistroyList> ConversationStage::assistantRow()
{
    LocalStore* context = store->managedObjectContext();
    auto row = context->insertNewObject<HistroyList>();
    row->setOrderid(HistroyList::kAssistantOrderId);
    row->setUserid(QStringLiteral("u1"));
    row->setTaxino(QStringLiteral("岚途小助手"));
    context->save();
    return row;
}

std::shared_ptr<ChatMessage> ConversationStage::add(const std::shared_ptr<HistroyList>& row, int side, int type,
    const QString& content, double date, int state, bool read)
{
    LocalStore* context = store->managedObjectContext();
    auto message = context->insertNewObject<ChatMessage>();
    message->setMsgside(side);
    message->setMsgtype(type);
    message->setMsgcontent(content);
    message->setDate(date);
    // Each message gets the next sort key (1, 2, 3, …), so the stored order follows the order of
    // the calls whatever the dates are.
    message->setSortdate(++sortdate);
    message->setState(state);
    message->setIsread(read);
    message->setHistroyitem(row);
    context->save();
    return message;
}

ChatMainViewController::Services ConversationStage::services() const
{
    // The lambdas capture copies of the shared pointers, so a screen that outlives the stage still
    // writes into live objects.
    return { .store = store,
        .sender = sender,
        .enableStatusBar = {},
        .clearStatusBar = {},
        .gotoHomeView = [count = wentHome] { ++*count; },
        .setCurrentLocation = [list = locations](const Coordinate& location) { list->append(location); },
        .makeAdPage = [pages = adPages](const QString& title, const QUrl& url) -> BaseViewController* {
            // Each page is recorded as its title and address joined by one space.
            pages->append(title + QLatin1Char(' ') + url.toString());
            return new BaseViewController;
        } };
}

ChatMainViewController* ConversationStage::open(const std::shared_ptr<HistroyList>& row, bool newRoom)
{
    auto* screen = new ChatMainViewController(services());
    screen->setHistroyListItem(row);
    // The assistant row gives the screen no order id; every other row passes its own.
    if (row->orderid() != HistroyList::kAssistantOrderId)
        screen->setOrderId(row->orderid());
    screen->setIsNewRoom(newRoom);
    // Pushed with animation off.
    navigation->pushViewControllerAnimated(screen, false);
    return screen;
}

} // namespace lantu
