/*
 * Tests the share panel pushed over the key window: its layout before and after the opening slide,
 * each share button calling its matching delegate operation once and starting the close, the shade
 * ignoring presses, and closing with no delegate, a silent one or a destroyed one. Fixture shows a
 * window and pushes the panel. Time moves only through the test environment's scheduler. finish()
 * runs the closing slide to its end and then delivers pending deferred deletions, so the QPointer
 * reads null once the panel is gone.
 */
#include "platform/views/Button.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "promo/ShareItemBtn.h"
#include "promo/TellFriendsView.h"
#include "tests/support/TestEnvironment.h"

#include <QPointer>
#include <QTest>

using namespace lantu;

namespace {

// Records each operation the panel calls.
class RecordingDelegate final : public QObject, public TellFriendsViewDelegate
{
public:
    // Calls in order of arrival; comparing against a one-item list proves that exactly one
    // operation ran, and only once.
    QStringList calls;
    void tellFriendsShareToSina() override { calls.append("sina"); }
    void tellFriendsShareToWXSession() override { calls.append("session"); }
    void tellFriendsShareToWXTimeLine() override { calls.append("timeline"); }
    void tellFriendsShareContact() override { calls.append("contact"); }
};

// Answers none of the operations.
class SilentDelegate final : public QObject, public TellFriendsViewDelegate
{
};

struct Fixture
{
    TestEnvironment env;
    Window window;
    // A QPointer clears itself when the widget is destroyed, which is how the tests see that the
    // panel was deleted.
    QPointer<TellFriendsView> panel;

    // The whole screen by default; pressWhileOpening passes a shorter frame to show that closing
    // ignores it.
    explicit Fixture(const QRect& frame = Screen::bounds())
    {
        window.makeKeyAndVisible();
        panel = TellFriendsView::pushTellFriendsView(frame);
    }
    void finish()
    {
        // One full animation length completes a close that has already started; sending the
        // DeferredDelete events then runs any pending deleteLater, which clears panel.
        env.scheduler().advance(TellFriendsView::kAnimationMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Any name other than the three checked gets the contact button.
ShareItemBtn* target(TellFriendsView* panel, const QString& name)
{
    if (name == "timeline")
        return panel->share2WxTimeline();
    if (name == "sina")
        return panel->share2Sina();
    if (name == "session")
        return panel->share2WxSession();
    return panel->shareContact();
}

} // namespace

class TestTellFriendsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensOverTheWindow()
    {
        Fixture f;
        QCOMPARE(f.panel->parentWidget(), &f.window);
        // Before any time passes, the 320 by 207 share panel sits just below the screen's bottom
        // edge.
        QCOMPARE(f.panel->sharePannel()->geometry(), QRect(0, Screen::bounds().height(), 320, 207));
        f.env.scheduler().advance(TellFriendsView::kAnimationMs);
        QCOMPARE(f.panel->state(), TellFriendsView::State::Open);
        // After the full slide it has risen by its own height: with a screen H tall it sits at H -
        // 207.
        QCOMPARE(f.panel->sharePannel()->y(), Screen::bounds().height() - 207);
        QCOMPARE(View::alpha(f.panel->shadowBtn()), 0.6);
        QCOMPARE(f.panel->share2Sina()->geometry(), QRect(95, 30, 55, 100));
        QCOMPARE(f.panel->cancelBtn()->geometry(), QRect(30, 150, 260, 40));
        QCOMPARE(f.panel->shareContact()->itemTitle(), QString("通讯录"));
        // The picture sits above the title band.
        QVERIFY(f.panel->shareContact()->imageRect().bottom() <= f.panel->shareContact()->titleRect().top());
    }

    void eachTargetTellsTheDelegateThenCloses_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : { "timeline", "sina", "session", "contact" })
            QTest::newRow(name) << QString(name);
    }

    void eachTargetTellsTheDelegateThenCloses()
    {
        QFETCH(QString, name);
        Fixture f;
        RecordingDelegate delegate;
        f.panel->setDelegate(&delegate);
        f.env.scheduler().advance(TellFriendsView::kAnimationMs);
        QTest::mouseClick(target(f.panel, name), Qt::LeftButton);
        QCOMPARE(delegate.calls, QStringList { name });
        QCOMPARE(f.panel->state(), TellFriendsView::State::Closing);
        // A second press while closing is not taken.
        QTest::mouseClick(target(f.panel, name), Qt::LeftButton);
        // Cancelling while already closing adds no delegate call either, so calls still holds only
        // the first press.
        f.panel->actionCancelView();
        QCOMPARE(delegate.calls, QStringList { name });
        f.finish();
        QVERIFY(!f.panel);
    }

    void closesWithoutADelegate_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("none") << 0;
        QTest::newRow("answers nothing") << 1;
        QTest::newRow("gone") << 2;
    }

    void closesWithoutADelegate()
    {
        QFETCH(int, kind);
        Fixture f;
        SilentDelegate silent;
        // Created in every row and deleted before the press in every row; only the "gone" row
        // hands it to the panel first, so the panel's delegate is destroyed by the time the
        // contact button is pressed.
        auto* gone = new RecordingDelegate;
        if (kind == 1)
            f.panel->setDelegate(&silent);
        if (kind == 2) {
            f.panel->setDelegate(gone);
        }
        delete gone;
        // No time has passed, so the press comes while the panel is still opening.
        QTest::mouseClick(f.panel->shareContact(), Qt::LeftButton);
        f.finish();
        QVERIFY(!f.panel);
    }

    void shadeDoesNothing()
    {
        Fixture f;
        RecordingDelegate delegate;
        f.panel->setDelegate(&delegate);
        f.env.scheduler().advance(TellFriendsView::kAnimationMs);
        // A press on the shade at (100, 50), well above the share panel; the panel stays open and
        // no operation is called.
        QTest::mouseClick(f.panel->shadowBtn(), Qt::LeftButton, {}, QPoint(100, 50));
        f.env.scheduler().advance(TellFriendsView::kAnimationMs);
        QVERIFY(f.panel);
        QCOMPARE(f.panel->state(), TellFriendsView::State::Open);
        QVERIFY(delegate.calls.isEmpty());
    }

    // A press while opening closes from where the panel is, down to the screen's height whatever the frame.
    void pressWhileOpening()
    {
        // With a 300-high frame, halfway through the opening the panel must lie strictly between
        // 93 (300 - 207) and 300.
        Fixture f(QRect(0, 0, 320, 300));
        RecordingDelegate delegate;
        f.panel->setDelegate(&delegate);
        f.env.scheduler().advance(TellFriendsView::kAnimationMs / 2);
        const int halfway = f.panel->sharePannel()->y();
        QVERIFY(halfway < 300 && halfway > 300 - 207);
        QTest::mouseClick(f.panel->share2Sina(), Qt::LeftButton);
        QCOMPARE(delegate.calls, QStringList { "sina" });
        // One millisecond short of a full slide after the press, the panel has moved below the
        // halfway point. The last millisecond puts it at the screen's height, not at the frame's
        // 300.
        f.env.scheduler().advance(TellFriendsView::kAnimationMs - 1);
        QCOMPARE(f.panel->sharePannel()->y() > halfway, true);
        f.env.scheduler().advance(1);
        QCOMPARE(f.panel->sharePannel()->y(), Screen::bounds().height());
        QCOMPARE(View::alpha(f.panel->shadowBtn()), 0.0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f.panel);
    }
};

QTEST_MAIN(TestTellFriendsView)
#include "tst_tellfriendsview.moc"
