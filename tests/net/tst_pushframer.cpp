/*
 * Checks PushFramer, which cuts a byte stream into messages at each 0x07 terminator. It hands each
 * message to a sink callback and keeps the unterminated tail as pending for the next feed. feedAll
 * feeds chunks in order and collects each message and each feed's result. The table rows cover
 * splitting and joining across reads, and a tail bound set by the constructor that reports
 * Overflow and drops the tail. Other tests cover a sink that stops the read or resets the framer
 * mid-feed, and the static frame and canFrame helpers.
 */
#include "foundation/net/PushFramer.h"

#include <QTest>

using namespace lantu;

namespace {

// Holds what one sequence of feeds produced: messages in delivery order and one result per chunk.
struct Run
{
    QList<QByteArray> messages;
    QList<PushFramer::Result> results;
};

Run feedAll(PushFramer& framer, const QList<QByteArray>& chunks)
{
    Run run;
    for (const QByteArray& chunk : chunks) {
        // The sink always returns true, so every message in a chunk is delivered; stopping early
        // is covered by sinkCanStopTheRead.
        run.results.append(framer.feed(chunk, [&](const QByteArray& message) {
            run.messages.append(message);
            return true;
        }));
    }
    return run;
}

} // namespace

class TestPushFramer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutsMessages_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<QByteArray>("pending");

        using L = QList<QByteArray>;
        // Chunk one yields A and B and leaves C pending. Chunk two adds D and the terminator,
        // which gives CD and leaves nothing.
        QTest::newRow("tail joined with the next read") << L { "A\x07"
                                                               "B\x07"
                                                               "C",
            "D\x07" } << L { "A", "B", "CD" } << QByteArray();
        QTest::newRow("read ending with a terminator") << L { "A\x07"
                                                              "B\x07" }
                                                       << L { "A", "B" } << QByteArray();
        // A terminator with nothing before it still yields a message, the empty one, rather than
        // being skipped.
        QTest::newRow("empty message") << L { "\x07" } << L { "" } << QByteArray();
        QTest::newRow("empty messages in a row") << L { "A\x07\x07\x07" } << L { "A", "", "" } << QByteArray();
        QTest::newRow("tail kept") << L { "A\x07"
                                          "BC" }
                                   << L { "A" } << QByteArray("BC");
        QTest::newRow("message over many reads")
            << L { "{\"c", "md\":", "7}", "\x07" } << L { "{\"cmd\":7}" } << QByteArray();
        QTest::newRow("terminator alone after a tail") << L { "xyz", "\x07" } << L { "xyz" } << QByteArray();
        // Zero, 0xff and the values on either side of the terminator pass through untouched, so
        // the framer splits only on the exact terminator byte.
        QTest::newRow("any byte but the terminator") << L { QByteArray("\x00\xff\x06\x08", 4) + "\x07" }
                                                     << L { QByteArray("\x00\xff\x06\x08", 4) } << QByteArray();
        // Empty chunks give no message, not even an empty one, and leave nothing pending.
        QTest::newRow("nothing") << L { "", "" } << L {} << QByteArray();
    }

    void cutsMessages()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, messages);
        QFETCH(QByteArray, pending);

        PushFramer framer;
        const Run run = feedAll(framer, chunks);
        QCOMPARE(run.messages, messages);
        QCOMPARE(framer.pending(), pending);
        // None of these rows comes near the default limit, so no feed may report Overflow.
        QVERIFY(!run.results.contains(PushFramer::Result::Overflow));
    }

    void boundsTheTail_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<bool>("overflow");
        QTest::addColumn<QByteArray>("pending");

        using L = QList<QByteArray>;
        // With a limit of 8, a tail of exactly 8 bytes is kept. One more byte makes 9, which
        // overflows and clears pending.
        QTest::newRow("tail at the limit") << L { "12345678" } << L {} << false << QByteArray("12345678");
        QTest::newRow("tail past the limit") << L { "12345678", "9" } << L {} << true << QByteArray();
        // The bound applies to the unterminated tail, not to a message. These 11 bytes are
        // delivered because their terminator arrives in the same chunk that takes the tail past 8.
        QTest::newRow("long message ended in time")
            << L { "12345678", "9ab\x07" } << L { "123456789ab" } << false << QByteArray();
        // A is delivered before the 9-byte tail after it overflows. Messages already cut from a
        // chunk survive an overflow in that same chunk.
        QTest::newRow("messages before a long tail") << L { "A\x07"
                                                            "123456789" }
                                                     << L { "A" } << true << QByteArray();
        // After the overflow drops 123456789, the next chunk starts a new message, so B arrives
        // alone instead of joined to the dropped bytes.
        QTest::newRow("fresh start after the overflow")
            << L { "123456789", "B\x07" } << L { "B" } << true << QByteArray();
    }

    void boundsTheTail()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, messages);
        QFETCH(bool, overflow);
        QFETCH(QByteArray, pending);

        // A limit of 8 keeps the rows short, whereas cutsMessages uses the default constructor.
        PushFramer framer(8);
        const Run run = feedAll(framer, chunks);
        QCOMPARE(run.messages, messages);
        QCOMPARE(run.results.contains(PushFramer::Result::Overflow), overflow);
        QCOMPARE(framer.pending(), pending);
    }

    void sinkCanStopTheRead()
    {
        PushFramer framer;
        QList<QByteArray> messages;
        const auto result = framer.feed("old\x07"
                                        "A\x07"
                                        "B\x07"
                                        "C",
            [&](const QByteArray& message) {
                messages.append(message);
                // Returning false for A stops the feed there. B is never delivered, the result is
                // Stopped, and the C tail is not kept as pending either.
                return message != "A";
            });
        QCOMPARE(result, PushFramer::Result::Stopped);
        QCOMPARE(messages, (QList<QByteArray> { "old", "A" }));
        QVERIFY(framer.pending().isEmpty());
    }

    void sinkThatResetsFindsItClean()
    {
        PushFramer framer;
        framer.feed("par", [](const QByteArray&) { return true; });
        QByteArray seen;
        QByteArray pendingInSink = "unset";
        // Inside the sink, pending is already empty, since partial has left the buffer before
        // delivery. The reset therefore loses nothing, and next, read after the sink returns,
        // becomes the new pending.
        framer.feed("tial\x07"
                    "next",
            [&](const QByteArray& message) {
                seen = message;
                pendingInSink = framer.pending();
                framer.reset();
                return true;
            });
        QCOMPARE(seen, QByteArray("partial"));
        QVERIFY(pendingInSink.isEmpty());
        QCOMPARE(framer.pending(), QByteArray("next"));
    }

    void framesOneMessage()
    {
        // frame appends one terminator, even to an empty message. canFrame refuses a message that
        // already contains the terminator, since the receiver would cut it in two.
        QCOMPARE(PushFramer::frame("X"), QByteArray("X\x07"));
        QCOMPARE(PushFramer::frame(""), QByteArray("\x07"));
        QVERIFY(PushFramer::canFrame("{\"cmd\":7,\"i\":3}"));
        QVERIFY(!PushFramer::canFrame("a\x07"
                                      "b"));
    }
};

QTEST_GUILESS_MAIN(TestPushFramer)
#include "tst_pushframer.moc"
