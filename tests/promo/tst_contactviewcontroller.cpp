/*
 * Drives ContactViewController through its widgets against a local test service and a scripted
 * address book: listing, refused access, choosing and inviting contacts, failure toasts, and
 * search. The Fixture signs a passenger in, fills the book with four people, and presents the
 * screen modally over a home screen inside its own navigation controller. Its helpers read and tap
 * rows and press the invite button, while sent() and answered() look at what the service received
 * and what the engine still has outstanding. Toast text is read from CnToastView's queue, which
 * each Fixture empties first.
 */
#include "foundation/ui/CnToastView.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Window.h"
#include "promo/ContactTableCell.h"
#include "promo/ContactTableModel.h"
#include "promo/ContactViewController.h"
#include "tests/support/LocalServiceFixture.h"
#include "tests/support/ScriptedAddressBook.h"

#include <QListView>
#include <QTest>

using namespace lantu;

namespace {

// The upper bound for each QTRY wait on the service's asynchronous replies.
constexpr int kWaitMs = 5000;

AddressBookPerson person(qint32 id, const QString& name, const QStringList& phones)
{
    AddressBookPerson p;
    p.recordID = id;
    p.compositeName = name;
    p.phones = phones;
    return p;
}

QString queuedToastText()
{
    // Null entries are dropped before the last one is taken, so the text comes from the newest
    // live toast; the result is empty when none is queued.
    QList<CnToastView*> toasts = CnToastView::queuedToasts();
    toasts.removeAll(nullptr);
    return toasts.isEmpty() ? QString() : toasts.last()->textLabel()->text();
}

// The invitation screen presented over a plain screen, on a book of four contacts (one with a landline
// only, so three rows), against the local test service with a signed-in passenger.
struct Fixture
{
    LocalServiceFixture service;
    ScriptedAddressBook book;
    Window window;
    ViewController* home = new ViewController;
    QPointer<ContactViewController> screen;

    explicit Fixture(bool granted = true)
    {
        // Toasts still waiting from an earlier case are not this case's.
        qDeleteAll(CnToastView::queuedToasts());
        // The signed-in account and the service session share the token "t-1001", so ContactShare
        // requests are accepted; 13800138000 is the "mob" that the invite case expects.
        service.signIn(QStringLiteral("1001"), QStringLiteral("t-1001"), 3, QStringLiteral("13800138000"));
        service.service().setSession(QStringLiteral("t-1001"), 3);
        book.setGranted(granted);
        // "座机" has only a landline, so four people give three rows.
        book.setPeople({ person(11, "张三", { "138-0000-1111" }), person(12, "Anna", { "+86 139 0000 2222" }),
            person(13, "座机", { "(010) 0000 1111" }), person(14, "", { "13700003333" }) });
        window.setRootViewController(new NavigationController(home));
        window.makeKeyAndVisible();
        open();
    }

    void open()
    {
        // The screen is recreated on each open, so reopening reads its state afresh rather than
        // reusing the old object.
        screen = new ContactViewController;
        screen->setLocaleName(QStringLiteral("zh_CN"));
        home->presentViewControllerAnimatedCompletion(new NavigationController(screen), false);
        // Advancing by zero runs whatever is already due before the caller's first check.
        service.env().scheduler().advance(0);
    }

    // The index refers to the model's current rows, which during a search are the filtered ones.
    const TKAddressBook* row(int index) const { return screen->tableModel()->contactAt(index); }
    int rows() const { return screen->tableModel()->rowCount(); }
    void tapRow(int index)
    {
        // Clicks the centre of the row's visual rect in viewport coordinates, the way a tap lands.
        const QRect rect = screen->contactTable()->visualRect(screen->tableModel()->index(index));
        QTest::mouseClick(screen->contactTable()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QList<ReceivedRequest> sent() { return service.service().receivedCommand(ServiceCommand::ContactShare); }
    // True once the network engine has no request outstanding, meaning every request sent has been
    // handled.
    bool answered() { return service.engine().requestArray().isEmpty(); }
    void invite()
    {
        QTest::mouseClick(screen->submitBtn(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(answered(), kWaitMs);
    }
};

} // namespace

class TestContactViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheBookOnceAccessIsGranted()
    {
        Fixture f;
        // Access is asked for once. Rows are ordered "Anna" (A), "张三" (Z), then the unnamed
        // person. Anna's "+86 139 0000 2222" is stored as "+8613900002222", and the unnamed row
        // keeps an empty name but displays "没有名字". Rows are 55 high.
        QCOMPARE(f.book.accessRequests(), 1);
        QCOMPARE(f.screen->navigationItem()->title(), QString("通讯录"));
        QCOMPARE(f.rows(), 3);
        QCOMPARE(f.row(0)->name, QString("Anna"));
        QCOMPARE(f.row(0)->mobile, QString("+8613900002222"));
        QCOMPARE(f.row(1)->name, QString("张三"));
        QCOMPARE(f.row(2)->name, QString());
        QCOMPARE(f.screen->tableModel()->data(f.screen->tableModel()->index(2)).toString(), QString("没有名字"));
        QCOMPARE(f.screen->contactTable()->visualRect(f.screen->tableModel()->index(1)).height(), 55);
    }

    void aRefusedBookListsNothing()
    {
        // With access refused the table is empty; pressing invite with nothing chosen only shows
        // "请先选择好友" and sends nothing.
        Fixture f(false);
        QCOMPARE(f.rows(), 0);
        QTest::mouseClick(f.screen->submitBtn(), Qt::LeftButton);
        QCOMPARE(queuedToastText(), QString("请先选择好友"));
        QVERIFY(f.sent().isEmpty());
    }

    // Two chosen contacts are invited once: "分享成功", then "已邀请" rows, also on the next visit.
    void invitesTheChosenContacts()
    {
        Fixture f;
        // Rows 0, 1 and 2 are Anna (12), 张三 (11) and the unnamed person (14); tapping row 2 twice
        // leaves 14 unchosen.
        f.tapRow(0);
        f.tapRow(1);
        f.tapRow(2);
        f.tapRow(2); // unchosen again
        QVERIFY(f.screen->invitation().isSelected(12) && f.screen->invitation().isSelected(11));
        QVERIFY(!f.screen->invitation().isSelected(14));
        // The reply is held so the progress HUD and the back action can be observed while the
        // request is in flight.
        ScriptedReply held = ScriptedReply::code(ServiceCommand::ContactShare, 0);
        held.hold = true;
        f.service.service().setReply(ServiceCommand::ContactShare, held);
        QTest::mouseClick(f.screen->submitBtn(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.sent().size(), 1, kWaitMs);
        QVERIFY(ProgressHud::HUDForView(f.screen->view()));
        // Back waits for the answer, so the invitation is recorded.
        f.screen->onBackAction();
        // Back does not dismiss while the reply is outstanding: the screen is still presented.
        QVERIFY(f.screen->navigationController()->presentingViewController());
        // Waits until the service has the request parked before releasing it.
        QTRY_COMPARE_WITH_TIMEOUT(f.service.service().heldCount(), 1, kWaitMs);
        f.service.service().releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);

        const QVariantMap params = f.sent().first().params;
        // "tmobs" carries the two chosen mobiles separated by a comma, "sharecontent" carries the
        // share text with its download link, and "mob" carries the signed-in passenger's number.
        QCOMPARE(params.value("tmobs").toString().split(',').size(), 2);
        QVERIFY(params.value("tmobs").toString().contains("13800001111"));
        QVERIFY(params.value("sharecontent").toString().contains("软件下载： http://"));
        QCOMPARE(params.value("mob").toString(), QString("13800138000"));
        QCOMPARE(queuedToastText(), QString("分享成功"));
        QVERIFY(f.screen->invitation().isInvited(11) && f.screen->invitation().isInvited(12));
        QVERIFY(f.screen->invitation().selectedContacts().isEmpty());
        // An invited row cannot be chosen again.
        f.tapRow(1);
        QVERIFY(!f.screen->invitation().isSelected(11));

        f.screen->onBackAction();
        // With nothing pending, back dismisses the screen at once.
        QVERIFY(!f.home->presentedViewController());
        f.open();
        // The new screen shows 11 and 12 as invited because the marks were stored, not held in the
        // old screen.
        QVERIFY(f.screen->invitation().isInvited(11) && f.screen->invitation().isInvited(12));
        QVERIFY(!f.screen->invitation().isInvited(14));
    }

    void failuresKeepTheChoice_data()
    {
        // API codes on ContactShare give "分享失败，请重试" and HTTP 500 gives "网络异常，请检查". A reply
        // labelled with another command gives no toast, yet it still counts as a failure.
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("toast");
        const ServiceCommand share = ServiceCommand::ContactShare;
        QTest::newRow("code 3000") << ScriptedReply::code(share, 3000, "busy") << "分享失败，请重试";
        QTest::newRow("rejected session") << ScriptedReply::code(share, -3, "invalid token") << "分享失败，请重试";
        QTest::newRow("HTTP 500") << ScriptedReply::raw("down", "text/plain", 500) << "网络异常，请检查";
        QTest::newRow("another command") << ScriptedReply::code(ServiceCommand::ClientConfig, 0) << "";
    }

    void failuresKeepTheChoice()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, toast);
        Fixture f;
        f.service.service().setReply(ServiceCommand::ContactShare, reply);
        // Row 1 is 张三, record 11.
        f.tapRow(1);
        f.invite();
        // After any failure the HUD is gone, the choice survives, and nothing is marked invited.
        QVERIFY(!ProgressHud::HUDForView(f.screen->view()));
        QCOMPARE(queuedToastText(), toast);
        QVERIFY(f.screen->invitation().isSelected(11));
        QVERIFY(!f.screen->invitation().isInvited(11));
        // The passenger can try again.
        f.service.service().setReply(
            ServiceCommand::ContactShare, ScriptedReply::code(ServiceCommand::ContactShare, 0));
        // A success reply on the retry invites the contact that was still chosen.
        f.invite();
        QVERIFY(f.screen->invitation().isInvited(11));
    }

    void searchAndReturnKeepTheChoice()
    {
        Fixture f;
        f.tapRow(1);
        // "an" leaves only "Anna", so row 0 now means record 12; the earlier choice of 11 is not
        // shown but is kept.
        QTest::keyClicks(f.screen->searchBar(), "an");
        QVERIFY(f.screen->isSearching());
        QCOMPARE(f.rows(), 1);
        QCOMPARE(f.row(0)->name, QString("Anna"));
        f.tapRow(0);
        // Return ends the search and restores all three rows, and both choices, made in the two
        // views, remain.
        QTest::keyClick(f.screen->searchBar(), Qt::Key_Return);
        QVERIFY(!f.screen->isSearching());
        QCOMPARE(f.rows(), 3);
        QVERIFY(f.screen->invitation().isSelected(11) && f.screen->invitation().isSelected(12));
    }
};

QTEST_MAIN(TestContactViewController)
#include "tst_contactviewcontroller.moc"
