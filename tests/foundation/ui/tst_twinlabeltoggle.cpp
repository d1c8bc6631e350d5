/*
 * Checks the two-word toggle end to end: its default and custom looks, where its words and
 * clipping view sit, how the words follow the thumb, and how presses, moves and releases from
 * mouse or touch flip it. A fresh TestEnvironment per test supplies the scheduler that drives the
 * thumb's glide and the device settings the layout reads. Glides only advance when a test advances
 * that scheduler. Touch tests need a real shown window, which shownSwitch builds and cleanup tears
 * down before the environment goes.
 */
#include "foundation/ui/TwinLabelToggle.h"
#include "platform/views/Label.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

using namespace lantu;

namespace {

// Builds a 79×28 switch at (20, 30) with the carpool words. With no parent the caller is its only
// owner; with a parent widget, that parent deletes it.
std::unique_ptr<TwinLabelToggle> carpoolSwitch(QWidget* parent = nullptr)
{
    return std::make_unique<TwinLabelToggle>(QRect(20, 30, 79, 28),
        TwinLabelToggle::Look { .leftText = QStringLiteral("愿拼车 "), .rightText = QStringLiteral(" 不拼车") },
        parent);
}

} // namespace

class TestTwinLabelToggle : public QObject
{
    Q_OBJECT

private:
    // Made afresh in init for each test, so scheduler time and device settings changed by one test
    // do not carry into the next.
    std::unique_ptr<TestEnvironment> m_env;
    // Holds the window made by shownSwitch. Resetting it deletes the switch the window parents.
    std::unique_ptr<QWidget> m_window;
    // Registered with the window system, which never deletes it.
    std::unique_ptr<QPointingDevice> m_touchScreen;

    // A shown window holding a carpool switch, so touches can reach it through the window system.
    TwinLabelToggle* shownSwitch()
    {
        // Replaces any earlier window, deleting it and its switch.
        m_window = std::make_unique<QWidget>();
        m_window->resize(320, 100);
        // The window owns the switch as its parent, so the unique_ptr gives it up and only a raw
        // pointer is returned.
        TwinLabelToggle* toggle = carpoolSwitch(m_window.get()).release();
        m_window->show();
        // Touch events reach the switch through the window system, which needs an exposed window.
        // On timeout callers get nullptr and fail their QVERIFY.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        return toggle;
    }

    void press(TwinLabelToggle* toggle, bool touch, const QPoint& point)
    {
        // Points are in the switch's coordinates and all use touch id 0, so a press, its moves and
        // its release form one touch.
        if (touch)
            QTest::touchEvent(m_window.get(), m_touchScreen.get()).press(0, point, toggle);
        else
            QTest::mousePress(toggle, Qt::LeftButton, {}, point);
    }
    void move(TwinLabelToggle* toggle, bool touch, const QPoint& point)
    {
        if (touch) {
            QTest::touchEvent(m_window.get(), m_touchScreen.get()).move(0, point, toggle);
        } else {
            // Built by hand so the move carries the left button as held, as in a mouse drag.
            QMouseEvent event(
                QEvent::MouseMove, point, toggle->mapToGlobal(point), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(toggle, &event);
        }
    }
    void release(TwinLabelToggle* toggle, bool touch, const QPoint& point)
    {
        if (touch)
            QTest::touchEvent(m_window.get(), m_touchScreen.get()).release(0, point, toggle);
        else
            QTest::mouseRelease(toggle, Qt::LeftButton, {}, point);
    }

private Q_SLOTS:
    void initTestCase() { m_touchScreen.reset(QTest::createTouchDevice()); }
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup()
    {
        // The window and the switch it owns go before the environment they were made under.
        m_window.reset();
        m_env.reset();
    }

    void setUpUsesTheDefaults()
    {
        TwinLabelToggle toggle(QRect(0, 0, 79, 28), TwinLabelToggle::Look {});
        QCOMPARE(toggle.thumbImage().bitmap(), Image::named("switchThumb.png").bitmap());
        QCOMPARE(toggle.minimumTrackImage().bitmap(), Image::named("switchBlueBg.png").bitmap());
        QCOMPARE(toggle.maximumTrackImage().bitmap(), Image::named("switchOffPlain.png").bitmap());
        QVERIFY(!toggle.thumbImage().isNull());
        QVERIFY(!toggle.minimumTrackImage().isNull());
        QVERIFY(!toggle.maximumTrackImage().isNull());
        for (const Image& track : { toggle.minimumTrackImage(), toggle.maximumTrackImage() }) {
            QVERIFY(track.isResizable());
            // Both tracks stretch between fixed 16-point ends on the left and right.
            QCOMPARE(track.capInsets(), Image::edgeInsets(0, 16, 0, 16));
        }
        QCOMPARE(toggle.leftLabel()->text(), QStringLiteral("ON"));
        QCOMPARE(toggle.rightLabel()->text(), QStringLiteral("OFF"));
        QVERIFY(!toggle.isOn());
        QCOMPARE(toggle.value(), 0.0f);

        // A Look's own names map imgMid to the thumb, imgOn to the minimum track and imgOff to the
        // maximum track.
        TwinLabelToggle own(QRect(0, 0, 79, 28),
            { .leftText = QStringLiteral("开"),
                .rightText = QStringLiteral("关"),
                .imgOff = QStringLiteral("web_view_btn_normal"),
                .imgOn = QStringLiteral("input_box"),
                .imgMid = QStringLiteral("web_view_pic") });
        QCOMPARE(own.thumbImage().bitmap(), Image::named("web_view_pic").bitmap());
        QCOMPARE(own.minimumTrackImage().bitmap(), Image::named("input_box").bitmap());
        QCOMPARE(own.maximumTrackImage().bitmap(), Image::named("web_view_btn_normal").bitmap());
        QCOMPARE(own.leftLabel()->text(), QStringLiteral("开"));
        QCOMPARE(own.rightLabel()->text(), QStringLiteral("关"));
    }

    void setUpPlacesTheWords()
    {
        std::unique_ptr<TwinLabelToggle> toggle = carpoolSwitch();
        QCOMPARE(toggle->geometry(), QRect(20, 30, 79, 28));
        // The clipping view is the 79-wide frame inset by 4 on each side (79 − 8 = 71), placed 3
        // down and 26 high.
        QCOMPARE(toggle->clippingView()->geometry(), QRect(4, 3, 71, 26));
        QCOMPARE(toggle->leftLabel()->geometry(), QRect(33, 0, 50, 26));
        QCOMPARE(toggle->rightLabel()->geometry(), QRect(10, 0, 50, 26));
        // The left word hugs the right edge of its label and the right word hugs the left edge.
        // Only the left one is checked for a shadow, bold type and a 12-pixel size.
        QCOMPARE(toggle->leftLabel()->textAlignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(toggle->rightLabel()->textAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
        QVERIFY(toggle->leftLabel()->shadowColor().isValid());
        QVERIFY(!toggle->rightLabel()->shadowColor().isValid());
        QVERIFY(toggle->leftLabel()->font().bold());
        QCOMPARE(toggle->leftLabel()->font().pixelSize(), 12);

        // When the environment's device reports system version 6.1, a newly made switch puts its
        // clipping view at y 0 instead of 3.
        m_env->device().m_systemVersion = QStringLiteral("6.1");
        QCOMPARE(carpoolSwitch()->clippingView()->geometry(), QRect(4, 0, 71, 26));
    }

    void wordsSlideWithTheThumb_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("leftX");
        QTest::addColumn<int>("rightX");
        // Width 79, thumb 24: the thumb travels 55 points; the clipping view starts at 4.
        QTest::newRow("off") << false << -54 << 20;
        QTest::newRow("on") << true << 1 << 75;
    }

    void wordsSlideWithTheThumb()
    {
        QFETCH(bool, on);
        QFETCH(int, leftX);
        QFETCH(int, rightX);
        std::unique_ptr<TwinLabelToggle> toggle = carpoolSwitch();
        // Flipping to the other state first makes the final setOn a real change. The labels are
        // then laid out by it, not left where construction put them (33 and 10).
        toggle->setOn(!on);
        toggle->setOn(on);
        QCOMPARE(toggle->leftLabel()->geometry(), QRect(leftX, 0, 50, 26));
        QCOMPARE(toggle->rightLabel()->geometry(), QRect(rightX, 0, 50, 26));
        // The 24×24 thumb sits 2 down, at x 0 when off and at x 55 when on.
        QCOMPARE(toggle->thumbRect(), QRectF(on ? 55 : 0, 2, 24, 24));
    }

    void stateFromCodeSendsNothing()
    {
        std::unique_ptr<TwinLabelToggle> toggle = carpoolSwitch();
        QSignalSpy changes(toggle.get(), &TwinLabelToggle::valueChanged);
        toggle->setOn(true);
        QVERIFY(toggle->isOn());
        QCOMPARE(toggle->value(), 1.0f);

        // The state turns at once, while value glides from 1 to 0 over kGlideMs. Only advancing
        // the environment's scheduler moves it.
        toggle->setOnAnimated(false, true);
        QVERIFY(!toggle->isOn());
        QCOMPARE(toggle->value(), 1.0f);
        m_env->scheduler().advance(TwinLabelToggle::kGlideMs / 2);
        QVERIFY(toggle->value() > 0 && toggle->value() < 1);
        m_env->scheduler().advance(TwinLabelToggle::kGlideMs / 2);
        QCOMPARE(toggle->value(), 0.0f);
        // Neither setOn nor the animated change reports through valueChanged.
        QCOMPARE(changes.count(), 0);
    }

    void oneTouchFlipsAndReportsOnce_data()
    {
        QTest::addColumn<bool>("touch");
        QTest::addColumn<QList<QPoint>>("path"); // press, moves..., release; the switch starts off
        // The track tap at x 60 lies right of the off thumb (x 0 to 24); the thumb tap at x 12
        // lands on it.
        const QList<QPoint> trackTap { { 60, 14 }, { 60, 14 } };
        const QList<QPoint> thumbTap { { 12, 14 }, { 12, 14 } };
        const QList<QPoint> thumbDrag { { 12, 14 }, { 40, 14 }, { 50, 14 }, { 50, 14 } };
        // The finger goes far right, then back to x 5, yet the switch still ends on: the press
        // decides the flip, not where the finger ends.
        const QList<QPoint> dragThereAndBack { { 12, 14 }, { 60, 14 }, { 5, 14 }, { 5, 14 } };
        for (const bool touch : { false, true }) {
            const char* how = touch ? "touch" : "mouse";
            QTest::addRow("%s: tap on the track", how) << touch << trackTap;
            QTest::addRow("%s: tap on the thumb", how) << touch << thumbTap;
            QTest::addRow("%s: thumb dragged", how) << touch << thumbDrag;
            QTest::addRow("%s: thumb dragged there and back", how) << touch << dragThereAndBack;
        }
    }

    void oneTouchFlipsAndReportsOnce()
    {
        QFETCH(bool, touch);
        QFETCH(QList<QPoint>, path);
        TwinLabelToggle* toggle = shownSwitch();
        QVERIFY(toggle);
        QSignalSpy changes(toggle, &TwinLabelToggle::valueChanged);
        bool onWhenTold = false;
        // Records isOn at the moment of the report, to prove the state has already turned when
        // valueChanged arrives.
        connect(toggle, &TwinLabelToggle::valueChanged, this, [&] { onWhenTold = toggle->isOn(); });

        press(toggle, touch, path.first());
        // The switch turns on already at the press, yet reports nothing until the release.
        QVERIFY(toggle->isOn());
        QCOMPARE(changes.count(), 0);
        // Only the middle points are sent as moves, so a two-point path has none.
        for (qsizetype i = 1; i + 1 < path.size(); ++i)
            move(toggle, touch, path[i]);
        release(toggle, touch, path.last());
        QCOMPARE(changes.count(), 1);
        QVERIFY(onWhenTold);

        m_env->scheduler().advance(TwinLabelToggle::kGlideMs);
        QCOMPARE(toggle->value(), 1.0f);
        QVERIFY(toggle->isOn());
        // After the glide the left word sits at its on position, x 1.
        QCOMPARE(toggle->leftLabel()->x(), 1);

        // The next touch turns it off again.
        press(toggle, touch, { 60, 14 });
        release(toggle, touch, { 60, 14 });
        m_env->scheduler().advance(TwinLabelToggle::kGlideMs);
        QVERIFY(!toggle->isOn());
        QCOMPARE(toggle->value(), 0.0f);
        QCOMPARE(changes.count(), 2);
    }

    void aDragMovesTheThumbWithTheFinger()
    {
        TwinLabelToggle* toggle = shownSwitch();
        QVERIFY(toggle);
        press(toggle, false, { 12, 14 });
        move(toggle, false, { 37, 14 });
        // Pressing at 12 and moving to 37 carries the thumb 25 of its 55 points, so value is 25 /
        // 55 ≈ 0.4545.
        QVERIFY(qAbs(toggle->value() - 25.0f / 55.0f) < 1e-4f);
        // The left word goes to 25 − 55 − 4 + 5 = −29 and the right word to 79 + 25 − 55 − 4 = 45.
        // One point of slack allows for rounding.
        QVERIFY(qAbs(toggle->leftLabel()->x() - (25 - 55 - 4 + 5)) <= 1);
        QVERIFY(qAbs(toggle->rightLabel()->x() - (79 + 25 - 55 - 4)) <= 1);
        release(toggle, false, { 39, 14 });
    }
};

QTEST_MAIN(TestTwinLabelToggle)
#include "tst_twinlabeltoggle.moc"
