/*
 * Tests alert views and action sheets: how their buttons are numbered, how a tap reaches the
 * delegate with the view's tag and then closes the view, dismissal from code that tells no one,
 * and which window a view is placed over. Answers records each (tag, index) pair for both kinds of
 * delegate. init gives every test a fresh Window, and cleanup destroys it and then flushes pending
 * deferred deletes, so views dismissed with deleteLater are gone before the next test.
 */
#include "platform/views/ActionSheet.h"
#include "platform/views/AlertView.h"
#include "platform/views/Button.h"
#include "platform/views/Window.h"

#include <QTest>

using namespace lantu;

namespace {

// A QObject, so a view can notice when it is destroyed: delegate() then returns null, as
// aDelegateThatIsGoneIsNotCalled checks.
class Answers final : public QObject, public AlertViewDelegate, public ActionSheetDelegate
{
public:
    QList<QPair<int, int>> clicks; // tag, button index

    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override
    {
        clicks.append({ alertView->tag(), buttonIndex });
    }
    void actionSheetClickedButtonAtIndex(ActionSheet* actionSheet, int buttonIndex) override
    {
        clicks.append({ actionSheet->tag(), buttonIndex });
    }
};

} // namespace

class TestAlertView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Window> m_window;

    // Delivering the posted DeferredDelete events carries out pending deleteLater calls without
    // running the event loop, so a QPointer turns null right away.
    static void deleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private Q_SLOTS:
    void init() { m_window = std::make_unique<Window>(); }
    void cleanup()
    {
        m_window.reset();
        deleteLaterNow();
    }

    // With a cancel title, cancel takes index 0 and the other titles follow from 1; an added
    // button takes the next index, 3 here. Without one, cancel is -1 and the others start at 0.
    void buttonsAreNumberedCancelFirst()
    {
        AlertView alert(QStringLiteral("提示"), QStringLiteral("确定要取消订单吗？"), nullptr, QStringLiteral("取消"),
            { QStringLiteral("确定"), QStringLiteral("稍后") });
        QCOMPARE(alert.numberOfButtons(), 3);
        QCOMPARE(alert.cancelButtonIndex(), 0);
        QCOMPARE(alert.firstOtherButtonIndex(), 1);
        QCOMPARE(alert.buttonTitleAtIndex(2), QStringLiteral("稍后"));
        QCOMPARE(alert.addButtonWithTitle(QStringLiteral("再说")), 3);

        AlertView noCancel(QStringLiteral("提示"), QString(), nullptr, QString(), { QStringLiteral("确定") });
        QCOMPARE(noCancel.cancelButtonIndex(), -1);
        QCOMPARE(noCancel.firstOtherButtonIndex(), 0);
    }

    void aTapTellsTheDelegateAndCloses()
    {
        Answers answers;
        QPointer<AlertView> alert = new AlertView(QStringLiteral("提示"), QStringLiteral("您的账号已被冻结，禁止登录"),
            &answers, QStringLiteral("取消"), { QStringLiteral("确定") });
        alert->setTag(7);
        alert->show();
        // Shown with no parent given, the alert goes over the window and fills its whole rect.
        QCOMPARE(alert->parentWidget(), m_window.get());
        QCOMPARE(alert->geometry(), m_window->rect());
        QCOMPARE(AlertView::visibleAlerts(), QList<AlertView*> { alert.data() });

        // Index 1 is the first other button; the delegate gets the tag 7 with it.
        alert->buttonAtIndex(1)->click();
        QCOMPARE(answers.clicks, (QList<QPair<int, int>> { { 7, 1 } }));
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        QVERIFY(!alert->parentWidget());
        deleteLaterNow();
        QVERIFY(!alert);
    }

    void dismissFromCodeTellsNoOne()
    {
        Answers answers;
        QPointer<AlertView> alert = new AlertView(QStringLiteral("提示"), QString(), &answers, QStringLiteral("确定"));
        alert->show();
        const QList<AlertView*> open = m_window->findChildren<AlertView*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(open.size(), 1);
        // The alert is dismissed once through the window's child list with -1, then once more with
        // 0 after it is already closed; neither call tells the delegate.
        open.first()->dismissWithClickedButtonIndexAnimated(-1, false);
        alert->dismissWithClickedButtonIndexAnimated(0, false);
        QVERIFY(answers.clicks.isEmpty());
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        deleteLaterNow();
        QVERIFY(!alert);
    }

    void aDelegateThatIsGoneIsNotCalled()
    {
        auto answers = std::make_unique<Answers>();
        auto* alert = new AlertView(QStringLiteral("提示"), QString(), answers.get(), QStringLiteral("确定"));
        alert->show();
        answers.reset();
        QVERIFY(!alert->delegate());
        // The tap must still close the alert when there is no delegate to tell.
        alert->buttonAtIndex(0)->click();
        QVERIFY(AlertView::visibleAlerts().isEmpty());
    }

    void alertsGoOverTheLastWindow()
    {
        Window banner;
        auto* alert = new AlertView(QStringLiteral("提示"), QString(), nullptr, QStringLiteral("确定"));
        alert->show();
        // banner was made after the test's window, so the alert goes over the newer one.
        QCOMPARE(alert->parentWidget(), &banner);
        // Dismissed here so that it does not stay over the window.
        alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }

    void sheetButtonsAreNumberedDestructiveFirstCancelLast()
    {
        Answers answers;
        auto* sheet = new ActionSheet(QStringLiteral("请选择图片来源"), &answers, QStringLiteral("取消"), QString(),
            { QStringLiteral("相册"), QStringLiteral("拍照") });
        QCOMPARE(sheet->numberOfButtons(), 3);
        // Sheet order is destructive first, then the others, then cancel. With no destructive
        // title, the two others take 0 and 1 and cancel takes 2.
        QCOMPARE(sheet->cancelButtonIndex(), 2);
        QCOMPARE(sheet->destructiveButtonIndex(), -1);
        QCOMPARE(sheet->firstOtherButtonIndex(), 0);
        QCOMPARE(sheet->buttonTitleAtIndex(1), QStringLiteral("拍照"));
        sheet->setTag(5);
        QWidget* view = new QWidget(m_window.get());
        // The sheet is given an inner widget but is placed over that widget's window.
        sheet->showInView(view);
        QCOMPARE(sheet->parentWidget(), m_window.get());
        sheet->buttonAtIndex(1)->click();
        QCOMPARE(answers.clicks, (QList<QPair<int, int>> { { 5, 1 } }));
        QVERIFY(!sheet->parentWidget());

        ActionSheet destructive(
            QString(), nullptr, QStringLiteral("取消"), QStringLiteral("删除"), { QStringLiteral("分享") });
        // With a destructive title, it takes 0, the single other takes 1 and cancel moves to 2.
        QCOMPARE(destructive.destructiveButtonIndex(), 0);
        QCOMPARE(destructive.firstOtherButtonIndex(), 1);
        QCOMPARE(destructive.cancelButtonIndex(), 2);
    }
};

QTEST_MAIN(TestAlertView)
#include "tst_alertview.moc"
