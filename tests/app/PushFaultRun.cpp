/*
 * Drives one seeded fault sequence against a push session. FaultRun builds the session, its event
 * handler, the downloads, a store seeded with order rows and the local services, and installs them
 * as shared instances. run opens the session, takes random steps, heals the service, and then
 * checks the events and the heartbeat cadence. Every pushed event is kept in m_sent by index, with
 * a flag for whether it was fully written. After each chunk of manual time, settle waits until
 * every complete, code-0, known event is acknowledged and the HTTP side has answered all but its
 * held-back requests.
 */
#include "tests/app/PushFaultRun.h"

#include "app/AppLifecycle.h"
#include "app/MediaDownload.h"
#include "app/MediaDownloads.h"
#include "app/MessageRinger.h"
#include "app/PushSession.h"
#include "app/PushedEvents.h"
#include "app/StoreOperations.h"
#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "foundation/AdvManager.h"
#include "foundation/net/QVSockCenter.h"
#include "platform/AppSettings.h"
#include "platform/IdleTimer.h"
#include "platform/Json.h"
#include "platform/LocalNotifications.h"
#include "platform/ShareKit.h"
#include "platform/SystemSound.h"
#include "platform/Vibration.h"
#include "tests/support/EventWait.h"
#include "tests/support/LocalServiceFixture.h"
#include "tools/localservice/LocalPushServer.h"
#include "tools/localservice/ScriptedDriver.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace lantu {

namespace {

// The signed-in passenger; every seeded history row belongs to it.
const QString kUid = QStringLiteral("1001");
const QStringList kOrders { "7001", "7002", "7003", "7004", "7005" };
// Valid intervals the service may serve; checkCadence expects a beat every interval/10000 ticks,
// so 35000 ms means every third tick.
const QList<qint64> kIntervalsMs { 10000, 20000, 35000, 60000 };
// Event indexes start beyond what a double holds exactly, so every acknowledgement shows it came back exact.
constexpr qint64 kIndexBase = 9007199254740993LL;
// letTimePass advances the manual clock in steps of at most this size and settles after each one.
constexpr qint64 kChunkMs = 1000;
// The real-time limit for each wait on acknowledgements, answers or the session opening.
constexpr int kWaitMs = 5000;
// Exclusive upper bound on the manual-clock gap between the pieces of a split write.
constexpr int kMaxGapMs = 1500;
// Long enough for a reconnection, the media downloads' last attempt and every delayed answer.
constexpr qint64 kHealMs = 45000;
// An event of a kind no client knows.
constexpr int kUnknownCommand = 8099;

// One pushed event. complete turns true once its last byte went out on the connection it began on;
// together with code 0 and a known cmd, that makes an acknowledgement required.
struct SentEvent
{
    int cmd = 0;
    int code = 0;
    QVariantMap result;
    bool complete = false;
};

// The commands the session acknowledges. kUnknownCommand and every other value must stay
// unacknowledged, which checkEvents verifies.
bool isKnownEvent(int cmd)
{
    switch (static_cast<PushCommand>(cmd)) {
    case PushCommand::OrderAccepted:
    case PushCommand::DriverMessage:
    case PushCommand::SystemMessage:
    case PushCommand::OrderClosed:
    case PushCommand::DriverNearby:
    case PushCommand::AccountStatus:
        return true;
    default:
        return false;
    }
}

// A small valid PNG served for picture messages, built once per run into m_picture.
QByteArray samplePng()
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

class FaultRun final
{
public:
    explicit FaultRun(quint32 seed);
    ~FaultRun();
    Q_DISABLE_COPY_MOVE(FaultRun)

    PushFaultOutcome run(int steps);

private:
    void step();
    void sendEvents();
    QByteArray makeEvent(qint64* index);
    QVariantMap eventResult(int kind, int* cmd);
    QByteArray garbage();
    void changeInterval();
    void dropConnection(bool reset);
    void refuseConnections();
    void slowDown();
    void write(const QByteArray& bytes, const QList<QPair<qsizetype, qint64>>& ends, bool split);
    void updateAnswering();
    void letTimePass(qint64 ms);
    void flushWrites();
    bool settle();
    bool allCompleteAcknowledged() const;
    bool httpAnswered();
    void heal();
    bool tick(bool* beat);
    bool sync();
    void checkCadence();
    void checkEvents();
    void checkStored(qint64 index, const SentEvent& event);
    QString pick(const QStringList& from);
    int serverHeartbeats() const;
    void fail(const QString& failure);

    LocalServiceFixture m_service;
    LocalPushServer m_push;
    QVSockCenter m_socket;
    IdleTimer m_idle;
    SystemSound m_sound;
    Vibration m_vibration;
    LocalNotifications m_notifications;
    AdvManager m_adverts;
    ShareKit m_share;
    StoreOperations m_store;
    BackgroundTasks m_tasks;
    PushSession m_session { {} };
    // Members are constructed in declaration order, so the lifecycle, ringer, events, downloads
    // and driver each find what they are given already built.
    AppLifecycle m_lifecycle { m_tasks, m_session, m_store };
    MessageRinger m_ringer { m_lifecycle };
    PushedEvents m_events { m_store, m_lifecycle, m_ringer };
    MediaDownloads m_downloads { m_store, m_ringer };
    ScriptedDriver m_driver { m_service.service(), m_push };
    // Context object for the request hook connection, which Qt drops when the context is
    // destroyed, and for the delayed piece writes.
    QObject m_writer;
    QRandomGenerator m_random;
    quint16 m_pushPort = 0;
    QMap<qint64, SentEvent> m_sent;
    QSet<QString> m_accepted;
    QSet<QString> m_closed;
    // Arrival times of requests that came in while HTTP answers were slowed; httpAnswered accepts
    // these as still open.
    QSet<quint64> m_delayedArrivals;
    // Pieces of writes still scheduled; while this is nonzero the push server is told not to
    // answer.
    int m_pendingPieces = 0;
    bool m_slowPush = false;
    bool m_slowHttp = false;
    bool m_filesDown = false;
    // The last valid interval the server was told to serve; checkCadence expects the session to
    // adopt it.
    qint64 m_servedIntervalMs = PushSession::kLaunchBeatIntervalSeconds * 1000;
    int m_counter = 0;
    QByteArray m_picture = samplePng();
    PushFaultOutcome m_outcome;
};

FaultRun::FaultRun(quint32 seed)
    : m_store(m_service.env().root() + QStringLiteral("/data.sqlite"))
    , m_random(seed)
{
    // Port 0 lets the system choose. The chosen port is kept so that refuseConnections and heal
    // can listen on the same one again.
    m_push.listen(0);
    m_pushPort = m_push.port();
    AppSettings::setOverride(QStringLiteral("push/port"), QString::number(m_pushPort));
    QVSockCenter::setSharedInstance(&m_socket);
    IdleTimer::setInstance(&m_idle);
    SystemSound::setInstance(&m_sound);
    Vibration::setInstance(&m_vibration);
    LocalNotifications::setInstance(&m_notifications);
    AdvManager::setSharedInstance(&m_adverts);
    ShareKit::setInstance(&m_share);
    m_service.signIn(kUid, QStringLiteral("token-1001"), 3);
    m_session.setDelegate(&m_events);
    m_events.setMediaFetcher(&m_downloads);

    LocalStore* store = m_store.managedObjectContext();
    const double day = m_service.env().scheduler().nowSeconds() + 86400;
    // One history row for each order plus the assistant's row, whose driver id is its own order
    // id, so messages for every order and for the empty id have a row to land in.
    for (const QString& orderId : kOrders + QStringList { HistroyList::kAssistantOrderId }) {
        auto row = store->insertNewObject<HistroyList>();
        row->setOrderid(orderId);
        row->setUserid(kUid);
        row->setStime(day);
        if (orderId == HistroyList::kAssistantOrderId)
            row->setDriverid(orderId);
    }
    store->save();
    // A request that arrives while HTTP is slowed is recorded by the arrival time of the last
    // received request, so settle tolerates it staying open.
    QObject::connect(&m_service.service(), &LocalHttpService::requestReceived, &m_writer, [this] {
        if (m_slowHttp)
            m_delayedArrivals.insert(m_service.service().received().last().arrivedAt);
    });
}

FaultRun::~FaultRun()
{
    // Stops the socket first, then clears the shared instances in the reverse order of their
    // installation.
    m_session.stopTcpSocket();
    m_session.setDelegate(nullptr);
    m_events.setMediaFetcher(nullptr);
    ShareKit::setInstance(nullptr);
    AdvManager::setSharedInstance(nullptr);
    LocalNotifications::setInstance(nullptr);
    Vibration::setInstance(nullptr);
    SystemSound::setInstance(nullptr);
    IdleTimer::setInstance(nullptr);
    QVSockCenter::setSharedInstance(nullptr);
}

PushFaultOutcome FaultRun::run(int steps)
{
    m_session.startTcpSocket();
    // The session must be connected and authenticated before any fault; a failure here keeps the
    // loop below from taking any step.
    if (!waitUntil([this] { return m_push.hasClient() && m_session.isTcpAuthed(); }, kWaitMs))
        fail(QStringLiteral("the session did not open"));
    // A sequence ends at its first failure: what follows would only repeat it.
    for (int i = 0; i < steps && m_outcome.failures.isEmpty(); ++i)
        step();
    // Each later stage runs only while nothing has failed, so one fault yields one failure message
    // rather than a cascade.
    if (m_outcome.failures.isEmpty())
        heal();
    if (m_outcome.failures.isEmpty())
        checkEvents();
    if (m_outcome.failures.isEmpty())
        checkCadence();
    m_outcome.held = m_outcome.failures.isEmpty();
    return m_outcome;
}

void FaultRun::step()
{
    // Rolls 0–99: 45 sends events, 10 change the interval, 8 reset, 5 close, 4 refuse connections,
    // 8 slow down, 5 toggle file 404s and 15 let 1–25 s pass; 0–2 s more pass afterwards.
    const int roll = int(m_random.bounded(100));
    if (roll < 45)
        sendEvents();
    else if (roll < 55)
        changeInterval();
    else if (roll < 63)
        dropConnection(true);
    else if (roll < 68)
        dropConnection(false);
    else if (roll < 72)
        refuseConnections();
    else if (roll < 80)
        slowDown();
    else if (roll < 85)
        m_service.service().setFileReply((m_filesDown = !m_filesDown)
                ? std::optional(ScriptedReply::raw("no such file", "text/plain", 404))
                : std::nullopt);
    else
        letTimePass(m_random.bounded(1, 26) * kChunkMs);
    letTimePass(m_random.bounded(0, 3) * kChunkMs);
}

// One to three frames in one write (events, now and then garbage, now and then one twice), split at random
// bytes a third of the time.
void FaultRun::sendEvents()
{
    // With no client there is nowhere to write. Earlier pieces are flushed first, so this write
    // never interleaves with a previous one.
    if (!m_push.hasClient())
        return;
    flushWrites();
    QByteArray bytes;
    QList<QPair<qsizetype, qint64>> ends;
    const int frames = int(m_random.bounded(1, 4));
    for (int i = 0; i < frames; ++i) {
        // One frame in six is garbage, which counts as no event and records no end.
        if (m_random.bounded(6) == 0) {
            bytes += garbage();
            continue;
        }
        qint64 index = 0;
        const QByteArray frame = PushFramer::frame(makeEvent(&index));
        // A duplicate records a second end with the same index, so the event is complete once
        // either copy has fully gone out.
        const int copies = m_random.bounded(6) == 0 ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            bytes += frame;
            ends.append({ bytes.size(), index });
        }
        ++m_outcome.events;
    }
    // One write in three is split.
    write(bytes, ends, m_random.bounded(3) == 0);
}

QByteArray FaultRun::makeEvent(qint64* index)
{
    int cmd = 0;
    // Kinds 0–10: 0–1 accept, 2–5 driver messages, 6 system message, 7 nearby, 8 account status, 9
    // closing, 10 an unknown command.
    const QVariantMap result = eventResult(int(m_random.bounded(11)), &cmd);
    // Now and then the service pushes an event with an error code, which is neither acknowledged nor handled;
    // never an acceptance, which the service would then still report as accepted.
    const bool refused = cmd != commandNumber(PushCommand::OrderAccepted) && m_random.bounded(10) == 0;
    const int code = refused ? int(m_random.bounded(1, 4)) : 0;
    *index = kIndexBase + m_push.takeEventIndex();
    // Recorded before any byte goes out, with complete still false; write marks it.
    m_sent.insert(*index, SentEvent { cmd, code, result });
    return Json::serialize(QVariantMap { { "cmd", cmd }, { "code", code }, { "idx", *index }, { "result", result } });
}

QVariantMap FaultRun::eventResult(int kind, int* cmd)
{
    const qint64 now = m_service.env().scheduler().now();
    // Orders not yet closed; pick returns an empty id when none are left.
    QStringList open = kOrders;
    open.removeIf([this](const QString& id) { return m_closed.contains(id); });
    QStringList talking = m_accepted.values();
    talking.append(QString()); // the assistant
    // QSet order can differ between runs, so sorting makes each pick depend only on the seed.
    std::sort(talking.begin(), talking.end());
    // A running tag makes each message's content unique, which lets checkStored find it.
    const QString tag = QStringLiteral("#%1").arg(++m_counter);
    switch (kind) {
    case 0:
    case 1: {
        *cmd = commandNumber(PushCommand::OrderAccepted);
        const QString orderId = pick(open);
        m_accepted.insert(orderId);
        return m_driver.recordAcceptance(orderId);
    }
    case 2:
    case 3:
        *cmd = commandNumber(PushCommand::DriverMessage);
        return { { "oid", pick(talking) }, { "type", 1 }, { "txt", QString("line " + tag) }, { "upt", now } };
    case 4:
        *cmd = commandNumber(PushCommand::DriverMessage);
        return { { "oid", pick(talking) }, { "type", 2 }, { "length", int(m_random.bounded(1, 60)) },
            { "snd", m_driver.putFile("#!AMR\n" + tag.toLatin1(), MediaDownload::Voice, "audio/amr") },
            { "upt", now } };
    case 5:
        *cmd = commandNumber(PushCommand::DriverMessage);
        return { { "oid", pick(talking) }, { "type", 3 },
            { "img", m_driver.putFile(m_picture, MediaDownload::Picture, "image/png") }, { "upt", now } };
    case 6: {
        // Only an order that has its driver, or the assistant, takes system messages.
        QStringList withDriver { QString() };
        for (const QString& orderId : kOrders) {
            const auto row = m_store.histroyItemForOrderId(orderId);
            if (row && !row->driverid().isEmpty())
                withDriver.append(orderId);
        }
        *cmd = commandNumber(PushCommand::SystemMessage);
        return { { "oid", pick(withDriver) }, { "msg", QString("notice " + tag) }, { "upt", now } };
    }
    case 7:
        *cmd = commandNumber(PushCommand::DriverNearby);
        return { { "oid", pick(kOrders) } };
    case 8:
        *cmd = commandNumber(PushCommand::AccountStatus);
        return { { "status", m_random.bounded(2) ? 1 : 4 } };
    case 9: {
        // Only an open order that has not been accepted may be closed. When none is left, the
        // event becomes a nearby event, with cmd set through kind 7.
        QStringList waiting = open;
        waiting.removeIf([this](const QString& id) { return m_accepted.contains(id); });
        if (waiting.isEmpty())
            return eventResult(7, cmd);
        *cmd = commandNumber(PushCommand::OrderClosed);
        const QString orderId = pick(waiting);
        m_closed.insert(orderId);
        return { { "oid", orderId } };
    }
    default:
        *cmd = kUnknownCommand;
        return { { "oid", pick(kOrders) } };
    }
}

QByteArray FaultRun::garbage()
{
    // Random bytes with no terminator among them, then one terminator, so the garbage ends as a
    // single frame.
    QByteArray bytes(qsizetype(m_random.bounded(1, 200)), Qt::Uninitialized);
    for (char& byte : bytes) {
        do
            byte = char(m_random.bounded(256));
        while (byte == PushFramer::kTerminator);
    }
    return bytes + PushFramer::kTerminator;
}

// A new interval through the heartbeat's answer or pushed on its own; a quarter of them are bad values,
// which the session must pass over.
void FaultRun::changeInterval()
{
    const bool valid = m_random.bounded(4) != 0;
    const QVariant value = valid ? QVariant(kIntervalsMs.at(int(m_random.bounded(kIntervalsMs.size()))))
                                 : QList<QVariant> { 0, -20000, "abc" }.at(int(m_random.bounded(3)));
    // Half the numeric values go into the server's heartbeat answers; a string value is always
    // pushed, because the server setting takes an integer. Only valid values change the expected
    // interval.
    if (m_random.bounded(2) == 0 && value.typeId() != QMetaType::QString) {
        m_push.setHeartbeatIntervalMs(value.toLongLong());
        if (valid)
            m_servedIntervalMs = value.toLongLong();
        return;
    }
    if (!m_push.hasClient())
        return;
    flushWrites();
    // Pushed without an index, so it is not kept in m_sent and needs no acknowledgement.
    const QByteArray frame = Json::serialize(QVariantMap { { "cmd", commandNumber(PushCommand::HeartbeatInterval) },
        { "code", 0 }, { "result", QVariantMap { { "stime", value } } } });
    write(PushFramer::frame(frame), {}, m_random.bounded(3) == 0);
}

// Everything that reached the session whole has been answered first; a frame still on its way is cut.
void FaultRun::dropConnection(bool reset)
{
    settle();
    ++m_outcome.faults;
    reset ? m_push.resetConnection() : m_push.closeConnection();
    // Waits out the reconnect delay plus 0–2 s so the session can reconnect before the next step.
    letTimePass(PushSession::kReconnectDelayMs + m_random.bounded(0, 3) * kChunkMs);
}

void FaultRun::refuseConnections()
{
    settle();
    ++m_outcome.faults;
    m_push.close();
    // The listener stays closed for 1–3 reconnect delays plus 500 ms, so reconnection attempts in
    // that time find no listener; one more delay then allows a reconnection.
    letTimePass(m_random.bounded(1, 4) * PushSession::kReconnectDelayMs + 500);
    if (!m_push.listen(m_pushPort))
        fail(QStringLiteral("the push server could not listen again"));
    letTimePass(PushSession::kReconnectDelayMs + kChunkMs);
}

void FaultRun::slowDown()
{
    // Every toggle counts as a fault, including one that switches slowness off. HTTP delays range
    // from 500 to 2999 ms.
    ++m_outcome.faults;
    if (m_random.bounded(2) == 0) {
        m_slowPush = !m_slowPush;
        updateAnswering();
    } else {
        m_slowHttp = !m_slowHttp;
        m_driver.setAnswerDelayMs(m_slowHttp ? int(m_random.bounded(500, 3000)) : 0);
    }
}

// Writes the bytes to the current connection, in pieces cut at random bytes a few hundred milliseconds
// apart on the manual clock when split. An event is complete once its last byte went out on the connection
// it began on; pieces for a connection that has gone are dropped. While pieces are on their way the service
// answers nothing, so no answer lands inside a frame.
void FaultRun::write(const QByteArray& bytes, const QList<QPair<qsizetype, qint64>>& ends, bool split)
{
    // When splitting, 1–4 cut points in 1..size-1 are sorted and deduplicated, and the size closes
    // the last piece. For example, 10 bytes cut at {4,4,7} go out as 0–4, 4–7 and 7–10.
    QList<qsizetype> cuts;
    if (split && bytes.size() > 1) {
        for (int i = int(m_random.bounded(1, 5)); i > 0; --i)
            cuts.append(qsizetype(m_random.bounded(1, int(bytes.size()))));
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    }
    cuts.append(bytes.size());
    // The connection count marks the connection this write began on; after a reconnect it differs,
    // and later pieces are dropped.
    const int connection = m_push.connectionCount();
    qsizetype start = 0;
    qint64 due = 0;
    for (const qsizetype cut : cuts) {
        const QByteArray piece = bytes.sliced(start, cut - start);
        const auto writePiece = [this, piece, cut, connection, ends] {
            --m_pendingPieces;
            if (m_push.connectionCount() == connection && m_push.hasClient() && m_push.sendRaw(piece)) {
                // Any end at or before this piece's cut means that frame's last byte has now gone
                // out.
                for (const auto& [end, index] : ends) {
                    if (end <= cut)
                        m_sent[index].complete = true;
                }
            }
            updateAnswering();
        };
        ++m_pendingPieces;
        // The first piece goes out at once; each later one follows 1–1499 ms after the one before
        // it on the manual clock.
        if (due == 0)
            writePiece();
        else
            Scheduler::instance()->singleShot(due, &m_writer, writePiece);
        due += m_random.bounded(1, kMaxGapMs);
        start = cut;
    }
    // Runs after scheduling, so answering stays off while pieces remain.
    updateAnswering();
}

void FaultRun::updateAnswering()
{
    m_push.setAnswering(!m_slowPush && m_pendingPieces == 0);
}

void FaultRun::letTimePass(qint64 ms)
{
    // Advances at most kChunkMs at a time, settling after each step, and stops early on a failure;
    // for example, 2500 ms goes as 1000, 1000 and 500.
    for (qint64 passed = 0; passed < ms && m_outcome.failures.isEmpty(); passed += kChunkMs) {
        m_service.env().scheduler().advance(std::min(kChunkMs, ms - passed));
        settle();
    }
}

void FaultRun::flushWrites()
{
    // Each pass moves the clock one chunk so that scheduled pieces come due.
    while (m_pendingPieces > 0 && m_outcome.failures.isEmpty())
        letTimePass(kChunkMs);
}

// Events that reached the session are answered and the service's HTTP side has answered what it got,
// but for the answers it holds back on purpose.
bool FaultRun::settle()
{
    // Delivers queued events before waiting. On a timeout it names whichever condition still
    // fails.
    QCoreApplication::processEvents();
    if (waitUntil([this] { return allCompleteAcknowledged() && httpAnswered(); }, kWaitMs))
        return true;
    fail(allCompleteAcknowledged() ? QStringLiteral("the HTTP side did not answer in time")
                                   : QStringLiteral("an event that reached the session was not acknowledged"));
    return false;
}

bool FaultRun::allCompleteAcknowledged() const
{
    const QList<qint64>& acknowledged = m_push.acknowledgedIndexes();
    for (auto it = m_sent.constBegin(); it != m_sent.constEnd(); ++it) {
        // Events that were cut short, refused with a code, or of an unknown kind need no
        // acknowledgement.
        if (it->complete && it->code == 0 && isKnownEvent(it->cmd) && !acknowledged.contains(it.key()))
            return false;
    }
    return true;
}

// The requests still open are exactly those the service holds back, and no file is on its way.
bool FaultRun::httpAnswered()
{
    // Every unanswered request must have arrived while HTTP was slowed. The engine's open requests
    // must number exactly those, and no download may be fetching.
    qsizetype heldBack = 0;
    for (const ReceivedRequest& request : m_service.service().received()) {
        if (request.answeredAt != 0)
            continue;
        if (!m_delayedArrivals.contains(request.arrivedAt))
            return false;
        ++heldBack;
    }
    return m_service.engine().requestArray().size() == heldBack && m_downloads.fetchingCount() == 0;
}

// The service behaves again: the session reconnects, delayed answers come, downloads end, closed orders go.
void FaultRun::heal()
{
    m_slowPush = false;
    m_slowHttp = false;
    m_driver.setAnswerDelayMs(0);
    m_filesDown = false;
    m_service.service().setFileReply(std::nullopt);
    // refuseConnections may have failed to listen again, so the listener is restored here if
    // needed.
    if (!m_push.isListening() && !m_push.listen(m_pushPort))
        fail(QStringLiteral("the push server could not listen again"));
    flushWrites();
    updateAnswering();
    letTimePass(kHealMs);
    // After the long wait, no request may remain open and no download may be pending.
    const bool quiet = waitUntil(
        [this] { return m_service.engine().requestArray().isEmpty() && m_downloads.pendingCount() == 0; }, kWaitMs);
    if (!quiet)
        fail(QStringLiteral("requests (%1) or downloads (%2) still pending after the service recovered")
                 .arg(m_service.engine().requestArray().size())
                 .arg(m_downloads.pendingCount()));
}

// Everything the session sent before has reached the service: an event sent now comes back acknowledged,
// and the acknowledgement travels behind the session's earlier messages.
bool FaultRun::sync()
{
    // Writes one whole nearby event, already marked complete. Its acknowledgement shows the
    // session has read everything sent before it.
    qint64 index = kIndexBase + m_push.takeEventIndex();
    const QVariantMap result { { "oid", kOrders.first() } };
    m_sent.insert(index, SentEvent { commandNumber(PushCommand::DriverNearby), 0, result, true });
    m_push.sendFrame(Json::serialize(QVariantMap {
        { "cmd", commandNumber(PushCommand::DriverNearby) }, { "code", 0 }, { "idx", index }, { "result", result } }));
    return waitUntil([&] { return m_push.acknowledgedIndexes().contains(index); }, kWaitMs);
}

// One heartbeat tick; beat says whether a heartbeat went out, and then that the service got it and the
// session read its answer.
bool FaultRun::tick(bool* beat)
{
    // Syncing before and after the tick means the heartbeat count compares only messages the
    // service has surely received.
    if (!sync())
        return false;
    const int before = serverHeartbeats();
    letTimePass(PushSession::kTickMs);
    *beat = m_session.beatRate() == 0;
    if (!sync())
        return false;
    const quint32 expected = quint32(m_servedIntervalMs / 1000);
    // On a beat there must be exactly one more heartbeat, and the session's interval must equal
    // the served one in seconds (35000 ms gives 35). Otherwise no heartbeat may be added.
    return serverHeartbeats() == before + (*beat ? 1 : 0) && (!*beat || m_session.customBeatInterval() == expected);
}

void FaultRun::checkCadence()
{
    if (!m_session.tcpActive() || !m_session.isTcpAuthed() || !m_push.hasClient() || !m_session.isHeartBeating()) {
        fail(QStringLiteral("the session is not connected and beating"));
        return;
    }
    // The interval in force reaches the session with the next heartbeat's answer.
    m_push.setHeartbeatIntervalMs(m_servedIntervalMs);
    bool beat = false;
    // Up to eight ticks are allowed for the first beat, which carries the served interval back to
    // the session.
    for (int ticks = 0; ticks < 8 && !beat; ++ticks) {
        if (!tick(&beat))
            return fail(QStringLiteral("a heartbeat was not answered"));
    }
    // The number of ticks between beats. For 35000 ms it is 3, so over six ticks beats must fall
    // at 3 and 6; for 10000 ms, at 1 and 2.
    const int period = std::max(1, int(m_servedIntervalMs / 10000));
    QList<int> beats;
    for (int i = 1; i <= 2 * period; ++i) {
        if (!tick(&beat))
            return fail(QStringLiteral("a heartbeat was not answered"));
        if (beat)
            beats.append(i);
    }
    if (beats != QList<int> { period, 2 * period })
        fail(QStringLiteral("heartbeats at ticks %1 of an interval of %2 ms")
                 .arg(QVariant::fromValue(beats).toStringList().join(u','))
                 .arg(m_servedIntervalMs));
}

void FaultRun::checkEvents()
{
    const QList<qint64>& acknowledged = m_push.acknowledgedIndexes();
    // Checks both ways: required but unacknowledged, and acknowledged but not required. Every
    // acknowledged event must also be stored.
    for (auto it = m_sent.constBegin(); it != m_sent.constEnd(); ++it) {
        const bool expected = it->complete && it->code == 0 && isKnownEvent(it->cmd);
        const bool answered = acknowledged.contains(it.key());
        if (expected && !answered)
            fail(QStringLiteral("event %1 (%2) reached the session but was not acknowledged")
                     .arg(it.key())
                     .arg(it->cmd));
        if (!expected && answered)
            fail(QStringLiteral("event %1 (%2, code %3) was acknowledged").arg(it.key()).arg(it->cmd).arg(it->code));
        if (answered)
            checkStored(it.key(), *it);
    }
    // Every acknowledged index must belong to a sent event; sync events are in m_sent too.
    for (const qint64 index : acknowledged) {
        if (!m_sent.contains(index))
            fail(QStringLiteral("an acknowledgement of %1, which was never sent").arg(index));
    }
    // The row of every accepted order must carry the scripted driver's id.
    for (const QString& orderId : m_accepted) {
        const auto row = m_store.histroyItemForOrderId(orderId);
        if (!row || row->driverid() != m_driver.driver().did)
            fail(QStringLiteral("order %1 was accepted but has no driver").arg(orderId));
    }
}

void FaultRun::checkStored(qint64 index, const SentEvent& event)
{
    const QVariantMap& result = event.result;
    QString content;
    // Driver messages are matched by their txt, snd or img value for types 1, 2 and 3, system
    // messages by their whole serialized result, and other kinds are not checked. An empty order
    // id means the assistant's row.
    if (event.cmd == commandNumber(PushCommand::DriverMessage)) {
        const int type = result.value("type").toInt();
        content = result.value(type == 1 ? "txt" : type == 2 ? "snd" : "img").toString();
    } else if (event.cmd == commandNumber(PushCommand::SystemMessage)) {
        content = QString::fromUtf8(Json::serialize(result));
    } else {
        return;
    }
    const QString orderId = result.value("oid").toString();
    const auto row = m_store.histroyItemForOrderId(orderId.isEmpty() ? HistroyList::kAssistantOrderId : orderId);
    const QList<std::shared_ptr<ChatMessage>> messages
        = row ? row->messages(m_store.managedObjectContext()) : QList<std::shared_ptr<ChatMessage>>();
    const bool stored = std::any_of(messages.begin(), messages.end(),
        [&](const std::shared_ptr<ChatMessage>& message) { return message->msgcontent() == content; });
    if (!stored)
        fail(QStringLiteral("message of event %1 acknowledged but not stored").arg(index));
}

QString FaultRun::pick(const QStringList& from)
{
    // An empty list yields an empty id without drawing from the generator.
    return from.isEmpty() ? QString() : from.at(int(m_random.bounded(from.size())));
}

int FaultRun::serverHeartbeats() const
{
    int count = 0;
    // Counts heartbeats among everything the session sent; a message that fails to parse counts as
    // none.
    for (const QByteArray& message : m_push.receivedMessages())
        count += pushCommandOf(Json::parseObject(message).value_or(QVariantMap())) == PushCommand::Heartbeat;
    return count;
}

void FaultRun::fail(const QString& failure)
{
    // Keeps each distinct failure once, in the order it first occurred.
    if (!m_outcome.failures.contains(failure))
        m_outcome.failures.append(failure);
}

} // namespace

PushFaultOutcome runPushFaultSequence(quint32 seed, int steps)
{
    FaultRun run(seed);
    return run.run(steps);
}

} // namespace lantu
