/*
 * Tests the card that bounces in, stays, fades and then deletes itself, with the virtual scheduler
 * in TestEnvironment driving its timing. Fixture installs its own AdvManager as the shared
 * instance, builds the card on a 320x400 host and fills it through setAdvInfoWithWordWithAdvId
 * with a fixed id. advance moves the scheduler and then delivers deferred deletes, so a card that
 * has finished is gone and its QPointer reads null. shows and registered read the advert item in
 * the rabOk slot to check whether and when a display is counted.
 */
#include "foundation/AdvManager.h"
#include "platform/views/Font.h"
#include "platform/views/View.h"
#include "promo/AcceptAdvView.h"
#include "tests/support/TestEnvironment.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QTest>

using namespace lantu;

namespace {

// Id under which fill registers the advert; shows and registered look it up again by it.
constexpr int kAdvId = 77;

// A plain host view with a card of the conversation's size, counted by its own advertisement counter.
struct Fixture
{
    TestEnvironment env;
    AdvManager adverts;
    QWidget host;
    QPointer<AcceptAdvView> card;

    Fixture()
    {
        AdvManager::setSharedInstance(&adverts);
        host.resize(320, 400);
        // The card's frame; bouncesWhole checks that the card returns to exactly this rectangle
        // after its bounce.
        card = new AcceptAdvView(QRect(42, 142, 235, 115), &host);
        host.show();
    }
    ~Fixture()
    {
        // Deleting through the guard does nothing when the card has already deleted itself, since
        // deleting a null pointer is allowed.
        delete card.data();
        AdvManager::setSharedInstance(nullptr);
    }
    void fill(const QVariant& name = QStringLiteral("岚途"), const QVariant& word = QString())
    {
        card->setAdvInfoWithWordWithAdvId(name, word, kAdvId);
    }
    void advance(qint64 ms)
    {
        env.scheduler().advance(ms);
        // Flushes the deferred deletes that the timers just posted, so a test can see the card
        // gone right after an advance.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Zero when the advert is not registered, so a card that never filled reads as uncounted.
    quint32 shows() const
    {
        const std::optional<AdvItem> item = adverts.advItem(AdvManager::AdvSlotRabOk, kAdvId);
        return item ? item->showCount : 0;
    }
    bool registered() const { return adverts.advItem(AdvManager::AdvSlotRabOk, kAdvId).has_value(); }
};

} // namespace

class TestAcceptAdvView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A one-character name with no word shows a fallback line; a name with a word shows that word.
    void fillsTheCard_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("shownWord");
        QTest::newRow("one character, no word") << "岚"
                                                << ""
                                                << "成功上车!";
        QTest::newRow("name and word") << "岚途打车会员日"
                                       << "立减5元"
                                       << "立减5元";
    }

    void fillsTheCard()
    {
        QFETCH(QString, name);
        QFETCH(QString, word);
        QFETCH(QString, shownWord);
        Fixture f;
        f.fill(name, word);
        // For example, a name 112.3 wide gives a label width of qCeil = 113 and a next label at
        // qRound(30 + 112.3 + 10) = 152.
        const qreal width = QFontMetricsF(Font::systemFontOfSize(16)).horizontalAdvance(name);
        QCOMPARE(f.card->advName()->text(), name);
        QCOMPARE(f.card->advName()->x(), 30);
        QCOMPARE(f.card->advName()->width(), qCeil(width));
        QCOMPARE(f.card->advNameNext()->x(), qRound(30 + width + 10));
        QCOMPARE(f.card->advWord()->text(), shownWord);
        QVERIFY(f.registered());
        QCOMPARE(f.card->state(), AcceptAdvView::State::Bouncing);
        QCOMPARE(f.card->scale(), 1.0);
        // One frame after filling, the bounce has begun from its small starting scale, below half
        // size.
        f.advance(Animation::kFrameMs);
        QVERIFY(f.card->scale() < 0.5);
    }

    // Nothing that is not a non-empty text fills the card: it stays as built, uncounted, and never hides.
    void anEmptyNameDoesNothing_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::newRow("none") << QVariant();
        QTest::newRow("number") << QVariant(12);
        QTest::newRow("empty") << QVariant(QString());
    }

    void anEmptyNameDoesNothing()
    {
        QFETCH(QVariant, name);
        Fixture f;
        f.fill(name, QStringLiteral("立减"));
        // Both labels keep the texts they were built with, and the card never enters the bounce.
        QCOMPARE(f.card->advName()->text(), QString("岚途打车"));
        QCOMPARE(f.card->advWord()->text(), QString("成功上车!"));
        QCOMPARE(f.card->state(), AcceptAdvView::State::Built);
        // A minute of virtual time passes: the card neither deletes itself nor registers the
        // advert.
        f.advance(60'000);
        QVERIFY(f.card);
        QVERIFY(!f.registered());
    }

    void bouncesStaysAndFades()
    {
        Fixture f;
        f.fill();
        // The bounce runs from 0.1 to full size over its progress from 0 to 1.
        QCOMPARE(AcceptAdvView::bounceScale(0), 0.1);
        QCOMPARE(AcceptAdvView::bounceScale(1), 1.0);
        f.advance(AcceptAdvView::kBounceMs);
        QCOMPARE(f.card->state(), AcceptAdvView::State::Shown);
        QCOMPARE(f.card->scale(), 1.0);
        // Advancing kShownMs - 1 and then 1 pins the switch to fading to the exact millisecond.
        f.advance(AcceptAdvView::kShownMs - 1);
        QCOMPARE(f.card->state(), AcceptAdvView::State::Shown);
        f.advance(1);
        QCOMPARE(f.card->state(), AcceptAdvView::State::Fading);
        // The display is counted only when the fade ends and the card is gone, and never as a
        // link.
        QCOMPARE(f.shows(), 0u);
        f.advance(AcceptAdvView::kFadeMs);
        QVERIFY(!f.card);
        QCOMPARE(f.shows(), 1u);
        QCOMPARE(f.adverts.advItem(AdvManager::AdvSlotRabOk, kAdvId)->linkCount, 0u);
    }

    // Through the whole bounce the card is drawn whole, never cut at its own frame, and at its largest it
    // still fits a phone-wide host; only what is drawn takes clicks. After the bounce it has its own frame.
    void bouncesWhole()
    {
        Fixture f;
        const QRect frame = f.card->geometry();
        f.fill(QStringLiteral("新用户乘车立减5元"));
        qreal largest = 0;
        for (qint64 ms = 0; ms < AcceptAdvView::kBounceMs; ms += Animation::kFrameMs) {
            f.advance(Animation::kFrameMs);
            if (f.card->state() != AcceptAdvView::State::Bouncing)
                break;
            const qreal scale = f.card->scale();
            largest = qMax(largest, scale);
            // The drawn area is the frame scaled about its centre; at a scale of 1.3 the 235x115
            // frame draws 305.5x149.5, which must fit both the card's widget and the 320-wide
            // host.
            QRectF drawn(QPointF(), QSizeF(frame.size()) * scale);
            drawn.moveCenter(QRectF(frame).center());
            QVERIFY2(QRectF(f.card->geometry()).contains(drawn), qPrintable(QString::number(scale)));
            QVERIFY2(QRectF(f.host.rect()).contains(drawn), qPrintable(QString::number(scale)));
            // A point just inside the frame's corner belongs to the card only while the drawn area
            // covers it, so at small early scales clicks there reach the host.
            const QPoint corner = frame.topLeft() + QPoint(2, 2);
            QCOMPARE(f.host.childAt(corner) == f.card, drawn.toAlignedRect().contains(corner));
        }
        // At some frame the bounce must overshoot past 1.2.
        QVERIFY(largest > 1.2);
        f.advance(AcceptAdvView::kBounceMs);
        QCOMPARE(f.card->geometry(), frame);
        QCOMPARE(f.card->cardFrame(), frame);
    }

    // Taps while bouncing or fading end the display once, and never count as a click.
    void taps_data()
    {
        QTest::addColumn<qint64>("after");
        QTest::newRow("bouncing") << qint64(100);
        QTest::newRow("shown") << qint64(2000);
        // Lands 100 ms into the fade.
        QTest::newRow("fading") << AcceptAdvView::kBounceMs + AcceptAdvView::kShownMs + 100;
    }

    void taps()
    {
        QFETCH(qint64, after);
        Fixture f;
        f.fill();
        f.advance(after);
        // A click in any phase goes straight to fading; the tapView after it must not end the
        // display a second time.
        QTest::mouseClick(f.card, Qt::LeftButton, {}, QPoint(100, 50));
        QCOMPARE(f.card->state(), AcceptAdvView::State::Fading);
        f.card->tapView();
        f.advance(AcceptAdvView::kFadeMs);
        QVERIFY(!f.card);
        // Counted once although two taps came, and never as a link.
        QCOMPARE(f.shows(), 1u);
        QCOMPARE(f.adverts.advItem(AdvManager::AdvSlotRabOk, kAdvId)->linkCount, 0u);
    }

    // handleSingleTap during the bounce leaves the normal run intact: after the full bounce, stay
    // and fade, the card is gone and counted once.
    void singleTapWhileBouncingSchedulesNothing()
    {
        Fixture f;
        f.fill();
        f.advance(100);
        f.card->handleSingleTap();
        f.advance(AcceptAdvView::kBounceMs + AcceptAdvView::kShownMs + AcceptAdvView::kFadeMs);
        QVERIFY(!f.card);
        QCOMPARE(f.shows(), 1u);
    }

    // A host that closes before the fade ends the display with the card, once.
    void hostClosedEarly()
    {
        Fixture f;
        f.fill();
        f.advance(AcceptAdvView::kBounceMs + 1000);
        // Deleting the card mid-stay counts the display at once; the time the card had left must
        // not count it again.
        delete f.card.data();
        QCOMPARE(f.shows(), 1u);
        f.advance(AcceptAdvView::kShownMs + AcceptAdvView::kFadeMs);
        QCOMPARE(f.shows(), 1u);
    }
};

QTEST_MAIN(TestAcceptAdvView)
#include "tst_acceptadvview.moc"
