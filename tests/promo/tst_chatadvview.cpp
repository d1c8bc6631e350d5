/*
 * Tests the rotating advert bar and the loading of its icons. Fixture registers a share item and
 * two adverts in the share-bar slot of its own AdvManager and builds the bar over them with a
 * delegate that records clicks. The virtual scheduler from TestEnvironment drives ChatAdRotation's
 * slides and display intervals. The bar holds view sets, of which shownSet carries the advert on
 * screen, while currentAdIndex moves as the rotation tests trace. Icon bytes come from
 * ImageLoader, tested against the local promotion service, and are decoded by iconFromBytes.
 */
#include "foundation/AdvManager.h"
#include "platform/ImageLoader.h"
#include "promo/ChatAdRotation.h"
#include "promo/ChatAdvView.h"
#include "tests/support/LocalServiceFixture.h"
#include "tools/localservice/PromotionService.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <limits>

using namespace lantu;

namespace {

// Upper bound on real-time waits for the local service's network replies.
constexpr int kWaitMs = 5000;

// Builds an advert map as the bar reads it; interval is left out when invalid and icon and subdesc
// when empty, so rows can test each absence.
QVariantMap advert(int id, const QString& desc, const QVariant& interval, const QString& icon = QString(),
    const QString& subdesc = QString())
{
    QVariantMap ad { { "advid", id }, { "desc", desc }, { "btntext", "看看" } };
    if (interval.isValid())
        ad.insert("interval", interval);
    if (!icon.isEmpty())
        ad.insert("icon", icon);
    if (!subdesc.isEmpty())
        ad.insert("subdesc", subdesc);
    return ad;
}

// Click delegate that appends every advert map handed to chatAdvClick, in order.
class RecordingClicks final : public QObject, public ChatAdvClickDelegate
{
public:
    QList<QVariantMap> clicked;
    void chatAdvClick(const QVariantMap& ad) override { clicked.append(ad); }
};

// Encodes a solid red image of the given size as PNG bytes, used as icon data, as an oversized
// picture and as a held file reply.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The bar of the conversation's size on a plain host, over the share item and two adverts, counted by a
// counter of its own with the adverts registered in slot 2.
struct Fixture
{
    TestEnvironment env;
    AdvManager adverts;
    RecordingClicks clicks;
    QWidget host;
    // The share item has id -1 and interval 0; A and B stay for 5 and 3 seconds.
    QVariantList list { advert(-1, "分享行程", 0, "acpt_alert_ico"), advert(1, "A", 5), advert(2, "B", 3) };
    QPointer<ChatAdvView> bar;

    explicit Fixture(const QVariantList& ads = {})
    {
        AdvManager::setSharedInstance(&adverts);
        // An empty argument keeps the default list; a given list replaces it.
        if (!ads.isEmpty())
            list = ads;
        // The fixture registers the adverts, not the bar; shows reads their counts back from this
        // slot.
        adverts.addNewAdvToManagerWithType(list, AdvManager::AdvSlotShareBar);
        bar = new ChatAdvView(QRect(3, 0, 314, 52), list, &clicks, &host);
    }
    ~Fixture()
    {
        delete bar.data();
        AdvManager::setSharedInstance(nullptr);
    }
    void advance(qint64 ms) { env.scheduler().advance(ms); }
    quint32 shows(int id) const
    {
        const std::optional<AdvItem> item = adverts.advItem(AdvManager::AdvSlotShareBar, id);
        return item ? item->showCount : 0;
    }
    // Title of the advert in the view set currently shown.
    QString shownTitle() const { return bar->shownSet().lbDesc->text(); }
};

} // namespace

class TestChatAdvView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Missing, null, text, negative and non-finite intervals all mean no wait; seconds become
    // milliseconds, so 2.5 gives 2500, and 1e12 seconds is clamped to kMaxIntervalMs.
    void intervals_data()
    {
        QTest::addColumn<QVariant>("interval");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("missing") << QVariant() << qint64(0);
        QTest::newRow("null") << QVariant::fromValue(nullptr) << qint64(0);
        QTest::newRow("text") << QVariant("5") << qint64(0);
        QTest::newRow("negative") << QVariant(-3) << qint64(0);
        QTest::newRow("not finite") << QVariant(std::numeric_limits<double>::infinity()) << qint64(0);
        QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << qint64(0);
        QTest::newRow("fraction") << QVariant(2.5) << qint64(2500);
        QTest::newRow("above a day") << QVariant(1e12) << ChatAdRotation::kMaxIntervalMs;
    }

    void intervals()
    {
        QFETCH(QVariant, interval);
        QFETCH(qint64, ms);
        QVariantMap ad;
        if (interval.isValid())
            ad.insert("interval", interval);
        QCOMPARE(ChatAdRotation::intervalMs(ad), ms);
    }

    // list[0] again first, then A for 5 s, B for 3 s, the share item (which ends B's display), A ...
    void rotatesAndCounts()
    {
        Fixture f;
        QCOMPARE(f.shownTitle(), QString("分享行程"));
        f.bar->startInfoAnimation();
        // A slide is under way, so the second start during it changes nothing.
        QVERIFY(f.bar->isScollerAd());
        f.bar->startInfoAnimation(); // during a slide: nothing
        // The share item's interval is 0: A follows as soon as the first slide is done.
        f.advance(ChatAdRotation::kSlideMs);
        // After the first slide the index reads 2 and a second slide follows at once; A is shown
        // only when that one ends.
        QCOMPARE(f.bar->currentAdIndex(), 2);
        QVERIFY(f.bar->isScollerAd());
        f.advance(ChatAdRotation::kSlideMs);
        QCOMPARE(f.shownTitle(), QString("A"));
        // A stays 5000 ms plus one slide: one millisecond short it is still shown, and the next
        // millisecond brings B and counts A once.
        f.advance(5000 + ChatAdRotation::kSlideMs - 1);
        QCOMPARE(f.shownTitle(), QString("A"));
        f.advance(1);
        QCOMPARE(f.shownTitle(), QString("B"));
        QCOMPARE(f.shows(1), 1u);
        f.advance(3000 + ChatAdRotation::kSlideMs);
        QCOMPARE(f.shownTitle(), QString("分享行程"));
        QCOMPARE(f.shows(2), 1u);
        // The share item is never counted.
        QCOMPARE(f.shows(-1), 0u);
    }

    // With a single advert the bar never slides, keeps index 0 and never counts the display.
    void oneAdvertStaysUncounted()
    {
        Fixture f({ advert(1, "A", 1) });
        f.bar->startInfoAnimation();
        QVERIFY(!f.bar->isScollerAd());
        f.advance(60'000);
        QCOMPARE(f.bar->currentAdIndex(), 0);
        QCOMPARE(f.shows(1), 0u);
    }

    // Both rows stop while A is shown or still sliding in, so the index is 2 either way.
    void stops_data()
    {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<int>("index");
        QTest::newRow("between slides") << 2 * ChatAdRotation::kSlideMs + 1000 << 2;
        QTest::newRow("during a slide") << 2 * ChatAdRotation::kSlideMs - 100 << 2;
    }

    // A stop ends A's display and no slide follows, also when it comes during a slide.
    void stops()
    {
        QFETCH(qint64, at);
        QFETCH(int, index);
        Fixture f;
        f.bar->startInfoAnimation();
        f.advance(at);
        f.bar->stopInfoAnimation();
        QCOMPARE(f.shows(1), 1u);
        f.advance(60'000);
        QCOMPARE(f.bar->currentAdIndex(), index);
        QCOMPARE(f.shownTitle(), QString("A"));
        // Started again, the next slide runs at once.
        f.bar->startInfoAnimation();
        f.advance(ChatAdRotation::kSlideMs);
        QCOMPARE(f.shownTitle(), QString("B"));
    }

    // Stopped and started again within a slide's first frame (as when the conversation's adverts arrive):
    // that slide runs on alone and no advert is skipped; the advert's display is counted on, and a later
    // stop leaves no slide behind.
    void stopAndStartWithinAFrame()
    {
        Fixture f;
        f.bar->startInfoAnimation();
        f.advance(2 * ChatAdRotation::kSlideMs + 5000); // B's slide has just begun
        QVERIFY(f.bar->isScollerAd());
        QCOMPARE(f.bar->currentAdIndex(), 3);
        f.bar->stopInfoAnimation();
        // The stop leaves the running slide alone, so the bar still reports scrolling.
        QVERIFY(f.bar->isScollerAd());
        f.bar->startInfoAnimation();
        QCOMPARE(f.bar->currentAdIndex(), 3);
        f.advance(ChatAdRotation::kSlideMs);
        QVERIFY(!f.bar->isScollerAd());
        QCOMPARE(f.shownTitle(), QString("B"));
        f.bar->stopInfoAnimation();
        f.advance(60'000);
        QCOMPARE(f.bar->currentAdIndex(), 3);
        QCOMPARE(f.shownTitle(), QString("B"));
        QCOMPARE(f.shows(2), 2u);
    }

    // A click before any start hands the share item; after two slides the button hands A, and the
    // bar counts neither as a link.
    void clicksHandTheShownAdvert()
    {
        Fixture f;
        f.bar->onClickAd();
        f.bar->startInfoAnimation();
        f.advance(2 * ChatAdRotation::kSlideMs);
        QTest::mouseClick(f.bar->shownSet().btnOperate, Qt::LeftButton);
        QCOMPARE(f.clicks.clicked.size(), 2);
        QCOMPARE(f.clicks.clicked.at(0).value("advid").toInt(), -1);
        QCOMPARE(f.clicks.clicked.at(1).value("advid").toInt(), 1);
        QCOMPARE(f.adverts.advItem(AdvManager::AdvSlotShareBar, 1)->linkCount, 0u);
    }

    // After a shorter list the index past its end hands nothing and the next slide starts over.
    void aShorterList()
    {
        Fixture f;
        f.bar->startInfoAnimation();
        f.advance(2 * ChatAdRotation::kSlideMs + 5000 + ChatAdRotation::kSlideMs);
        QCOMPARE(f.bar->currentAdIndex(), 3);
        f.bar->stopInfoAnimation();
        // The new list has two items while the index stays at 3.
        f.bar->setMarrayAd({ advert(7, "X", 10), advert(8, "Y", 10) });
        QCOMPARE(f.bar->currentAdIndex(), 3);
        f.bar->onClickAd();
        QVERIFY(f.clicks.clicked.isEmpty());
        f.bar->startInfoAnimation();
        // The next slide starts over from X and leaves the index at 1.
        f.advance(ChatAdRotation::kSlideMs);
        QCOMPARE(f.shownTitle(), QString("X"));
        QCOMPARE(f.bar->currentAdIndex(), 1);
    }

    // The title moves to x 74 when there is an icon, else 20, and to y 5 when there is a subtitle,
    // else 13.
    void layout_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("subdesc");
        QTest::addColumn<QPoint>("title");
        QTest::newRow("icon and subtitle") << "acpt_alert_ico"
                                           << "每周三" << QPoint(74, 5);
        QTest::newRow("icon only") << "acpt_alert_ico"
                                   << "" << QPoint(74, 13);
        QTest::newRow("subtitle only") << ""
                                       << "每周三" << QPoint(20, 5);
        QTest::newRow("bare") << ""
                              << "" << QPoint(20, 13);
    }

    void layout()
    {
        QFETCH(QString, icon);
        QFETCH(QString, subdesc);
        QFETCH(QPoint, title);
        Fixture f({ advert(-1, "A", 0, icon, subdesc), advert(2, "B", 0) });
        const ChatAdvView::ViewSet& set = f.bar->viewSet(0);
        QCOMPARE(set.lbDesc->pos(), title);
        QCOMPARE(set.lbSubdesc->isVisibleTo(f.bar), !subdesc.isEmpty());
        QCOMPARE(set.imgvLogo->isVisibleTo(f.bar), !icon.isEmpty());
        // The share item's icon is one of the app's images.
        QCOMPARE(set.imgvLogo->image().isNull(), icon.isEmpty());
        // The button sits at the same place in each set; the second set is stacked one bar height
        // below, so its button is at 52 + 12 = 64.
        QCOMPARE(set.btnOperate->geometry(), QRect(255, 12, 56, 27));
        QCOMPARE(f.bar->viewSet(1).btnOperate->y(), 52 + 12);
        QCOMPARE(f.bar->viewSet(1).lbDesc->x(), 74);
    }

    // Only real pictures within the pixel limit decode: a 2000x10 PNG is refused, as are HTML and
    // empty bytes.
    void icons_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("image");
        QTest::newRow("picture") << png(40, 40) << true;
        QTest::newRow("not a picture") << QByteArray("<html>nope</html>") << false;
        QTest::newRow("too many pixels") << png(2000, 10) << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void icons()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, image);
        QCOMPARE(!ChatAdvView::iconFromBytes(bytes).isNull(), image);
    }

    // size -1 expects the full served icon; 0 expects empty bytes for a missing file, an oversized
    // file, a file address or another scheme.
    void loaderOnTheService_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("size");
        QTest::newRow("icon") << "/taxi/web/ad/icon_301.png" << -1;
        QTest::newRow("missing") << "/taxi/web/ad/none.png" << 0;
        QTest::newRow("oversized") << "/taxi/f/js.do?fileId=big&type=1" << 0;
        QTest::newRow("file") << "file:///etc/hostname" << 0;
        QTest::newRow("other scheme") << "ftp://127.0.0.1/x.png" << 0;
    }

    void loaderOnTheService()
    {
        QFETCH(QString, address);
        QFETCH(int, size);
        LocalServiceFixture service;
        // A file 10 bytes larger than kMaxBytes, served for the oversized row.
        service.service().addFile("big", 1, QByteArray(ImageLoader::kMaxBytes + 10, 'x'), "image/png");
        ImageLoader loader;
        QObject context;
        const QUrl url = address.startsWith('/')
            ? QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(service.port()).arg(address))
            : QUrl(address);
        std::optional<QByteArray> answer;
        loader.loadImage(url, &context, [&answer](const QByteArray& bytes) { answer = bytes; });
        // No answer comes synchronously, even for addresses refused without a request.
        QVERIFY(!answer);
        // Each poll also advances the virtual scheduler by zero so that callbacks queued on it
        // run; the comma operator leaves only whether an answer arrived.
        QTRY_VERIFY_WITH_TIMEOUT((service.env().scheduler().advance(0), answer.has_value()), kWaitMs);
        QCOMPARE(answer->size(), size < 0 ? PromotionService::iconBytes().size() : size);
    }

    // An icon that arrives after its view set took another advert stays out of it.
    void aLateIconIsDropped()
    {
        LocalServiceFixture service;
        ImageLoader loader;
        // Installed as the shared instance before the bar is built, so the bar's icon requests
        // reach this service.
        ImageLoader::setSharedInstance(&loader);
        // Every file request is held, carrying an 80x80 picture, until releaseHeld.
        ScriptedReply held = ScriptedReply::raw(png(80, 80), "image/png");
        held.hold = true;
        service.service().setFileReply(held);
        const QString icon = QStringLiteral("http://127.0.0.1:%1/taxi/f/js.do?fileId=i&type=1").arg(service.port());
        AdvManager adverts;
        AdvManager::setSharedInstance(&adverts);
        QWidget host;
        auto* bar
            = new ChatAdvView(QRect(3, 0, 314, 52), { advert(1, "A", 0, icon), advert(2, "B", 0) }, nullptr, &host);
        // Building the bar already asks for A's icon once.
        QTRY_COMPARE_WITH_TIMEOUT(service.service().heldCount(), 1, kWaitMs);
        // Two slides: A comes again into the second set, B refills the first.
        bar->startInfoAnimation();
        service.env().scheduler().advance(2 * ChatAdRotation::kSlideMs);
        QCOMPARE(bar->viewSet(0).lbDesc->text(), QString("B"));
        bar->stopInfoAnimation();
        // B's interval of 0 has already started the next slide, which asks for A's icon once more.
        QTRY_COMPARE_WITH_TIMEOUT(service.service().heldCount(), 3, kWaitMs);
        service.service().releaseHeld();
        // Set 1, now showing A, takes the late 80x80 icon; set 0, which took B, keeps a 40x40
        // image and not the late icon.
        QTRY_VERIFY_WITH_TIMEOUT(bar->viewSet(1).imgvLogo->image().size() == QSizeF(80, 80), kWaitMs);
        QCOMPARE(bar->viewSet(0).imgvLogo->image().size(), QSizeF(40, 40));
        // Deleted before the shared instances are cleared.
        delete bar;
        AdvManager::setSharedInstance(nullptr);
        ImageLoader::setSharedInstance(nullptr);
    }

    // An answer whose asker is gone reaches nobody.
    void aLateAnswerReachesNobody()
    {
        LocalServiceFixture service;
        ImageLoader loader;
        // Deleting the context before the reply arrives must drop the callback.
        auto* context = new QObject;
        int answers = 0;
        loader.loadImage(
            QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(service.port()).arg(PromotionService::kIconPath)), context,
            [&answers](const QByteArray&) { ++answers; });
        delete context;
        // Waits until the request reaches the service, then gives the reply time to come back
        // before checking that no callback ran.
        QTRY_COMPARE_WITH_TIMEOUT(service.service().received().size(), 1, kWaitMs);
        QTest::qWait(100);
        QCOMPARE(answers, 0);
    }
};

// Runs each private slot, with its _data rows, as a test under the application object that
// QTEST_MAIN builds.
QTEST_MAIN(TestChatAdvView)
#include "tst_chatadvview.moc"
