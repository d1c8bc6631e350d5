/*
 * Tests CnHelper's date, distance and input-checking texts and CnHelperViews' text-size, image and
 * screenshot helpers. Dates are built in Beijing time and compared with a clock the test sets
 * through the environment's scheduler, so today and tomorrow follow setNow, not the machine's
 * clock. init gives each test a fresh TestEnvironment, and cleanup drops it and restores the C
 * locale that digitsStayWesternInAnyLocale changes.
 */
#include "foundation/CnHelper.h"
#include "foundation/ui/CnHelperViews.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QLocale>
#include <QPainter>
#include <QTest>

using namespace lantu;

namespace {

// Every date below is read in Beijing time, whatever the machine's zone.
const bool g_zoneSet = [] {
    // Runs during static initialisation, ahead of the test functions, so every local-time date
    // below means Beijing time.
    qputenv("TZ", "Asia/Shanghai");
    return true;
}();

QDateTime at(int year, int month, int day, int hour, int minute)
{
    // Local time, which the TZ setting makes Beijing time.
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

QImage filled(int width, int height, const QColor& colour)
{
    // A solid image of the given size, used as source, cover or screenshot content.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

class TestCnHelperTexts : public QObject
{
    Q_OBJECT

private:
    // Passes milliseconds since the epoch, so the scheduler's clock matches the test's
    // Beijing-time date.
    void setNow(const QDateTime& now) { m_env->scheduler().setNow(now.toMSecsSinceEpoch()); }

    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup()
    {
        m_env.reset();
        // Restores the default locale so a test that switches it cannot change the digits of later
        // tests.
        QLocale::setDefault(QLocale::c());
    }

    void plainFormats()
    {
        const QDateTime date = at(2024, 3, 7, 9, 5);
        QCOMPARE(CnHelper::stringForDateShortFormat(date), QStringLiteral("09:05"));
        // Both short formats give 24-hour HH:mm, and the date forms use zero-padded MM月dd日.
        QCOMPARE(CnHelper::stringForDateTimeFormat(date), QStringLiteral("09:05"));
        QCOMPARE(CnHelper::stringForDateDateFormat2(date), QStringLiteral("03月07日"));
        QCOMPARE(CnHelper::chineseDateFormat(date), QStringLiteral("03月07日 09:05"));
    }

    void digitsStayWesternInAnyLocale()
    {
        // Arabic would use other digits if formatting followed the default locale; the expected
        // texts require Western digits.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        setNow(at(2024, 3, 7, 8, 0));
        QCOMPARE(CnHelper::chineseDateFormat(at(2024, 3, 7, 9, 5)), QStringLiteral("03月07日 09:05"));
        QCOMPARE(CnHelper::dateOrderTimeFormat(at(2024, 3, 7, 9, 5)), QStringLiteral("今天 09:05"));
        QCOMPARE(CnHelper::distanceText(1234), QStringLiteral("1.2公里"));
    }

    void dateOrderTimeFormat_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        const QDateTime morning = at(2024, 3, 7, 10, 0);
        QTest::newRow("later today") << morning << at(2024, 3, 7, 23, 30) << QStringLiteral("今天 23:30");
        QTest::newRow("tomorrow") << morning << at(2024, 3, 8, 8, 15) << QStringLiteral("明天 08:15");
        // Two days ahead drops both the prefix and the time.
        QTest::newRow("two days ahead") << morning << at(2024, 3, 9, 8, 15) << QStringLiteral("03月09日");
        // A date earlier on the same day, and now itself, shows only the time; only a later time
        // today gets 今天.
        QTest::newRow("earlier today") << morning << at(2024, 3, 7, 8, 0) << QStringLiteral("08:00");
        QTest::newRow("exactly now") << morning << morning << QStringLiteral("10:00");
        QTest::newRow("same day last month") << morning << at(2024, 2, 7, 10, 0) << QStringLiteral("02月07日");
        // Tomorrow means the next calendar day, so month and year ends still give 明天.
        QTest::newRow("tomorrow across a month end")
            << at(2024, 1, 31, 10, 0) << at(2024, 2, 1, 8, 15) << QStringLiteral("明天 08:15");
        QTest::newRow("tomorrow across a year end")
            << at(2024, 12, 31, 22, 0) << at(2025, 1, 1, 0, 30) << QStringLiteral("明天 00:30");
        // The same month and day a year later is not today: the year counts, and the date form is
        // used.
        QTest::newRow("same date next year") << morning << at(2025, 3, 7, 10, 0) << QStringLiteral("03月07日");
    }

    void dateOrderTimeFormat()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        setNow(now);
        QCOMPARE(CnHelper::dateOrderTimeFormat(date), text);
    }

    void messageTime_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << at(2024, 3, 7, 10, 0) << at(2024, 3, 7, 9, 5) << QStringLiteral("今天")
                               << QStringLiteral("今天 09:05");
        // A date that is not today loses the prefix and shows both date and time.
        QTest::newRow("yesterday") << at(2024, 3, 7, 10, 0) << at(2024, 3, 6, 23, 59) << QStringLiteral("今天")
                                   << QStringLiteral("03月06日 23:59");
        // 2020-01-01 and 2021-01-01 share the week-based year 2020.
        QTest::newRow("same date last year") << at(2021, 1, 1, 10, 0) << at(2020, 1, 1, 9, 5) << QStringLiteral("今天")
                                             << QStringLiteral("01月01日 09:05");
        // The prefix is used exactly as the caller passes it.
        QTest::newRow("latin letters in the prefix") << at(2024, 3, 7, 10, 0) << at(2024, 3, 7, 9, 5)
                                                     << QStringLiteral("Today") << QStringLiteral("Today 09:05");
    }

    void messageTime()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, date);
        QFETCH(QString, prefix);
        QFETCH(QString, text);
        setNow(now);
        // Today's dates get the caller's prefix before HH:mm; other days get MM月dd日 HH:mm.
        QCOMPARE(CnHelper::dateOrderTimeFormat3Prefix(date, prefix), text);
    }

    void bookingButtonTitle_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("text");
        // The title compares to with from rather than with the scheduler: 今天 for the same day, 明天
        // for the next.
        QTest::newRow("after midnight") << at(2024, 3, 7, 22, 50) << at(2024, 3, 8, 0, 10)
                                        << QStringLiteral("明天 00:10");
        QTest::newRow("late today") << at(2024, 3, 7, 10, 0) << at(2024, 3, 7, 23, 50) << QStringLiteral("今天 23:50");
        QTest::newRow("across a month end")
            << at(2024, 4, 30, 23, 0) << at(2024, 5, 1, 9, 0) << QStringLiteral("明天 09:00");
    }

    void bookingButtonTitle()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, text);
        QCOMPARE(CnHelper::orderTimerStringFromDate2ToDate(from, to), text);
    }

    void distanceText_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("text");
        // Below 1000 metres the value is truncated to whole metres. From 1000 it is shown in
        // kilometres with one decimal, so 1000.4 gives 1.0公里 and 12345 gives 12.3公里.
        QTest::newRow("zero") << 0.0 << QStringLiteral("0米");
        QTest::newRow("seven, no padding") << 7.0 << QStringLiteral("7米");
        QTest::newRow("truncated, not rounded") << 999.9 << QStringLiteral("999米");
        QTest::newRow("one kilometre") << 1000.4 << QStringLiteral("1.0公里");
        QTest::newRow("one decimal") << 1240.0 << QStringLiteral("1.2公里");
        QTest::newRow("far") << 12345.0 << QStringLiteral("12.3公里");
        // The sign is dropped, so -7.5 shows as 7米.
        QTest::newRow("without sign") << -7.5 << QStringLiteral("7米");
    }

    void distanceText()
    {
        QFETCH(double, metres);
        QFETCH(QString, text);
        QCOMPARE(CnHelper::distanceText(metres), text);
    }

    void distanceBetweenPositions()
    {
        const QGeoCoordinate here(39.9, 116.4);
        QCOMPARE(CnHelper::distanceTo(here, here), QStringLiteral("0米"));
        // A hundredth of a degree of latitude is about 1.1 km.
        QCOMPARE(CnHelper::distanceTo(here, QGeoCoordinate(39.91, 116.4)), QStringLiteral("1.1公里"));
        // An invalid coordinate on either side, including latitude 91, gives a null text instead
        // of a distance.
        QVERIFY(CnHelper::distanceTo(here, QGeoCoordinate()).isNull());
        QVERIFY(CnHelper::distanceTo(QGeoCoordinate(91, 0), here).isNull());
    }

    void verifyMobile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("eleven digits") << QStringLiteral("13812345678") << true;
        QTest::newRow("+86") << QStringLiteral("+8613812345678") << true;
        // Eleven digits starting with 1 may be preceded by +86, then by a 0; 86 without the plus
        // is refused.
        QTest::newRow("leading 0") << QStringLiteral("013812345678") << true;
        QTest::newRow("+86 and 0") << QStringLiteral("+86013812345678") << true;
        QTest::newRow("begins with 2") << QStringLiteral("23812345678") << false;
        QTest::newRow("ten digits") << QStringLiteral("1381234567") << false;
        QTest::newRow("twelve digits") << QStringLiteral("138123456789") << false;
        QTest::newRow("blanks") << QStringLiteral("138 1234 5678") << false;
        QTest::newRow("hyphens") << QStringLiteral("138-1234-5678") << false;
        QTest::newRow("86 without plus") << QStringLiteral("8613812345678") << false;
        // Only ASCII digits count, and nothing may follow them, not even a line break.
        QTest::newRow("full-width digits") << QStringLiteral("１３８１２３４５６７８") << false;
        QTest::newRow("trailing line break") << QStringLiteral("13812345678\n") << false;
        QTest::newRow("empty") << QString("") << false;
        QTest::newRow("nothing") << QString() << false;
    }

    void verifyMobile()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(CnHelper::verifyMobile(text), valid);
    }

    void verifyPassword_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("six letters and digits") << QStringLiteral("abc123") << true;
        // Six to twelve characters drawn from ASCII letters, digits and the marks @!~#%$*?, are
        // accepted; anything else, such as & or a space, fails.
        QTest::newRow("twelve with every mark") << QStringLiteral("aZ9@!~#%$*?,") << true;
        QTest::newRow("five") << QStringLiteral("abc12") << false;
        QTest::newRow("thirteen") << QStringLiteral("abcdefghij123") << false;
        QTest::newRow("blank inside") << QStringLiteral("abc 123") << false;
        QTest::newRow("Chinese") << QStringLiteral("密码abc123") << false;
        QTest::newRow("other mark") << QStringLiteral("abc123&") << false;
        QTest::newRow("empty") << QString("") << false;
        QTest::newRow("nothing") << QString() << false;
    }

    void verifyPassword()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(CnHelper::verifyPassword(text), valid);
    }

    void textSizes()
    {
        const QFont font = QFont();
        // An empty text measures as an empty size, with or without a constraint.
        QCOMPARE(CnHelperViews::getAutoSizeFont(QString(), font), QSizeF());
        QCOMPARE(CnHelperViews::getAutoSizeConstraintFont(QString(), QSizeF(100, 100), font), QSizeF());
        const QString text = QStringLiteral("您的账号已在其他地方登录，您将下线");
        const QSizeF line = CnHelperViews::getAutoSizeFont(text, font);
        QVERIFY(line.width() > 100);
        const QSizeF wrapped = CnHelperViews::getAutoSizeConstraintFont(text, QSizeF(100, 1000), font);
        QVERIFY(wrapped.width() <= 100);
        // On one line the text is wider than 100, so wrapped to 100 it needs at least two lines.
        QVERIFY(wrapped.height() >= 2 * line.height());
    }

    void resizableImages()
    {
        const Image source(filled(50, 30, Qt::green));
        const QMarginsF insets = Image::edgeInsets(2, 15, 3, 8);
        const Image current = CnHelperViews::resizeSourceWithImageWithInsets(source, insets);
        QVERIFY(current.isResizable());
        QCOMPARE(current.capInsets(), insets);

        // Under 4.3.5 the given third and fourth insets are ignored. Top and left are truncated to
        // 2 and 15, and the rest are computed as height-top-1 = 27 and width-left-1 = 34, leaving
        // a one-pixel stretchable middle.
        m_env->device().m_systemVersion = QStringLiteral("4.3.5");
        const Image old = CnHelperViews::resizeSourceWithImageWithInsets(source, Image::edgeInsets(2.7, 15.9, 3, 8));
        QCOMPARE(old.capInsets(), Image::edgeInsets(2, 15, 30 - 2 - 1, 50 - 15 - 1));

        // A version that cannot be read takes the current-system path and keeps the insets.
        m_env->device().m_systemVersion = QStringLiteral("unknown");
        QCOMPARE(CnHelperViews::resizeSourceWithImageWithInsets(source, insets).capInsets(), insets);
    }

    void namedImagesOfTheApp()
    {
        const Image bar = CnHelperViews::resizeSourceWithImageNameWithInsets(
            QStringLiteral("top_bar64.png"), Image::edgeInsets(2, 5, 2, 5));
        QCOMPARE(bar.size(), QSizeF(320, 64));
        QVERIFY(Image::named(QStringLiteral("background")).size().width() > 0);
        // Named images load from the app's images, and an unknown name yields a null image.
        QVERIFY(Image::named(QStringLiteral("no_such_image.png")).isNull());
    }

    void coverBitmap()
    {
        const Image bitmap(filled(100, 200, Qt::white));
        const Image cover(filled(20, 20, Qt::red));
        const Image covered = CnHelperViews::coverBitmapCoverImgCoverFrame(bitmap, cover, QRectF(10, 10, 20, 20));
        QCOMPARE(covered.size(), QSizeF(100, 200));
        // The cover is expected 64 pixels below the frame's y, at (15, 79), while (15, 15) stays
        // white.
        QCOMPARE(covered.bitmap().pixelColor(15, 15 + 64), QColor(Qt::red));
        QCOMPARE(covered.bitmap().pixelColor(15, 15), QColor(Qt::white));

        const Image outside = CnHelperViews::coverBitmapCoverImgCoverFrame(bitmap, cover, QRectF(90, 10, 20, 20));
        // A frame reaching past the bitmap's right edge, 90 + 20 > 100, leaves the bitmap
        // untouched, and the same cached image comes back.
        QCOMPARE(outside.bitmap().cacheKey(), bitmap.bitmap().cacheKey());
    }

    void screenShotOfTheWindows()
    {
        Window window;
        QPalette colours = window.palette();
        colours.setColor(QPalette::Window, Qt::blue);
        window.setPalette(colours);
        const Image shot = CnHelperViews::screenShotWithRect(Image(filled(40, 40, Qt::red)), QRectF(10, 10, 40, 40));
        // The shot is the whole 320x480 window, not the passed rect: the window's blue fills it,
        // and the red image is drawn at the rect, again 64 pixels lower.
        QCOMPARE(shot.size(), QSizeF(320, 480));
        QCOMPARE(shot.bitmap().pixelColor(300, 400), QColor(Qt::blue));
        QCOMPARE(shot.bitmap().pixelColor(20, 20 + 64), QColor(Qt::red));
        QCOMPARE(shot.bitmap().pixelColor(20, 20), QColor(Qt::blue));
    }
};

QTEST_MAIN(TestCnHelperTexts)
#include "tst_cnhelper_texts.moc"
