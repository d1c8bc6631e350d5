#include "ride/BookingClock.h"

#include <QTest>
#include <QTimeZone>

using namespace lantu;

using Rows = BookingClock::Rows;

namespace {

// The zone the test runs in (set by its CMake test): west of UTC, with clocks that spring forward on
// 2026-03-08 at 02:00 (EST to EDT) and fall back on 2026-11-01 at 02:00 (EDT to EST).
const QByteArray kZone("America/New_York");

// A moment as the picker gets it: the computer's own clock. A time ending in "Z" is read in UTC, to name one
// of the two 01:30s of the night the clocks fall back; one followed by a zone's name is a wall time of that
// zone, for zones other than the computer's.
QDateTime at(const QString& text)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    if (text.endsWith(QLatin1Char('Z'))) {
        QDateTime utc = QDateTime::fromString(text.chopped(1), format);
        utc.setTimeSpec(Qt::UTC);
        return utc.toLocalTime();
    }
    const QDateTime wall = QDateTime::fromString(text.left(format.size()), format);
    if (text.size() == format.size())
        return wall;
    return QDateTime(wall.date(), wall.time(), QTimeZone(text.mid(format.size() + 1).toLatin1()));
}

// The rows of a column the wheel does not offer.
QList<int> rowsNotOffered(const QDateTime& now, const BookingClock::Adjusted& wheel, int column, int rows)
{
    QList<int> notOffered;
    for (int row = 0; row < rows; ++row) {
        if (!BookingClock::offers(now, wheel, column, row))
            notOffered.append(row);
    }
    return notOffered;
}

} // namespace

namespace lantu {

// A selection in a failure's message: the day row and the wall time of the slot.
char* toString(const BookingClock::Rows& rows)
{
    return QTest::toString(QStringLiteral("day %1 %2")
                               .arg(rows.day)
                               .arg(QTime(rows.hour, 10 * rows.minute).toString(QStringLiteral("HH:mm"))));
}

} // namespace lantu

Q_DECLARE_METATYPE(BookingClock::Rows)

class TestBookingClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QTimeZone::systemTimeZoneId() == kZone, "run it through ctest, which sets TZ=America/New_York");
    }

    void earliestSlot_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<Rows>("offsets");
        QTest::newRow("10:37 gives 10:50") << "2026-12-12 10:37:10" << Rows { 0, 10, 5 };
        QTest::newRow("10:45 gives 11:00") << "2026-12-12 10:45:00" << Rows { 0, 11, 0 };
        QTest::newRow("10:00 gives 10:20") << "2026-12-12 10:00:00" << Rows { 0, 10, 2 };
        QTest::newRow("23:35 gives 23:50") << "2026-12-12 23:35:00" << Rows { 0, 23, 5 };
        QTest::newRow("23:45 gives tomorrow 00:00") << "2026-12-12 23:45:00" << Rows { 1, 0, 0 };
        QTest::newRow("23:55 gives tomorrow 00:10") << "2026-12-12 23:55:59" << Rows { 1, 0, 1 };
        QTest::newRow("spring forward: 01:55 gives 03:10, not 02:10") << "2026-03-08 01:55:00" << Rows { 0, 3, 1 };
    }

    void earliestSlot()
    {
        QFETCH(QString, now);
        QFETCH(Rows, offsets);
        QCOMPARE(BookingClock::calcOffset(at(now)), offsets);
    }

    void adjustingTheSelection_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<Rows>("offsets");
        QTest::addColumn<Rows>("shown");

        QTest::newRow("today at the earliest hour keeps the slot floor")
            << "2026-12-12 10:37:00" << Rows { 0, 10, 1 } << Rows { 0, 10, 5 } << Rows { 0, 10, 5 };
        QTest::newRow("a later hour frees every slot")
            << "2026-12-12 10:37:00" << Rows { 0, 14, 1 } << Rows { 0, 10, 0 } << Rows { 0, 14, 1 };
        QTest::newRow("an earlier hour snaps to the earliest")
            << "2026-12-12 10:37:00" << Rows { 0, 8, 0 } << Rows { 0, 10, 5 } << Rows { 0, 10, 5 };
        QTest::newRow("tomorrow frees hours and slots")
            << "2026-12-12 10:37:00" << Rows { 1, 3, 0 } << Rows { 0, 0, 0 } << Rows { 1, 3, 0 };
        QTest::newRow("late at night today moves to tomorrow")
            << "2026-12-12 23:45:00" << Rows { 0, 23, 5 } << Rows { 1, 0, 0 } << Rows { 1, 23, 5 };
    }

    void adjustingTheSelection()
    {
        QFETCH(QString, now);
        QFETCH(Rows, selected);
        QFETCH(Rows, offsets);
        QFETCH(Rows, shown);
        const BookingClock::Adjusted adjusted = BookingClock::adjustRows(at(now), selected);
        QCOMPARE(adjusted.offsets, offsets);
        QCOMPARE(adjusted.selected, shown);
    }

    // The picker came up at "now"; the passenger confirmed at "confirmed".
    void secondsToTheSlot_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<QString>("confirmed");
        QTest::addColumn<double>("seconds");
        QTest::newRow("12 minutes books 20")
            << "2026-12-12 10:38:00" << Rows { 0, 10, 5 } << "2026-12-12 10:38:00" << 1200.0;
        QTest::newRow("one hour and a bit")
            << "2026-12-12 10:37:30" << Rows { 0, 11, 4 } << "2026-12-12 10:37:30" << 3750.0;
        QTest::newRow("tomorrow across the new year")
            << "2026-12-31 23:45:00" << Rows { 1, 8, 0 } << "2026-12-31 23:45:00" << 29700.0;
        QTest::newRow("tomorrow by calendar day")
            << "2026-12-12 00:10:00" << Rows { 1, 0, 0 } << "2026-12-12 00:10:00" << 85800.0;
        QTest::newRow("open nine minutes: counted from the confirmation")
            << "2026-12-12 01:35:00" << Rows { 0, 2, 5 } << "2026-12-12 01:44:00" << 3960.0;
        QTest::newRow("open nine minutes: the slot came within 20")
            << "2026-12-12 01:35:00" << Rows { 0, 2, 0 } << "2026-12-12 01:44:00" << 1200.0;
        QTest::newRow("confirmed past midnight: tomorrow is the picker's")
            << "2026-12-12 23:50:00" << Rows { 1, 0, 3 } << "2026-12-13 00:05:00" << 1500.0;
        // 02:00 EST becomes 03:00 EDT: a slot the wheel does not offer, confirmed before the wheel moved off it, is
        // the one the wheel moves it to (02:50 is 03:50 EDT).
        QTest::newRow("spring forward: 02:50 is 03:50")
            << "2026-03-08 00:30:00" << Rows { 0, 2, 5 } << "2026-03-08 00:30:00" << 8400.0;
        QTest::newRow("spring forward: 03:00 follows 01:50 by ten minutes")
            << "2026-03-08 00:30:00" << Rows { 0, 3, 0 } << "2026-03-08 00:30:00" << 5400.0;
        QTest::newRow("spring forward tomorrow: 02:30 is 03:30")
            << "2026-03-07 22:00:00" << Rows { 1, 2, 3 } << "2026-03-07 22:00:00" << 16200.0;
        // Lord Howe Island's clocks go from 02:00 to 02:30: 02:10 is 02:30 (15:30 UTC), not 02:40.
        QTest::newRow("spring forward by half an hour: 02:10 is 02:30")
            << "2026-10-04 00:30:00 Australia/Lord_Howe" << Rows { 0, 2, 1 }
            << "2026-10-04 00:30:00 Australia/Lord_Howe" << 5400.0;
        // 02:00 EDT becomes 01:00 EST: a slot that comes twice is its first occurrence not passed at the
        // confirmation.
        QTest::newRow("fall back: the first 01:30")
            << "2026-11-01 00:10:00" << Rows { 0, 1, 3 } << "2026-11-01 00:10:00" << 4800.0;
        QTest::newRow("fall back: 01:50 is the first, ten minutes before 01:00 EST")
            << "2026-11-01 00:10:00" << Rows { 0, 1, 5 } << "2026-11-01 00:10:00" << 6000.0;
        QTest::newRow("fall back: the second 01:30 once the first has passed")
            << "2026-11-01 06:05:00Z" << Rows { 0, 1, 3 } << "2026-11-01 06:05:00Z" << 1500.0;
        QTest::newRow("fall back: the first 01:50 passed while the picker was open")
            << "2026-11-01 00:30:00" << Rows { 0, 1, 5 } << "2026-11-01 06:20:00Z" << 1800.0;
        // Confirmed at 01:55 EDT, before the clocks fall back: the slot is the second 01:50, 55 minutes on, where
        // a plain local-time reading of the wall time can give the first, which has passed (the minimum then).
        QTest::newRow("fall back: confirmed before the change, the first 01:50 just passed")
            << "2026-11-01 00:30:00" << Rows { 0, 1, 5 } << "2026-11-01 05:55:00Z" << 3300.0;
        // Opened before the first 01:00 and confirmed at 01:20 EDT: 01:50 EDT is still ahead, where a plain
        // local-time reading of the wall time can give 01:50 EST, an hour later.
        QTest::newRow("fall back: confirmed in the first 01:xx, the first 01:50 still ahead")
            << "2026-11-01 00:30:00" << Rows { 0, 1, 5 } << "2026-11-01 05:20:00Z" << 1800.0;
        QTest::newRow("fall back: 02:00 is an hour after the first 01:00")
            << "2026-11-01 00:30:00" << Rows { 0, 2, 0 } << "2026-11-01 00:30:00" << 9000.0;
    }

    void secondsToTheSlot()
    {
        QFETCH(QString, now);
        QFETCH(Rows, selected);
        QFETCH(QString, confirmed);
        QFETCH(double, seconds);
        QCOMPARE(BookingClock::calcTimeHourMinute(at(now), selected, at(confirmed)), seconds);
    }

    // On the day the clocks spring forward the wheel does not offer what the day lacks: an hour skipped whole
    // (greyed on the day row selected), or slots skipped within an hour. A selection on one moves past it, and
    // the moment booked is the wall time the wheel then shows. Rows for New York (the computer's zone, west of
    // UTC), Berlin (east of it, 02:00 to 03:00 on 2026-03-29) and Lord Howe Island (half an hour, 02:00 to
    // 02:30 on 2026-10-04), and for the nights around them.
    void theWheelOffersOnlyTheDaysSlots_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<Rows>("shown");
        QTest::addColumn<QList<int>>("greyHours");
        QTest::addColumn<QList<int>>("greySlots");
        QTest::addColumn<QString>("booked");

        QTest::newRow("New York today: 02 is not offered, 02:50 moves to 03:50")
            << "2026-03-08 00:30:00" << Rows { 0, 2, 5 } << Rows { 0, 3, 5 } << QList<int> { 2 } << QList<int> {}
            << "2026-03-08T07:50:00Z";
        QTest::newRow("New York today: the earliest slot is 03:00")
            << "2026-03-08 01:40:00" << Rows { 0, 0, 0 } << Rows { 0, 3, 0 } << QList<int> { 0, 1, 2 } << QList<int> {}
            << "2026-03-08T07:00:00Z";
        QTest::newRow("New York tomorrow: 02 is not offered, 02:30 moves to 03:30")
            << "2026-03-07 22:00:00" << Rows { 1, 2, 3 } << Rows { 1, 3, 3 } << QList<int> { 2 } << QList<int> {}
            << "2026-03-08T07:30:00Z";
        QTest::newRow("New York tomorrow, the night after: every hour")
            << "2026-03-08 22:00:00" << Rows { 1, 2, 5 } << Rows { 1, 2, 5 } << QList<int> {} << QList<int> {}
            << "2026-03-09T06:50:00Z";
        QTest::newRow("New York falling back: 01 once, its first 01:30")
            << "2026-11-01 00:10:00" << Rows { 0, 1, 3 } << Rows { 0, 1, 3 } << QList<int> {} << QList<int> {}
            << "2026-11-01T05:30:00Z";
        QTest::newRow("Berlin today: 02 is not offered, 02:00 moves to 03:00")
            << "2026-03-29 00:30:00 Europe/Berlin" << Rows { 0, 2, 0 } << Rows { 0, 3, 0 } << QList<int> { 2 }
            << QList<int> {} << "2026-03-29T01:00:00Z";
        QTest::newRow("Berlin tomorrow: 02 is not offered, 02:50 moves to 03:50")
            << "2026-03-28 21:00:00 Europe/Berlin" << Rows { 1, 2, 5 } << Rows { 1, 3, 5 } << QList<int> { 2 }
            << QList<int> {} << "2026-03-29T01:50:00Z";
        QTest::newRow("Berlin falling back: 02 once, its first 02:30")
            << "2026-10-25 00:30:00 Europe/Berlin" << Rows { 0, 2, 3 } << Rows { 0, 2, 3 } << QList<int> {}
            << QList<int> {} << "2026-10-25T00:30:00Z";
        QTest::newRow("Lord Howe today: 02:00 to 02:20 are not offered, 02:10 moves to 02:30")
            << "2026-10-04 00:30:00 Australia/Lord_Howe" << Rows { 0, 2, 1 } << Rows { 0, 2, 3 } << QList<int> {}
            << QList<int> { 0, 1, 2 } << "2026-10-03T15:30:00Z";
        QTest::newRow("Nuuk tomorrow: 23 is not offered, 23:30 has nothing after it and moves back to 22:30")
            << "2026-03-27 20:00:00 America/Nuuk" << Rows { 1, 23, 3 } << Rows { 1, 22, 3 } << QList<int> { 23 }
            << QList<int> {} << "2026-03-29T00:30:00Z";
        QTest::newRow("Lord Howe today: the earliest slot is 02:30")
            << "2026-10-04 01:40:00 Australia/Lord_Howe" << Rows { 0, 0, 0 } << Rows { 0, 2, 3 } << QList<int> { 0, 1 }
            << QList<int> { 0, 1, 2 } << "2026-10-03T15:30:00Z";
    }

    void theWheelOffersOnlyTheDaysSlots()
    {
        QFETCH(QString, now);
        QFETCH(Rows, selected);
        QFETCH(Rows, shown);
        QFETCH(QList<int>, greyHours);
        QFETCH(QList<int>, greySlots);
        QFETCH(QString, booked);
        const QDateTime pickerNow = at(now);
        const BookingClock::Adjusted wheel = BookingClock::adjustRows(pickerNow, selected);
        QCOMPARE(wheel.selected, shown);
        QCOMPARE(rowsNotOffered(pickerNow, wheel, 1, BookingClock::kHours), greyHours);
        QCOMPARE(rowsNotOffered(pickerNow, wheel, 2, BookingClock::kSlots), greySlots);
        const double seconds = BookingClock::calcTimeHourMinute(pickerNow, wheel.selected, pickerNow);
        const QDateTime moment = pickerNow.addMSecs(qint64(seconds * 1000));
        QCOMPARE(moment, QDateTime::fromString(booked, Qt::ISODate));
        QCOMPARE(moment.date(), pickerNow.date().addDays(shown.day));
        QCOMPARE(moment.time(), QTime(shown.hour, 10 * shown.minute));
    }

    // A wheel turned onto a row the day does not have passes it the way it turned, so that one notch of the mouse
    // wheel back from 03 reaches 01; a row turned to that the day has stays, the slot moving within it, later
    // ones first. Where nothing selectable lies further that way, the selection takes the nearest row the other
    // way. Rows for New York (02 skipped whole), Lord Howe Island (02:00 to 02:30: the first slots of an hour),
    // the Chatham Islands (02:45 to 03:45 on 2026-09-27: the last slot of 02 and all but the last of 03) and the
    // ends of the wheel: Cairo skips the first hour of 2026-04-24, Nuuk the last of 2026-03-28.
    void aTurnedWheelPassesMissingRowsItsWay_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<Rows>("before");
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<Rows>("shown");

        QTest::newRow("New York: the hour turned back from 03:50 passes 02 to 01:50")
            << "2026-03-08 00:30:00" << Rows { 0, 3, 5 } << Rows { 0, 2, 5 } << Rows { 0, 1, 5 };
        QTest::newRow("New York: the hour turned on from 01:50 passes 02 to 03:50")
            << "2026-03-08 00:30:00" << Rows { 0, 1, 5 } << Rows { 0, 2, 5 } << Rows { 0, 3, 5 };
        QTest::newRow("New York: a drag from 03 over 02 rests on 01")
            << "2026-03-08 00:30:00" << Rows { 0, 3, 5 } << Rows { 0, 1, 5 } << Rows { 0, 1, 5 };
        QTest::newRow("New York tomorrow: the hour turned back from 03:30 passes 02 to 01:30")
            << "2026-03-07 22:00:00" << Rows { 1, 3, 3 } << Rows { 1, 2, 3 } << Rows { 1, 1, 3 };
        QTest::newRow("New York: turned back from 03:10 to 01, whose earliest slot is 01:50")
            << "2026-03-08 01:35:00" << Rows { 0, 3, 1 } << Rows { 0, 2, 1 } << Rows { 0, 1, 5 };
        QTest::newRow("New York: nothing selectable before 03:00, turned back it stays")
            << "2026-03-08 01:45:00" << Rows { 0, 3, 0 } << Rows { 0, 2, 0 } << Rows { 0, 3, 0 };
        QTest::newRow("New York: the day turned back onto 02:50 goes on to 03:50")
            << "2026-03-08 00:30:00" << Rows { 1, 2, 5 } << Rows { 0, 2, 5 } << Rows { 0, 3, 5 };
        QTest::newRow("Lord Howe: the slot turned back from 02:30 passes 02:00 to 01:50")
            << "2026-10-04 00:30:00 Australia/Lord_Howe" << Rows { 0, 2, 3 } << Rows { 0, 2, 2 } << Rows { 0, 1, 5 };
        QTest::newRow("Lord Howe: the hour turned back from 03:00 keeps 02, at 02:30")
            << "2026-10-04 00:30:00 Australia/Lord_Howe" << Rows { 0, 3, 0 } << Rows { 0, 2, 0 } << Rows { 0, 2, 3 };
        QTest::newRow("Chatham: the hour turned back from 03:50 keeps 02, at 02:40")
            << "2026-09-27 00:30:00 Pacific/Chatham" << Rows { 0, 3, 5 } << Rows { 0, 2, 5 } << Rows { 0, 2, 4 };
        QTest::newRow("Chatham: the slot turned on from 02:40 passes to 03:50")
            << "2026-09-27 00:30:00 Pacific/Chatham" << Rows { 0, 2, 4 } << Rows { 0, 2, 5 } << Rows { 0, 3, 5 };
        QTest::newRow("Chatham: the slot turned back from 03:50 passes to 02:40")
            << "2026-09-27 00:30:00 Pacific/Chatham" << Rows { 0, 3, 5 } << Rows { 0, 3, 4 } << Rows { 0, 2, 4 };
        QTest::newRow("Cairo tomorrow: the hour turned back from 01 onto 00, the first row, passes to today's 23")
            << "2026-04-23 21:00:00 Africa/Cairo" << Rows { 1, 1, 2 } << Rows { 1, 0, 2 } << Rows { 0, 23, 2 };
        QTest::newRow("Nuuk tomorrow: the hour turned on from 22 onto 23, the last row, goes back to 22")
            << "2026-03-27 20:00:00 America/Nuuk" << Rows { 1, 22, 3 } << Rows { 1, 23, 3 } << Rows { 1, 22, 3 };
    }

    void aTurnedWheelPassesMissingRowsItsWay()
    {
        QFETCH(QString, now);
        QFETCH(Rows, before);
        QFETCH(Rows, selected);
        QFETCH(Rows, shown);
        const QDateTime pickerNow = at(now);
        const BookingClock::Adjusted wheel = BookingClock::adjustRows(pickerNow, selected, before);
        QCOMPARE(wheel.selected, shown);
        QVERIFY(BookingClock::offers(pickerNow, wheel, 0, shown.day));
        QVERIFY(BookingClock::offers(pickerNow, wheel, 1, shown.hour));
        QVERIFY(BookingClock::offers(pickerNow, wheel, 2, shown.minute));
    }

    void startTime_data()
    {
        QTest::addColumn<double>("timeAfter");
        QTest::addColumn<QVariant>("stime");
        QTest::addColumn<bool>("normal");

        // Published 90 s after the picker's moment, which lies at 1,765,500,000 s.
        QTest::newRow("immediate") << 300.0 << QVariant(300000.0) << true;
        QTest::newRow("1199 s is still an offset") << 1199.0 << QVariant(1199000.0) << true;
        QTest::newRow("1200 s from publishing") << 1200.0 << QVariant(qint64(1765500090000 + 1200000)) << false;
        QTest::newRow("3600 s from publishing") << 3600.0 << QVariant(qint64(1765500090000 + 3600000)) << false;
        QTest::newRow("3601 s from the picker") << 3601.0 << QVariant(qint64(1765500000000 + 3601000)) << false;
        QTest::newRow("fractions cut toward zero") << 7200.4567 << QVariant(qint64(1765500000000 + 7200456)) << false;
    }

    void startTime()
    {
        QFETCH(double, timeAfter);
        QFETCH(QVariant, stime);
        QFETCH(bool, normal);
        const BookingClock::StartTime start = BookingClock::startTime(timeAfter, 1765500090000, 1765500000000);
        QCOMPARE(start.stime, stime);
        QCOMPARE(start.stime.typeId(), stime.typeId());
        QCOMPARE(start.isNormalOrder, normal);
    }

    void pickerRows()
    {
        QCOMPARE(BookingClock::dayRows(), (QStringList { "  今天", "  明天" }));
        QCOMPARE(BookingClock::hourRows(false).first(), QString("  00 点"));
        QCOMPARE(BookingClock::hourRows(true).last(), QString("  23 點"));
        QCOMPARE(BookingClock::hourRows(false).size(), 24);
        QCOMPARE(BookingClock::minuteRows(),
            (QStringList { "  00 分", "  10 分", "  20 分", "  30 分", "  40 分", "  50 分" }));
    }
};

QTEST_GUILESS_MAIN(TestBookingClock)
#include "tst_bookingclock.moc"
