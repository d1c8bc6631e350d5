#include "app/AppDelegate.h"
#include "app/AppNotifications.h"
#include "app/HomeScreen.h"
#include "app/RideServices.h"
#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/ui/CnTextField.h"
#include "foundation/ui/CnToastView.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "platform/views/AlertView.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewCell.h"
#include "promo/ProfileViewController.h"
#include "tests/app/AppStandIns.h"
#include "tests/app/PlainRide.h"
#include "tests/support/WindowClick.h"

#include <QApplication>
#include <QTest>

using namespace lantu;

namespace {

constexpr int kWaitMs = 5000;

// A reachability whose answer a test flips through the public field, so the screen sees the app as
// offline without touching any real network state.
class SwitchedReachability final : public Reachability
{
public:
    bool isReachable() const override { return reachable; }
    bool reachable = true;
};

// The account screen of a signed-in passenger, pushed onto the home navigation of the launched app, whose
// delegate makes the nickname change.
struct Fixture : AppStandIns
{
    // Registered as the global Reachability in the constructor and unregistered in the destructor
    // body, which runs before this member is destroyed, so the instance never points at a dead
    // object.
    SwitchedReachability reachability;
    PlainRide ride;
    std::unique_ptr<AppDelegate> delegate;
    // A guarded pointer, so it reads as null instead of dangling if the screen is destroyed along
    // with the navigation it was pushed onto.
    QPointer<ProfileViewController> screen;
    // A plain object that serves only as the observer identity passed to the notification center.
    QObject observer;
    // Each entry is "notification name@uid", with the uid read when the notice is delivered. A
    // logout that arrives after the account is reset records kLogout + "@" with an empty uid,
    // while a name change records kNameSet + "@1001".
    QStringList posted;
    // The start-up's own requests are answered.
    bool started = false;

    // An empty tmpName means no name is waiting for confirmation. An empty name leaves the
    // passenger with no confirmed name.
    explicit Fixture(const QString& name = QStringLiteral("老王"), const QString& tmpName = QString())
    {
        // Installed before the launch, so everything the app does from start-up on sees this
        // reachability.
        Reachability::setInstance(&reachability);
        ride.needAddr = ride.needQuick = false;
        CnLoginInfo& account = service.env().loginInfo();
        account.load();
        service.signInAndKeep(QStringLiteral("1001"), QStringLiteral("t-1001"), 3, QStringLiteral("13800138000"));
        service.service().setSession(QStringLiteral("t-1001"), 3);
        CnHelper::closeGuides();
        delegate = std::make_unique<AppDelegate>(&ride);
        application.launch(delegate.get());
        // Stays false if the start-up requests are still pending after kWaitMs. Only the layout
        // test asserts on it.
        started = QTest::qWaitFor([this] { return answered(); }, kWaitMs);
        // Forgets the start-up traffic, so sent() and received() report only what the screen
        // itself sends.
        service.service().clearReceived();
        // The names are seeded after start-up and before the screen exists, so the screen finds
        // them already in place when it is created.
        account.setPersonInfo(QVariantMap { { "name", name } });
        account.setTmpName(tmpName);
        for (const QString& n :
            { AppNotifications::kLogout, AppNotifications::kNameSet, AppNotifications::kInvalidToken })
            NotificationCenter::defaultCenter()->addObserver(&observer, n, [this](const Notification& note) {
                // Reads the uid at delivery time rather than at registration, which shows whether
                // the account was already cleared when the notice went out.
                posted.append(note.name + QLatin1Char('@') + CnLoginInfo::instance()->uid());
            });
        // The tests reach the screen only through the guarded pointer.
        screen = new ProfileViewController;
        delegate->rootNaviViewController()->pushViewControllerAnimated(screen, false);
    }
    ~Fixture()
    {
        // The app is torn down while the switched reachability is still installed. Only after that
        // is the global instance cleared.
        delegate.reset();
        Reachability::setInstance(nullptr);
    }

    // True when the request engine holds no pending request. It is true at once if nothing was
    // ever sent, which lets refusedNames use it to show that no request went out.
    bool answered() { return service.engine().requestArray().isEmpty(); }
    CnTextField* field() { return screen->nameTextField(); }
    // setText replaces the whole field, and the Return key then starts the screen's own submit
    // path. This is the same path a user takes.
    void submit(const QString& typed)
    {
        field()->setText(typed);
        QTest::keyClick(field(), Qt::Key_Return);
    }
    // Only SetName requests, and only those received after the start-up traffic was cleared.
    QList<ReceivedRequest> sent() { return service.service().receivedCommand(ServiceCommand::SetName); }
};

// The text of the most recently queued toast, or an empty string when the queue is empty.
QString queuedToastText()
{
    const QList<CnToastView*> toasts = CnToastView::queuedToasts();
    return toasts.isEmpty() ? QString() : toasts.last()->textLabel()->text();
}

// Empty unless the shared toast exists and is visible, so a hidden leftover toast counts as no
// message.
QString sharedToastText()
{
    CnToastView* toast = CnToastView::sharedToast();
    return toast && toast->isVisible() ? toast->textLabel()->text() : QString();
}

} // namespace

class TestProfileViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row. Index -1 dismisses an alert without
    // choosing any of its buttons, so an alert left open by one test cannot catch clicks in the
    // next.
    void cleanup()
    {
        for (AlertView* alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }

    void layout()
    {
        Fixture f;
        QVERIFY(f.started);
        QCOMPARE(f.screen->navigationItem()->title(), QStringLiteral("个人账号"));
        // The height of 88 is the two rows at 44 each, which the next two checks confirm.
        QCOMPARE(f.screen->tableView()->geometry(), QRect(10, 20, 300, 88));
        QCOMPARE(f.screen->tableView()->numberOfRows(), 2);
        QCOMPARE(f.screen->tableView()->rectForRowAtIndexPath(1).height(), 44);
        QCOMPARE(f.field()->text(), QStringLiteral("老王"));
        QVERIFY(f.analytics.calls().contains(QStringLiteral("begin page NameViewController")));
        // Row 0 carries the signed-in phone number and the sign-out label as separate labels. All
        // of its label texts are collected so neither check depends on label order.
        const QList<Label*> labels = f.screen->tableView()->cellForRowAtIndexPath(0)->findChildren<Label*>();
        QStringList texts;
        for (Label* label : labels)
            texts.append(label->text());
        QVERIFY(texts.contains(QStringLiteral("13800138000")));
        QVERIFY(texts.contains(QStringLiteral("退出")));
    }

    // The waiting tmpName takes priority over the confirmed name. With neither set, the field is
    // empty and shows its placeholder.
    void shownName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tmpName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("waiting name first") << "老王"
                                            << "小王"
                                            << "小王";
        QTest::newRow("confirmed name") << "老王"
                                        << ""
                                        << "老王";
        QTest::newRow("none: placeholder") << ""
                                           << ""
                                           << "";
    }

    void shownName()
    {
        QFETCH(QString, name);
        QFETCH(QString, tmpName);
        QFETCH(QString, shown);
        Fixture f(name, tmpName);
        QCOMPARE(f.field()->text(), shown);
        QCOMPARE(f.field()->placeholderText(), QStringLiteral("请输入昵称"));
    }

    // Spaces are removed before the length is checked. A field of spaces only is therefore empty
    // and gets the "not filled" toast. " 王 " shrinks to one character and gets the length toast.
    // Length is counted in UTF-16 units: 15 letters plus one emoji is 17 units, over the 16 limit.
    // A full-width space is not removed, so it counts as one character and also fails on length.
    void refusedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("toast");
        const QString length = QStringLiteral("请输入2-16位字符");
        QTest::newRow("spaces only") << "   "
                                     << "昵称未填写，请补充完整";
        QTest::newRow("one character") << " 王 " << length;
        QTest::newRow("17 units") << QString(17, QLatin1Char('x')) << length;
        QTest::newRow("15 and one outside the basic plane")
            << QString(15, QLatin1Char('x')) + QString::fromUtf8("😀") << length;
        QTest::newRow("one full-width space") << QString::fromUtf8("\u3000") << length;
    }

    void refusedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, toast);
        Fixture f;
        f.submit(typed);
        QCOMPARE(queuedToastText(), toast);
        // No request is pending and tmpName stays unset, so a refused name never leaves the
        // device.
        QVERIFY(f.answered());
        QVERIFY(f.service.env().loginInfo().tmpName().isEmpty());
    }

    // Sixteen units is the longest name accepted. Only plain spaces are stripped, so a tab and a
    // full-width space reach the server unchanged.
    void acceptedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("spaces removed") << " a b "
                                        << "ab";
        QTest::newRow("16 units") << QString(16, QLatin1Char('x')) << QString(16, QLatin1Char('x'));
        QTest::newRow("tab and full-width space kept")
            << QString::fromUtf8("a\t\u3000b") << QString::fromUtf8("a\t\u3000b");
    }

    // The name waits as tmpName, goes out without plain spaces, and becomes the passenger's on success.
    void acceptedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        Fixture f;
        f.submit(typed);
        // The field is rewritten with the stripped text, and tmpName is set at once, before any
        // reply arrives.
        QCOMPARE(f.field()->text(), sent);
        QCOMPARE(f.service.env().loginInfo().tmpName(), sent);
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        QCOMPARE(f.sent().value(0).params.value("name").toString(), sent);
        CnLoginInfo& account = f.service.env().loginInfo();
        QVERIFY(account.tmpName().isEmpty());
        QCOMPARE(account.personInfo()->value("name").toString(), sent);
        // The notice goes out while passenger 1001 is still signed in, which is why its uid is
        // recorded.
        QCOMPARE(f.posted, QStringList { AppNotifications::kNameSet + "@1001" });
        QCOMPARE(sharedToastText(), QStringLiteral("修改昵称成功"));
    }

    // Offline: nothing is sent, and the field shows the waiting or confirmed name again, or keeps the text.
    void offline_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tmpName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("waiting name") << "老王"
                                      << "小王"
                                      << "小王";
        QTest::newRow("confirmed name") << "老王"
                                        << ""
                                        << "老王";
        QTest::newRow("no name: typed text stays") << ""
                                                   << ""
                                                   << "新名字";
    }

    void offline()
    {
        QFETCH(QString, name);
        QFETCH(QString, tmpName);
        QFETCH(QString, shown);
        Fixture f(name, tmpName);
        // Reachability is switched off only after the launch, so start-up itself ran online.
        f.reachability.reachable = false;
        // With the space removed, the typed text becomes "新名字". That stripped form is what stays
        // in the field in the no-name row.
        f.submit(QStringLiteral("新 名字"));
        QCOMPARE(queuedToastText(), QStringLiteral("昵称设置失败"));
        QCOMPARE(f.field()->text(), shown);
        // Checks every command the service received, not just SetName.
        QVERIFY(f.service.service().received().isEmpty());
    }

    // "修改" is only a label of the name's row, whose tap does nothing: an edited name stays in its field,
    // unsent, until the return key sends it.
    void theNameIsSentByReturnNotByItsLabel()
    {
        Fixture f;
        // A real click focuses the field. End then moves the cursor so that the typed character is
        // appended after the existing name.
        clickInWindow(f.field(), f.field()->rect().center());
        QTRY_COMPARE(QApplication::focusWidget(), f.field());
        QTest::keyClick(f.field(), Qt::Key_End);
        QTest::sendKeyEvent(QTest::Click, f.field(), Qt::Key_unknown, QStringLiteral("头"), {});

        // Rows are 44 high, so y = 66 falls inside row 1, and x = 280 sits near its right edge.
        clickInWindow(f.screen->tableView(), QPoint(280, 66));
        // No sign-out alert appears, which shows the tap landed on row 1 and not on row 0.
        QVERIFY(!f.screen->logoutAlert());
        QCOMPARE(f.field()->text(), QStringLiteral("老王头"));
        QVERIFY(f.service.env().loginInfo().tmpName().isEmpty());
        QVERIFY(f.sent().isEmpty());

        // Focus is set again and confirmed before Return is pressed, because the key goes to
        // whichever widget holds focus.
        clickInWindow(f.field(), f.field()->rect().center());
        QTRY_COMPARE(QApplication::focusWidget(), f.field());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.service.env().loginInfo().tmpName(), QStringLiteral("老王头"));
        QTRY_VERIFY_WITH_TIMEOUT(f.answered(), kWaitMs);
        QCOMPARE(f.sent().value(0).params.value("name").toString(), QStringLiteral("老王头"));
    }

    // Any tap on row 0 opens the alert; "取消" changes nothing; "确定" counts, resets, then asks to sign out.
    void signOut()
    {
        Fixture f;
        TableView* table = f.screen->tableView();
        // Selecting row 1 and calling the delegate method directly must not open the sign-out
        // alert.
        table->selectRowAtIndexPathAnimated(1, false);
        f.screen->tableViewDidSelectRowAtIndexPath(table, 1);
        QVERIFY(!f.screen->logoutAlert());
        // y = 22 falls inside row 0, which spans 0 to 44.
        QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(20, 22));
        QVERIFY(f.screen->logoutAlert());
        QCOMPARE(f.screen->logoutAlert()->title(), QStringLiteral("退出账号"));
        QCOMPARE(f.screen->logoutAlert()->message(), QStringLiteral("您确定要退出您的账户？"));
        // Tapping row 0 leaves no row selected.
        QVERIFY(!table->indexPathForSelectedRow());
        QTest::mouseClick(f.screen->logoutAlert()->buttonAtIndex(0), Qt::LeftButton);
        QVERIFY(f.posted.isEmpty());
        QVERIFY(f.service.env().loginInfo().isSignedIn());

        // Calling the delegate method directly for row 0 opens the alert again. A tap is not
        // needed for that.
        f.screen->tableViewDidSelectRowAtIndexPath(table, 0);
        QTest::mouseClick(f.screen->logoutAlert()->buttonAtIndex(1), Qt::LeftButton);
        QVERIFY(f.analytics.calls().contains(QStringLiteral("event Logout")));
        // The uid after "@" is empty, which shows the account was already cleared when the logout
        // notice was delivered.
        QCOMPARE(f.posted, QStringList { AppNotifications::kLogout + "@" });
    }
};

// QTEST_MAIN is used here because the screens, clicks and focus checks need a widget application.
QTEST_MAIN(TestProfileViewController)
#include "tst_profileviewcontroller.moc"
