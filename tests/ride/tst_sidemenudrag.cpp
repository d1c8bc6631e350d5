#include "ride/SideMenuDrag.h"

#include <QTest>

using namespace lantu;

Q_DECLARE_METATYPE(lantu::SideMenuDrag::Release)
Q_DECLARE_METATYPE(lantu::SideMenuState)

namespace {

constexpr double kWidth = SideMenuDrag::kMenuWidth;

SideMenuState leftOpen()
{
    return { .x = kWidth, .showingLeftView = true, .leftVisible = true };
}

SideMenuState rightOpen()
{
    return { .x = -kWidth, .showingRightView = true, .rightVisible = true };
}

SideMenuState closed()
{
    return {};
}

const QPointF kToLeft(-300, 0);
const QPointF kToRight(300, 0);

} // namespace

class TestSideMenuDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepsAreDamped()
    {
        SideMenuDrag drag;
        SideMenuState state = leftOpen();
        drag.began(state, kToLeft);
        QVERIFY(drag.changed(state, -100, kToLeft));
        QCOMPARE(state.x, kWidth - 80);
        QVERIFY(state.showingLeftView);
    }

    // Steps that would take the content past a menu's width (or, with a menu marked showing, to the other
    // side) are ignored; the caller keeps adding to the translation until one is taken.
    void stepsBeyondTheEdgesAreIgnored_data()
    {
        QTest::addColumn<SideMenuState>("state");
        QTest::addColumn<double>("translation");
        QTest::addColumn<bool>("taken");
        QTest::newRow("left open, further right") << leftOpen() << 1.0 << false;
        QTest::newRow("left open, past 0") << leftOpen() << -199.0 << false;
        QTest::newRow("left open, to 0") << leftOpen() << -kWidth << true;
        QTest::newRow("right open, further left") << rightOpen() << -1.0 << false;
        QTest::newRow("right open, past 0") << rightOpen() << 199.0 << false;
        QTest::newRow("closed, past the width") << closed() << 199.0 << false;
        QTest::newRow("closed, past minus the width") << closed() << -199.0 << false;
        QTest::newRow("closed, to the width") << closed() << kWidth << true;
    }

    void stepsBeyondTheEdgesAreIgnored()
    {
        QFETCH(SideMenuState, state);
        QFETCH(double, translation);
        QFETCH(bool, taken);
        SideMenuDrag drag;
        drag.began(state, QPointF(translation, 0));
        const double before = state.x;
        QCOMPARE(drag.changed(state, translation, QPointF(translation, 0)), taken);
        QCOMPARE(state.x, taken ? before + 0.8 * translation : before);
    }

    // While a menu is marked showing, no step takes the content past its closed end: a step is measured
    // undamped, so the damped content only comes near it, and the menu stays marked.
    void aMarkedMenuNeverPassesItsClosedEnd()
    {
        SideMenuDrag drag;
        SideMenuState left = leftOpen();
        SideMenuState right = rightOpen();
        for (int i = 0; i < 50; ++i) {
            drag.changed(left, -left.x, kToLeft);
            drag.changed(right, -right.x, kToRight);
        }
        QVERIFY(left.x > 0);
        QVERIFY(left.x < 0.001);
        QVERIFY(left.showingLeftView);
        QVERIFY(right.x < 0);
        QVERIFY(right.showingRightView);
    }

    // With nothing marked showing, the menu on the side the content moves to comes up under it.
    void theUncoveredMenuFollowsTheSide()
    {
        SideMenuDrag drag;
        SideMenuState state = closed();
        drag.changed(state, 10, kToRight);
        QVERIFY(state.leftVisible);
        QVERIFY(!state.rightVisible);
        drag.changed(state, -20, kToLeft);
        QCOMPARE(state.x, -8.0);
        QVERIFY(!state.leftVisible);
        QVERIFY(state.rightVisible);
        drag.changed(state, 10, kToRight);
        QCOMPARE(state.x, 0.0);
        QVERIFY(state.leftVisible);
        QVERIFY(!state.rightVisible);
        QVERIFY(!state.showingLeftView);
        QVERIFY(!state.showingRightView);
    }

    // The direction turns whenever the velocity turns against the previous step's.
    void directionFollowsTheLastMovement()
    {
        SideMenuDrag drag;
        SideMenuState state = leftOpen();
        drag.began(state, kToLeft);
        QCOMPARE(drag.panDirection(), int(SideMenuDrag::Left));
        drag.changed(state, -10, kToLeft);
        drag.changed(state, -10, kToLeft);
        QCOMPARE(drag.panDirection(), int(SideMenuDrag::Left));
        drag.changed(state, 5, kToRight);
        QCOMPARE(drag.panDirection(), int(SideMenuDrag::Right));
        drag.changed(state, 5, QPointF(0, 80));
        QCOMPARE(drag.panDirection(), int(SideMenuDrag::Right));
    }

    void beganResetsTheTranslationExceptTowardsTheOpenSide_data()
    {
        QTest::addColumn<SideMenuState>("state");
        QTest::addColumn<QPointF>("velocity");
        QTest::addColumn<bool>("reset");
        QTest::newRow("left open, to the left") << leftOpen() << kToLeft << true;
        QTest::newRow("left open, to the right") << leftOpen() << kToRight << false;
        QTest::newRow("right open, to the right") << rightOpen() << kToRight << true;
        QTest::newRow("right open, to the left") << rightOpen() << kToLeft << false;
        QTest::newRow("closed") << closed() << kToLeft << true;
    }

    void beganResetsTheTranslationExceptTowardsTheOpenSide()
    {
        QFETCH(SideMenuState, state);
        QFETCH(QPointF, velocity);
        QFETCH(bool, reset);
        SideMenuDrag drag;
        QCOMPARE(drag.began(state, velocity), reset);
    }

    // The release: a menu marked showing stays open only when the last movement went towards it; without a
    // mark, a menu opens beyond a third of its width moving its way, otherwise the content slides back.
    void release_data()
    {
        using R = SideMenuDrag::Release;
        QTest::addColumn<SideMenuState>("start");
        QTest::addColumn<QList<double>>("steps");
        QTest::addColumn<SideMenuDrag::Release>("release");
        QTest::newRow("left open, moving left") << leftOpen() << QList<double> { -100 } << R::ShowRoot;
        QTest::newRow("left open, last move right") << leftOpen() << QList<double> { -100, 10 } << R::SlideBackLeftOpen;
        QTest::newRow("right open, moving left") << rightOpen() << QList<double> { 50, -10 } << R::SlideBackRightOpen;
        QTest::newRow("right open, moving right") << rightOpen() << QList<double> { 50 } << R::ShowRoot;
        QTest::newRow("closed, 67 to the right") << closed() << QList<double> { 84 } << R::ShowLeft;
        QTest::newRow("closed, 66 to the right") << closed() << QList<double> { 82.5 } << R::SlideClosed;
        QTest::newRow("closed, 67 to the left") << closed() << QList<double> { -84 } << R::ShowRight;
        QTest::newRow("closed, left then back right") << closed() << QList<double> { -150, 20 } << R::SlideClosed;
        QTest::newRow("left open, dragged near shut") << leftOpen() << QList<double> { -150, -40, -10 } << R::ShowRoot;
    }

    void release()
    {
        QFETCH(SideMenuState, start);
        QFETCH(QList<double>, steps);
        QFETCH(SideMenuDrag::Release, release);
        SideMenuDrag drag;
        SideMenuState state = start;
        drag.began(state, QPointF(steps.first(), 0));
        for (double step : steps)
            drag.changed(state, step, QPointF(step, 0));
        QCOMPARE(drag.ended(state), release);
    }
};

QTEST_GUILESS_MAIN(TestSideMenuDrag)
#include "tst_sidemenudrag.moc"
