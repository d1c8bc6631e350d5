/*
 * Tests the pipeline that turns a pushed picture or voice message into a stored chat message once
 * its file is downloaded. Each test builds a Fixture, hands a push map to MediaDownloads, and
 * waits on pendingCount or the manual scheduler's next due time, since downloads and retries run
 * asynchronously. The local HTTP service serves, fails or holds file replies, and this drives the
 * retry, ordering and cancellation cases. An observer of the data-received notification records
 * what a listener sees at that moment: the message state and whether its thumbnail exists.
 */
#include "app/AppLifecycle.h"
#include "app/AppNotifications.h"
#include "app/MediaDownload.h"
#include "app/MediaDownloads.h"
#include "app/MessageRinger.h"
#include "app/PushSession.h"
#include "app/StoreOperations.h"
#include "foundation/CnHelper.h"
#include "platform/LocalNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemSound.h"
#include "tests/app/StoreTestSupport.h"
#include "tests/support/EventWait.h"
#include "tests/support/LocalServiceFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

using namespace lantu;

namespace {

// Used both to sign in and as the owner of the order row, so downloads attach to the signed-in
// passenger's order.
const QString kUid = QStringLiteral("1001");

// Encodes a solid image of the given size as PNG bytes, so each row controls the dimensions that
// decide the thumbnail shape and orientation.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

QVariantMap picture(const QString& fileId)
{
    // upt is in milliseconds: the picture test expects the stored date to be 1700000000 seconds,
    // this value divided by 1000.
    return { { "oid", "7001" }, { "type", 3 }, { "img", fileId }, { "upt", 1700000000000LL } };
}

QVariantMap voice(const QString& fileId, const QVariant& length = QVariant())
{
    QVariantMap result { { "oid", "7001" }, { "type", 2 }, { "snd", fileId }, { "upt", 1700000000000LL } };
    // The key is left out entirely when no length is given, and the stored length then becomes 0.
    if (length.isValid())
        result.insert("length", length);
    return result;
}

// What an observer of the new-message notification finds when it comes.
struct Seen
{
    // Zero when no message was found at notification time.
    qint64 state = 0;
    bool thumbnail = false;
};

// The media downloads with a store of their own against the local test service's file path.
struct Fixture
{
    LocalServiceFixture service;
    // Keeps the SQLite file under the local service environment's root, not in any shared
    // location.
    StoreOperations store { service.env().root() + QStringLiteral("/data.sqlite") };
    BackgroundTasks tasks;
    PushSession push { {} };
    AppLifecycle lifecycle { tasks, push, store };
    MessageRinger ringer { lifecycle };
    SystemSound sound;
    LocalNotifications notifications;
    // Members are built in declaration order, so store and ringer already exist when downloads
    // takes them.
    MediaDownloads downloads { store, ringer };
    // The order every pushed media message in these tests is stored under.
    std::shared_ptr<HistroyList> row;
    QObject observer;
    QList<Seen> seen;
    SystemSound::SoundId message = 0;

    Fixture()
    {
        // The singletons are installed before any ringer or notification code can reach them.
        SystemSound::setInstance(&sound);
        LocalNotifications::setInstance(&notifications);
        service.signIn(kUid, QStringLiteral("token-1001"), 3);
        message = sound.createSystemSoundId(QStringLiteral(":/sounds/msg_in.wav"));
        ringer.setMsgInId(message);
        // The order is saved before any download starts, so a finished download finds a persisted
        // row to add to.
        row = makeOrder(*store.managedObjectContext(), "7001", kUid, "8001");
        store.managedObjectContext()->save();
        NotificationCenter::defaultCenter()->addObserver(
            &observer, AppNotifications::kTCPDataReceived, [this](const Notification&) {
                // value() gives a null pointer on an empty list, which is recorded as state 0 and
                // no thumbnail.
                const auto added = messages().value(messages().size() - 1);
                seen.append({ added ? added->state() : 0,
                    added && QFile::exists(added->msglocalpath() + MediaDownloads::kThumbnailSuffix) });
            });
    }
    ~Fixture()
    {
        // Runs before the members are destroyed, so the singletons never point at a destroyed
        // sound or notifications object.
        LocalNotifications::setInstance(nullptr);
        SystemSound::setInstance(nullptr);
    }

    ManualScheduler& clock() { return service.env().scheduler(); }
    QList<std::shared_ptr<ChatMessage>> messages() { return row->messages(store.managedObjectContext()); }

    int answeredDownloads()
    {
        int answered = 0;
        // Only answered download requests count; a held or unanswered request does not.
        for (const ReceivedRequest& request : service.service().received())
            answered += request.kind == ReceivedRequest::Kind::Download && request.answeredAt != 0;
        return answered;
    }
    bool done()
    {
        // Returns the wait's result so a timeout fails the caller's QVERIFY instead of hanging.
        return waitUntil([this] { return downloads.pendingCount() == 0; });
    }
    // The attempt failed and the next one waits for its time.
    bool retryDueIn(qint64 ms)
    {
        // Exact equality: the next scheduled item must be due in precisely this many milliseconds.
        return waitUntil([&] { return clock().nextDueIn() == ms; });
    }
};

} // namespace

class TestMediaDownloads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pictureGetsItsThumbnail_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("thumbnail");
        QTest::addColumn<double>("orientation");
        // The thumbnail keeps the picture's aspect: 600x800 gives 60x80 with orientation 1, and
        // 800x600 gives 80x60 with orientation 2.
        QTest::newRow("portrait 600 x 800") << png(600, 800) << QSize(60, 80) << 1.0;
        QTest::newRow("landscape 800 x 600") << png(800, 600) << QSize(80, 60) << 2.0;
        QTest::newRow("square") << png(500, 500) << QSize(60, 80) << 1.0;
        // Bytes that do not decode are still stored unchanged, and they get the portrait-sized
        // thumbnail.
        QTest::newRow("not a picture") << QByteArray("not a picture at all") << QSize(60, 80) << 1.0;
    }

    void pictureGetsItsThumbnail()
    {
        QFETCH(QByteArray, file);
        QFETCH(QSize, thumbnail);
        QFETCH(double, orientation);
        Fixture f;
        f.service.service().addFile("p1", MediaDownload::Picture, file, "image/png");
        f.downloads.downloadMedia(picture("p1"), f.row);
        QVERIFY(f.messages().isEmpty()); // nothing until the file is here
        // done() fails if pendingCount never reaches zero, so the lines below see the finished
        // state.
        QVERIFY(f.done());
        QCOMPARE(f.messages().size(), 1);
        const auto added = f.messages().first();
        QCOMPARE(added->msgtype(), ChatMessage::TypePicture);
        QCOMPARE(added->msgside(), ChatMessage::SideDriver);
        QCOMPARE(added->msgcontent(), QStringLiteral("p1"));
        QCOMPARE(added->date(), 1700000000.0);
        QCOMPARE(QFileInfo(added->msglocalpath()).absolutePath(), CnHelper::getReceivedImageFolder());
        QFile stored(added->msglocalpath());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), file);
        const QImage thumb(added->msglocalpath() + MediaDownloads::kThumbnailSuffix);
        QCOMPARE(thumb.size(), thumbnail);
        QCOMPARE(added->additionalinfo(), orientation);
        QCOMPARE(added->state(), ChatMessage::StateDone);
        // The finished message has already been saved, so no unsaved changes remain in the
        // context.
        QVERIFY(!f.store.managedObjectContext()->hasChanges());
        // Observers hear of it while it is pending and before its thumbnail exists.
        QCOMPARE(f.seen.size(), 1);
        QCOMPARE(f.seen.first().state, ChatMessage::StatePending);
        QVERIFY(!f.seen.first().thumbnail);
        // The incoming-message sound plays exactly once per stored message.
        QCOMPARE(f.sound.playCount(f.message), 1);
    }

    void emptyPictureThumbnail()
    {
        const QImage thumb = MediaDownloads::createThumbnail(QImage());
        QCOMPARE(thumb.size(), QSize(60, 80));
        // An empty source still yields a 60x80 thumbnail, left fully transparent; the centre pixel
        // shows this.
        QCOMPARE(thumb.pixelColor(30, 40).alpha(), 0);
    }

    void voiceKeepsItsLength_data()
    {
        QTest::addColumn<QVariant>("length");
        QTest::addColumn<double>("stored");
        QTest::newRow("7 seconds") << QVariant(7) << 7.0;
        // A length pushed as text is converted, "12" becoming 12.0.
        QTest::newRow("as text") << QVariant("12") << 12.0;
        QTest::newRow("without length") << QVariant() << 0.0;
    }

    void voiceKeepsItsLength()
    {
        QFETCH(QVariant, length);
        QFETCH(double, stored);
        Fixture f;
        f.service.service().addFile("v1", MediaDownload::Voice, "#!AMR\n", "audio/amr");
        f.downloads.downloadMedia(voice("v1", length), f.row);
        QVERIFY(f.done());
        const auto added = f.messages().value(0);
        QVERIFY(added);
        QCOMPARE(added->msgtype(), ChatMessage::TypeVoice);
        QCOMPARE(added->msgcontent(), QStringLiteral("v1"));
        QCOMPARE(added->additionalinfo(), stored);
        QCOMPARE(QFileInfo(added->msglocalpath()).absolutePath(), CnHelper::getReceivedAudioFolder());
        // Voice messages never get a thumbnail file.
        QVERIFY(!QFile::exists(added->msglocalpath() + MediaDownloads::kThumbnailSuffix));
        QCOMPARE(added->state(), ChatMessage::StateDone);
    }

    // Tried again after 5 and 30 seconds; then the message is kept, failed and without a file.
    void failedDownloadIsTriedThriceThenKeptAsFailed_data()
    {
        // An empty optional sets no scripted reply, so the service answers with its missing-file
        // response.
        QTest::addColumn<std::optional<ScriptedReply>>("reply"); // nothing: the file is missing (404)
        QTest::newRow("missing file") << std::optional<ScriptedReply>();
        QTest::newRow("empty body") << std::optional(ScriptedReply::raw("", "image/png"));
        QTest::newRow("server error") << std::optional(ScriptedReply::raw(png(10, 10), "image/png", 500));
    }

    void failedDownloadIsTriedThriceThenKeptAsFailed()
    {
        QFETCH(std::optional<ScriptedReply>, reply);
        Fixture f;
        f.service.service().setFileReply(reply);
        f.downloads.downloadMedia(voice("v1", 4), f.row);
        // After the first failed attempt, the next one is scheduled the first retry delay ahead.
        QVERIFY(f.retryDueIn(MediaDownload::kRetryDelaysMs[0]));
        f.clock().advance(MediaDownload::kRetryDelaysMs[0]);
        QVERIFY(f.retryDueIn(MediaDownload::kRetryDelaysMs[1]));
        // No message exists between attempts; it is created only once all three have failed.
        QVERIFY(f.messages().isEmpty());
        f.clock().advance(MediaDownload::kRetryDelaysMs[1]);
        QVERIFY(f.done());
        QCOMPARE(f.answeredDownloads(), 3);
        QCOMPARE(f.messages().size(), 1);
        const auto added = f.messages().first();
        QCOMPARE(added->state(), ChatMessage::StateFailed);
        QCOMPARE(added->msglocalpath(), QString());
        QCOMPARE(added->msgcontent(), QStringLiteral("v1"));
        QCOMPARE(added->additionalinfo(), 4.0);
        // A failed download leaves no file behind in the audio folder.
        QVERIFY(QDir(CnHelper::getReceivedAudioFolder()).isEmpty());
        // Three attempts still give a single notification and a single sound.
        QCOMPARE(f.seen.size(), 1);
        QCOMPARE(f.sound.playCount(f.message), 1);
    }

    void retrySucceeds()
    {
        Fixture f;
        f.downloads.downloadMedia(picture("p1"), f.row);
        QVERIFY(f.retryDueIn(MediaDownload::kRetryDelaysMs[0]));
        // The file appears only after the first failure, so only the retry can succeed; this is
        // the two answered requests below.
        f.service.service().addFile("p1", MediaDownload::Picture, png(800, 600), "image/png");
        f.clock().advance(MediaDownload::kRetryDelaysMs[0]);
        QVERIFY(f.done());
        QCOMPARE(f.answeredDownloads(), 2);
        QCOMPARE(f.messages().value(0)->state(), ChatMessage::StateDone);
    }

    // The file id reaches the service as it was pushed; the file is named by the app, inside its folder.
    void fileIdIsEscaped()
    {
        // Slashes, a space, &, #, ? and + must all be percent-encoded so they stay inside the
        // fileId parameter.
        const QString fileId = QStringLiteral("../../a b&type=2#x?y+z");
        QVERIFY(MediaDownload::fileUrl(fileId, MediaDownload::Picture)
                    .toString(QUrl::FullyEncoded)
                    .endsWith("/taxi/f/js.do?fileId=..%2F..%2Fa%20b%26type%3D2%23x%3Fy%2Bz&type=1"));
        Fixture f;
        f.service.service().addFile(fileId, MediaDownload::Picture, png(30, 20), "image/png");
        // The raw id is stored as the message content, while the local file still lands in the
        // image folder.
        f.downloads.downloadMedia(picture(fileId), f.row);
        QVERIFY(f.done());
        const auto added = f.messages().value(0);
        QVERIFY(added);
        QCOMPARE(added->state(), ChatMessage::StateDone);
        QCOMPARE(added->msgcontent(), fileId);
        QCOMPARE(QFileInfo(added->msglocalpath()).absolutePath(), CnHelper::getReceivedImageFolder());
    }

    void downloadsAreStoredAsTheyFinish()
    {
        Fixture f;
        LocalHttpService& http = f.service.service();
        ScriptedReply held = ScriptedReply::raw(png(40, 30), "image/png");
        // A held reply is not sent until releaseHeld, which keeps the first download in flight.
        held.hold = true;
        http.setFileReply(held);
        f.downloads.downloadMedia(picture("first"), f.row);
        QVERIFY(waitUntil([&] { return http.heldCount() == 1; }));
        // Clears the scripted reply so the second request is served from the added files.
        http.setFileReply(std::nullopt);
        http.addFile("second", MediaDownload::Picture, png(30, 40), "image/png");
        f.downloads.downloadMedia(picture("second"), f.row);
        // One pending means the second download has already finished while the first is still
        // held.
        QVERIFY(waitUntil([&] { return f.downloads.pendingCount() == 1; }));
        http.releaseHeld();
        QVERIFY(f.done());
        const auto messages = f.messages();
        QCOMPARE(messages.size(), 2);
        // Messages follow completion order, not push order, so the later push comes first.
        QCOMPARE(messages[0]->msgcontent(), QStringLiteral("second"));
        QCOMPARE(messages[1]->msgcontent(), QStringLiteral("first"));
        QVERIFY(messages[0]->msglocalpath() != messages[1]->msglocalpath());
        // 30x40 is portrait (1.0) and 40x30 is landscape (2.0), which confirms each file kept its
        // own thumbnail data.
        QCOMPARE(messages[0]->additionalinfo(), 1.0);
        QCOMPARE(messages[1]->additionalinfo(), 2.0);
    }

    void orderGoneMeanwhileLeavesNothing()
    {
        Fixture f;
        LocalHttpService& http = f.service.service();
        ScriptedReply held = ScriptedReply::raw(png(40, 30), "image/png");
        held.hold = true;
        http.setFileReply(held);
        f.downloads.downloadMedia(picture("p1"), f.row);
        QVERIFY(waitUntil([&] { return http.heldCount() == 1; }));
        // The order is deleted and saved while its download is still held.
        f.store.managedObjectContext()->deleteObject(f.row);
        f.store.managedObjectContext()->save();
        http.releaseHeld();
        QVERIFY(f.done());
        QVERIFY(QDir(CnHelper::getReceivedImageFolder()).isEmpty());
        // With the order gone, the finished download writes no file and posts nothing.
        QVERIFY(f.seen.isEmpty());
    }
};

QTEST_MAIN(TestMediaDownloads)
#include "tst_mediadownloads.moc"
