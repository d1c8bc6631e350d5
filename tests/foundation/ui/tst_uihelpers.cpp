/*
 * Checks several small view helpers. Aspect-fit image scaling is checked pixel by pixel, with
 * transparent margins. Animation flags, last-click time and a tag are attached to a widget and
 * removed again. The device type is picked from the screen height. A text HUD is added to a view
 * and later hidden.
 */
#include "foundation/ui/DeviceScreenHeight.h"
#include "foundation/ui/ImageExtend.h"
#include "foundation/ui/ProgressHudAdditions.h"
#include "foundation/ui/ViewAnimation.h"
#include "platform/views/ProgressHud.h"
#include "platform/views/Screen.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>
#include <QWidget>

using namespace lantu;

class TestUiHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imageScaledToSize_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QRect>("drawn");
        // Aspect fit: 100×50 into 60×60 scales by min(60/100, 60/50) = 0.6 to 60×30, centred with
        // (60 − 30) / 2 = 15 above. Enlarged by 3, it becomes 300×150 at y 75.
        QTest::newRow("wide image shrunk") << QSize(100, 50) << QSize(60, 60) << QRect(0, 15, 60, 30);
        QTest::newRow("wide image enlarged") << QSize(100, 50) << QSize(300, 300) << QRect(0, 75, 300, 150);
        QTest::newRow("tall image") << QSize(50, 100) << QSize(60, 60) << QRect(15, 0, 30, 60);
        QTest::newRow("same shape") << QSize(40, 20) << QSize(80, 40) << QRect(0, 0, 80, 40);
    }

    void imageScaledToSize()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QFETCH(QRect, drawn);
        QImage bitmap(source, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::red);
        const Image scaled = ImageExtend::imageScaledToSize(Image(bitmap), target);
        QCOMPARE(scaled.bitmap().size(), target);
        // The result has one pixel per unit of the target size, whatever ratio the source had.
        QCOMPARE(scaled.bitmap().devicePixelRatio(), 1.0);
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                const bool inside = drawn.contains(x, y);
                const int alpha = scaled.bitmap().pixelColor(x, y).alpha();
                // Every pixel inside the drawn rectangle must be fully opaque and every one
                // outside fully transparent, so both a soft edge and a filled margin fail.
                if (inside != (alpha == 255) || (!inside && alpha != 0))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 has alpha %3").arg(x).arg(y).arg(alpha)));
            }
        }
    }

    void imageScaledToSizeOfNothingIsClear()
    {
        // A null source still yields a canvas of the target size, left fully transparent.
        const Image scaled = ImageExtend::imageScaledToSize(Image(), QSizeF(10, 10));
        QCOMPARE(scaled.bitmap().size(), QSize(10, 10));
        QCOMPARE(scaled.bitmap().pixelColor(5, 5).alpha(), 0);
    }

    void attachedValues()
    {
        QWidget view;
        QVERIFY(!ViewAnimation::isAnimation(&view));
        QVERIFY(!ViewAnimation::dateLastClick(&view).isValid());
        QVERIFY(!ViewAnimation::customTag(&view).isValid());

        const QDateTime tapped = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        ViewAnimation::setIsAnimation(&view, true);
        ViewAnimation::setDateLastClick(&view, tapped);
        ViewAnimation::setCustomTag(&view, QStringLiteral("quick-call-home"));
        view.setProperty("unrelated", 7);
        QVERIFY(ViewAnimation::isAnimation(&view));
        QCOMPARE(ViewAnimation::dateLastClick(&view), tapped);
        QCOMPARE(ViewAnimation::customTag(&view), QVariant(QStringLiteral("quick-call-home")));

        // Clears all three attached values but leaves the widget's other properties, such as
        // unrelated, untouched.
        ViewAnimation::removeAssociatedObjects(&view);
        QVERIFY(!ViewAnimation::isAnimation(&view));
        QVERIFY(!ViewAnimation::dateLastClick(&view).isValid());
        QVERIFY(!ViewAnimation::customTag(&view).isValid());
        QCOMPARE(view.property("unrelated"), QVariant(7));
    }

    void deviceTypeByHeight()
    {
        // Gives type 7 for the height the process starts with and 8 for the tall height.
        QCOMPARE(DeviceScreenHeight::getDeviceTypeByHeight(), 7);
        Screen::setHeight(Screen::kTallHeight);
        QCOMPARE(DeviceScreenHeight::getDeviceTypeByHeight(), 8);
        // Screen height is set through a static call shared by the process, so it is put back to
        // the short height.
        Screen::setHeight(Screen::kShortHeight);
    }

    void hudWithText()
    {
        TestEnvironment env;
        QWidget view;
        view.resize(320, 416);
        QVERIFY(!ProgressHudAdditions::HUDisShowing(nullptr));
        QVERIFY(!ProgressHudAdditions::HUDisShowing(&view));
        // With no view there is nothing to attach to, so nothing is returned.
        QVERIFY(!ProgressHudAdditions::showHUDAddedToWithTextAnimated(nullptr, QStringLiteral("x"), false));

        ProgressHud* hud
            = ProgressHudAdditions::showHUDAddedToWithTextAnimated(&view, QStringLiteral("正在登录，请稍后"), true);
        QCOMPARE(hud->parentWidget(), &view);
        QCOMPARE(hud->labelText(), QStringLiteral("正在登录，请稍后"));
        // The HUD becomes a child of the view and covers its whole 320×416 rect.
        QCOMPARE(hud->geometry(), view.rect());
        QVERIFY(ProgressHudAdditions::HUDisShowing(&view));

        // Hiding reports success, after which the view no longer counts as showing a HUD.
        QVERIFY(ProgressHud::hideHUDForViewAnimated(&view, false));
        QVERIFY(!ProgressHudAdditions::HUDisShowing(&view));
    }
};

QTEST_MAIN(TestUiHelpers)
#include "tst_uihelpers.moc"
