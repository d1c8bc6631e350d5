/*
 * Data-driven checks of the trip conversation's plain rules: when the driver's position is wanted,
 * how the driver title reads, how position results are accepted, how the map is framed, which tel
 * and sms URLs are built, and how the driver card shows tips and vets amounts. Each `*_data` slot
 * fills a table of named columns, and QtTest then runs the slot of the same name without the
 * suffix once per row, where QFETCH reads the columns back by name and type, so both sides must
 * agree. Only static functions of DriverPosition, DialRules and DriverCardRules are called, with
 * fixed times and coordinates.
 */
#include "trip/DialRules.h"
#include "trip/DriverCardRules.h"
#include "trip/DriverPosition.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace lantu;

namespace {

// A point that many metres due north of another, close enough for the distance the map kit measures.
QGeoCoordinate northOf(const QGeoCoordinate& from, double metres)
{
    // Azimuth 0 points due north; the driver-title rows add 0.4 m to most distances, so a small
    // round-trip error in the measured distance still gives the expected whole metre.
    return from.atDistanceAndAzimuth(metres, 0);
}

} // namespace

// The rules of the conversation's driver position, calls and driver card, without screens.
class TestConversationExtras : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test slot is paired with the `_data` slot declared just above it, and QtTest runs them
    // in declaration order.
    void window_data();
    void window();
    void ownPosition();
    void driverTitle_data();
    void driverTitle();
    void badPositions_data();
    void badPositions();
    void framing();
    void dial_data();
    void dial();
    void mayCall_data();
    void mayCall();
    void tip_data();
    void tip();
    void amount_data();
    void amount();
};

void TestConversationExtras::window_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("title");
    const QString early = QString::fromUtf8(DriverPosition::kTooEarlyTitle);
    const QString late = QString::fromUtf8(DriverPosition::kTooLateTitle);
    // offset: now minus the order's time, in seconds.
    QTest::newRow("31 minutes ahead") << -31.0 * 60 << 0 << early;
    // Exactly 30 minutes ahead still counts as too early, and exactly 30 minutes past already
    // counts as too late, so both edges are outside the middle window.
    QTest::newRow("30 minutes ahead") << -30.0 * 60 << 0 << early;
    // The middle window, value 1, has an empty title.
    QTest::newRow("29 minutes ahead") << -29.0 * 60 << 1 << QString();
    QTest::newRow("now") << 0.0 << 1 << QString();
    QTest::newRow("29 minutes past") << 29.0 * 60 << 1 << QString();
    QTest::newRow("30 minutes past") << 30.0 * 60 << 2 << late;
}

void TestConversationExtras::window()
{
    QFETCH(double, offset);
    QFETCH(int, window);
    QFETCH(QString, title);
    // A fixed order time; the rows vary only how far the current time lies from it.
    const double order = 1.7e9;
    const DriverPosition::Window got = DriverPosition::window(order, order + offset);
    // Casting to int means the enum's values must stay 0 for too early, 1 for inside and 2 for too
    // late.
    QCOMPARE(int(got), window);
    QCOMPARE(DriverPosition::windowTitle(got), title);
    // Every non-empty title must begin and end with a space; for the empty title both sides are
    // false, so the check passes.
    QVERIFY(!title.isEmpty() == (title.startsWith(QLatin1Char(' ')) && title.endsWith(QLatin1Char(' '))));
}

void TestConversationExtras::ownPosition()
{
    // With ownPositionWanted(order, now), 1799 s after the order is wanted, 1800 s after is not,
    // and 1800 s before is not.
    QVERIFY(DriverPosition::ownPositionWanted(1000, 1000 + 1799));
    QVERIFY(!DriverPosition::ownPositionWanted(1000, 1000 + 1800));
    QVERIFY(!DriverPosition::ownPositionWanted(5000, 5000 - 1800));
}

void TestConversationExtras::driverTitle_data()
{
    QTest::addColumn<double>("metres");
    QTest::addColumn<QString>("title");
    // Below 200 m the title is the nearby message with whole metres, so 199.4 shows as 199; from
    // 200 m on it becomes distance and minutes padded with spaces.
    QTest::newRow("199 m") << 199.4 << QStringLiteral("车到附近啦！距离199米");
    QTest::newRow("200 m") << 200.4 << QStringLiteral(" 200米 1分钟 ");
    QTest::newRow("333 m") << 333.4 << QStringLiteral(" 333米 2分钟 ");
    // From 1000 m the distance switches to kilometres with one decimal, so 1000.4 shows as 1.0公里.
    QTest::newRow("1000 m") << 1000.4 << QStringLiteral(" 1.0公里 4分钟 ");
    QTest::newRow("1.2 km") << 1200.4 << QStringLiteral(" 1.2公里 4分钟 ");
    // A driver standing at the pick-up still gets the nearby message, with 0米.
    QTest::newRow("at the pick-up") << 0.0 << QStringLiteral("车到附近啦！距离0米");
}

void TestConversationExtras::driverTitle()
{
    QFETCH(double, metres);
    QFETCH(QString, title);
    const QGeoCoordinate pickup(39.9, 116.4);
    QCOMPARE(DriverPosition::driverTitle(pickup, northOf(pickup, metres)), title);
}

void TestConversationExtras::badPositions_data()
{
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<bool>("valid");
    // An invalid QVariant, written `{}` in the rows, leaves its key out, so the rows can test a
    // missing lat or lng.
    auto map = [](const QVariant& lat, const QVariant& lng) {
        QVariantMap m;
        if (lat.isValid())
            m.insert(QStringLiteral("lat"), lat);
        if (lng.isValid())
            m.insert(QStringLiteral("lng"), lng);
        return QVariant(m);
    };
    QTest::newRow("numbers") << map(39.91, 116.41) << true;
    // Numbers given as text are accepted, while a word such as "north" is not.
    QTest::newRow("number texts") << map(QStringLiteral("39.91"), QStringLiteral("116.41")) << true;
    QTest::newRow("no lat") << map({}, 116.41) << false;
    QTest::newRow("no lng") << map(39.91, {}) << false;
    QTest::newRow("word") << map(QStringLiteral("north"), 116.41) << false;
    // Latitude must lie within ±90 and longitude within ±180, and NaN is refused.
    QTest::newRow("lat out of range") << map(91.0, 116.41) << false;
    QTest::newRow("lng out of range") << map(39.91, -180.5) << false;
    QTest::newRow("not finite") << map(std::numeric_limits<double>::quiet_NaN(), 116.41) << false;
    // 0,0 is refused as a position even though both values are in range.
    QTest::newRow("both 0") << map(0.0, 0.0) << false;
    // A result that is not a map is refused outright.
    QTest::newRow("not an object") << QVariant(QStringLiteral("39.91,116.41")) << false;
}

void TestConversationExtras::badPositions()
{
    QFETCH(QVariant, result);
    QFETCH(bool, valid);
    // Only whether a position came back is checked, not its coordinates.
    QCOMPARE(DriverPosition::fromResult(result).has_value(), valid);
}

void TestConversationExtras::framing()
{
    const QGeoCoordinate pickup(39.90, 116.40);
    const QGeoCoordinate driver(39.91, 116.38);
    const QGeoCoordinate mid = DriverPosition::midpoint(pickup, driver);
    // The midpoint is the plain average of each axis: (39.90 + 39.91) / 2 = 39.905 and (116.40 +
    // 116.38) / 2 = 116.39; the 1e-9 tolerance absorbs binary rounding of these decimals.
    QVERIFY(std::abs(mid.latitude() - 39.905) < 1e-9);
    QVERIFY(std::abs(mid.longitude() - 116.39) < 1e-9);
    const MapRegion region = DriverPosition::framing(mid, pickup, driver, 3);
    // With factor 3, the span is the pickup-to-driver difference in each axis times 3: 0.01 × 3 =
    // 0.03 in latitude and 0.02 × 3 = 0.06 in longitude.
    QVERIFY(std::abs(region.span.latitudeDelta - 0.03) < 1e-9);
    QVERIFY(std::abs(region.span.longitudeDelta - 0.06) < 1e-9);
    // A driver at the pick-up point gives no span: the map then shows its closest zoom.
    const MapRegion none = DriverPosition::framing(pickup, pickup, pickup, 3);
    QCOMPARE(none.span.latitudeDelta, 0.0);
    QCOMPARE(none.span.longitudeDelta, 0.0);
}

void TestConversationExtras::dial_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("passenger");
    // An empty url means no URL is expected; the test cannot tell an empty string from no value.
    QTest::addColumn<QString>("url");
    QTest::newRow("driver, no code, passenger 86") << "driver"
                                                   << ""
                                                   << "13800000001"
                                                   << "86"
                                                   << "tel://13800000001";
    // A missing driver code is treated like 86, so an 852 passenger gets the +86 prefix while an
    // 86 passenger dials the bare number.
    QTest::newRow("driver, no code, passenger 852") << "driver"
                                                    << ""
                                                    << "13800000001"
                                                    << "852"
                                                    << "tel://+8613800000001";
    QTest::newRow("driver 852, passenger 852") << "driver"
                                               << "852"
                                               << "61234567"
                                               << "852"
                                               << "tel://61234567";
    // An empty passenger code does not count as matching 86, so the prefix is added.
    QTest::newRow("driver, passenger without code") << "driver"
                                                    << "86"
                                                    << "13800000001"
                                                    << ""
                                                    << "tel://+8613800000001";
    // Any character other than a digit in the number or code, or an empty number, gives no URL,
    // which keeps path, query and fragment characters out of the tel URL.
    QTest::newRow("driver number not digits") << "driver"
                                              << "86"
                                              << "138/../1"
                                              << "86"
                                              << "";
    QTest::newRow("driver number with query") << "driver"
                                              << "86"
                                              << "1380?x=1"
                                              << "86"
                                              << "";
    QTest::newRow("driver code not digits") << "driver"
                                            << "8#6"
                                            << "13800000001"
                                            << "86"
                                            << "";
    QTest::newRow("driver without number") << "driver"
                                           << "86"
                                           << ""
                                           << "86"
                                           << "";
    QTest::newRow("hotline at home") << "hotline"
                                     << ""
                                     << "4000000000"
                                     << "86"
                                     << "tel://4000000000";
    // Unlike the driver case, a hotline with an empty passenger code dials the bare number; only a
    // passenger code other than 86 adds +86.
    QTest::newRow("hotline, no code") << "hotline"
                                      << ""
                                      << "4000000000"
                                      << ""
                                      << "tel://4000000000";
    QTest::newRow("hotline abroad") << "hotline"
                                    << ""
                                    << "4000000000"
                                    << "852"
                                    << "tel://+864000000000";
    QTest::newRow("hotline not digits") << "hotline"
                                        << ""
                                        << "400-000"
                                        << "86"
                                        << "";
    // With actionUrl, kind 1 gives tel and kind 2 gives sms, both needing a digits-only number;
    // kind 0 gives no URL.
    QTest::newRow("action call") << "1"
                                 << ""
                                 << "95000"
                                 << ""
                                 << "tel://95000";
    QTest::newRow("action text") << "2"
                                 << ""
                                 << "10086"
                                 << ""
                                 << "sms://10086";
    QTest::newRow("action text not digits") << "2"
                                            << ""
                                            << "10086&body=x"
                                            << ""
                                            << "";
    QTest::newRow("action server") << "0"
                                   << ""
                                   << "77"
                                   << ""
                                   << "";
}

void TestConversationExtras::dial()
{
    QFETCH(QString, kind);
    QFETCH(QString, code);
    QFETCH(QString, number);
    QFETCH(QString, passenger);
    QFETCH(QString, url);
    std::optional<QString> got;
    if (kind == QLatin1String("driver"))
        got = DialRules::driverUrl(code, number, passenger);
    else if (kind == QLatin1String("hotline"))
        got = DialRules::hotlineUrl(number, passenger);
    else
        got = DialRules::actionUrl(kind.toInt(), number);
    // value_or turns no URL into an empty string, so one column covers both outcomes.
    QCOMPARE(got.value_or(QString()), url);
}

void TestConversationExtras::mayCall_data()
{
    QTest::addColumn<double>("after");
    QTest::addColumn<bool>("allowed");
    // mayCallDriver(order, now) allows any time before the order and up to exactly 86400 s after
    // it; one second later it refuses.
    QTest::newRow("a day before") << -86400.0 << true;
    QTest::newRow("exactly a day after") << 86400.0 << true;
    QTest::newRow("a day and a second after") << 86401.0 << false;
}

void TestConversationExtras::mayCall()
{
    QFETCH(double, after);
    QFETCH(bool, allowed);
    QCOMPARE(DialRules::mayCallDriver(1.7e9, 1.7e9 + after), allowed);
}

void TestConversationExtras::tip_data()
{
    QTest::addColumn<qint64>("tips");
    QTest::addColumn<QVariantMap>("config");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<QString>("text");
    // penb is off when given as the text "0" and on when given as the integer 1.
    const QVariantMap off { { QStringLiteral("penb"), QStringLiteral("0") } };
    const QVariantMap on { { QStringLiteral("penb"), 1 } };
    // A positive tip always shows the icon and "+5元", even with penb off.
    QTest::newRow("tip 5") << qint64(5) << off << true << QStringLiteral("+5元");
    QTest::newRow("no tip, penb 0") << qint64(0) << off << false << QString();
    // With no tip, the icon and "不加价" are shown unless penb is off; a missing config or a missing
    // key behaves like on.
    QTest::newRow("no tip, penb 1") << qint64(0) << on << true << QStringLiteral("不加价");
    QTest::newRow("no tip, no config") << qint64(0) << QVariantMap() << true << QStringLiteral("不加价");
    QTest::newRow("no tip, config without penb")
        << qint64(0) << QVariantMap { { QStringLiteral("x"), 1 } } << true << QStringLiteral("不加价");
}

void TestConversationExtras::tip()
{
    QFETCH(qint64, tips);
    QFETCH(QVariantMap, config);
    QFETCH(bool, icon);
    QFETCH(QString, text);
    const DriverCardRules::Tip tip = DriverCardRules::tip(tips, config);
    QCOMPARE(tip.iconShown, icon);
    QCOMPARE(tip.text, text);
}

void TestConversationExtras::amount_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("problem");
    // amountProblem gives no value for an acceptable amount, kNoAmountText for an empty or
    // malformed one, and kTooSmallText for one below the minimum.
    const QString none = QString::fromUtf8(DriverCardRules::kNoAmountText);
    const QString small = QString::fromUtf8(DriverCardRules::kTooSmallText);
    QTest::newRow("empty") << "" << none;
    // 0.005 and 0.008 are too small while 0.009 passes, so the minimum lies between 0.008 and
    // 0.009.
    QTest::newRow("0.008") << "0.008" << small;
    QTest::newRow("0.005") << "0.005" << small;
    QTest::newRow("0.009") << "0.009" << QString();
    QTest::newRow("0.01") << "0.01" << QString();
    QTest::newRow("12") << "12" << QString();
    QTest::newRow("12.5") << "12.5" << QString();
    // Only digits with at most one decimal point and a digit before it are accepted; quotes,
    // ampersands, signs, spaces, a leading point and a second point all count as no amount rather
    // than as too small.
    QTest::newRow("quote and ampersand") << "12\"&x" << none;
    QTest::newRow("two points") << "1.2.3" << none;
    QTest::newRow("leading point") << ".5" << none;
    QTest::newRow("sign") << "-3" << none;
    QTest::newRow("space") << " 12" << none;
}

void TestConversationExtras::amount()
{
    QFETCH(QString, amount);
    QFETCH(QString, problem);
    // No problem maps to an empty string, matching the empty expected column.
    QCOMPARE(DriverCardRules::amountProblem(amount).value_or(QString()), problem);
}

// QTEST_GUILESS_MAIN runs all the test slots under a QCoreApplication; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestConversationExtras)
#include "tst_conversationextras.moc"
