/*
 * Plays the driver side of the local test service. The constructor hooks callbacks into the HTTP
 * service's waiting part and installs the reply for the order-state poll. All of them, and the
 * push methods, share m_accepted, the acceptance record per order, so the poll, the pushes and the
 * waiting service agree on which orders are taken. Each push builds a result map and sends it
 * through push() to the push server, which gives back the event index. acceptPublishedOrders
 * starts the automatic driver: orderHeardOf arms one timer per order, orderDue then accepts or
 * closes it, and runCommand turns console lines into steering changes or pushes.
 */
#include "tools/localservice/ScriptedDriver.h"

#include "foundation/net/ServiceCommand.h"
#include "platform/Scheduler.h"
#include "tools/localservice/LocalHttpService.h"
#include "tools/localservice/LocalPushServer.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>

namespace lantu {

namespace {

// Key of the order id in every result map.
const QString kOid = QStringLiteral("oid");
// Message types carried in "type": 1 text, 2 voice, 3 picture. The file kinds below number picture
// and voice the other way round.
constexpr int kTextType = 1;
constexpr int kVoiceType = 2;
constexpr int kPictureType = 3;
// The kinds of file the file path serves.
constexpr int kPictureFile = 1;
constexpr int kVoiceFile = 2;

// A solid 480 by 320 PNG for the console's picture command, made fresh on each call.
QByteArray samplePicture()
{
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor(0x2e, 0x8b, 0x57));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

} // namespace

ScriptedDriver::ScriptedDriver(LocalHttpService& http, LocalPushServer& push, QObject* parent)
    : QObject(parent)
    , m_http(http)
    , m_push(push)
{
    // The service may outlive its driver.
    m_http.waiting().setAcceptanceOf([driver = QPointer<ScriptedDriver>(this)](const QString& orderId) {
        if (!driver || !driver->m_accepted.contains(orderId))
            return std::optional<QVariantMap>();
        return std::optional<QVariantMap>(driver->m_accepted.value(orderId));
    });
    // Records the acceptance at once and returns it. The push goes out now or pushDelayMs later,
    // and a delayed push is dropped if the driver is destroyed first.
    m_http.waiting().setAcceptNow([driver = QPointer<ScriptedDriver>(this)](const QString& orderId, int pushDelayMs) {
        if (!driver)
            return QVariantMap();
        const QVariantMap result = driver->recordAcceptance(orderId);
        if (pushDelayMs <= 0) {
            driver->push(PushCommand::OrderAccepted, result);
            return result;
        }
        Scheduler::instance()->singleShot(pushDelayMs, driver, [driver, result] {
            if (driver)
                driver->push(PushCommand::OrderAccepted, result);
        });
        return result;
    });
    // Lets the waiting service report the orders it hears of, so they start the playing driver's
    // timer.
    m_http.waiting().setOrderHeardOf([driver = QPointer<ScriptedDriver>(this)](const QString& orderId) {
        if (driver)
            driver->orderHeardOf(orderId);
    });
    // The poll first counts as hearing of the order. It then answers 3 with the stored acceptance,
    // else the state set for the order, else 2; an order set to 5 and not accepted answers 5 with
    // just its id.
    m_http.setReplyMaker(ServiceCommand::GetOrderInfo, [this](const ReceivedRequest& request) {
        const QString orderId = request.params.value(kOid).toString();
        orderHeardOf(orderId);
        const auto accepted = m_accepted.constFind(orderId);
        ScriptedReply reply = accepted != m_accepted.constEnd()
            ? ScriptedReply::code(ServiceCommand::GetOrderInfo, kAcceptedState, QString(), *accepted)
            : ScriptedReply::code(ServiceCommand::GetOrderInfo, m_states.value(orderId, kWaitingState), QString(),
                QVariantMap { { kOid, orderId } });
        // The same delay applies to every kind of answer, so a slow service can also be played
        // after acceptance.
        reply.delayMs = m_answerDelayMs;
        return reply;
    });
}

QVariantMap ScriptedDriver::acceptanceResult(const QString& orderId, const Driver& driver, int tip)
{
    // carpool is always 0 here, and price carries the tip passed in.
    return {
        { kOid, orderId },
        { QStringLiteral("did"), driver.did },
        { QStringLiteral("mob"), driver.mob },
        { QStringLiteral("name"), driver.name },
        { QStringLiteral("carno"), driver.carno },
        { QStringLiteral("level"), driver.level },
        { QStringLiteral("nextexp"), driver.nextexp },
        { QStringLiteral("integrity"), driver.integrity },
        { QStringLiteral("carpool"), 0 },
        { QStringLiteral("price"), tip },
        { QStringLiteral("acpn"), driver.acpn },
        { QStringLiteral("goodn"), driver.goodn },
        { QStringLiteral("proinfo"), driver.proinfo },
        { QStringLiteral("countrycode"), driver.countrycode },
        { QStringLiteral("advname"), driver.advname },
        { QStringLiteral("showtip"), driver.showtip },
        // The driver takes the fare through the wallet.
        { QStringLiteral("dpchannel"), driver.dpchannel },
        { QStringLiteral("pay"), driver.pay },
    };
}

qint64 ScriptedDriver::accept(const QString& orderId)
{
    // The acceptance is recorded even when no passenger is connected and the push returns -1, so
    // the poll still answers 3 afterwards.
    return push(PushCommand::OrderAccepted, recordAcceptance(orderId));
}

QVariantMap ScriptedDriver::recordAcceptance(const QString& orderId)
{
    // A second acceptance of the same order replaces the stored record with one carrying the
    // current tip.
    const QVariantMap result = acceptanceResult(orderId, m_driver, m_http.waiting().tipOf(orderId));
    m_accepted.insert(orderId, result);
    return result;
}

qint64 ScriptedDriver::say(const QString& orderId, const QString& text)
{
    QVariantMap result = message(orderId, kTextType);
    result.insert(QStringLiteral("txt"), text);
    return push(PushCommand::DriverMessage, result);
}

qint64 ScriptedDriver::sendVoice(const QString& orderId, const QByteArray& amr, int lengthSeconds)
{
    QVariantMap result = message(orderId, kVoiceType);
    // The file is stored before the push, so the id in the message can already be fetched.
    result.insert(QStringLiteral("snd"), putFile(amr, kVoiceFile, "audio/amr"));
    result.insert(QStringLiteral("length"), lengthSeconds);
    return push(PushCommand::DriverMessage, result);
}

qint64 ScriptedDriver::sendPicture(const QString& orderId, const QByteArray& image)
{
    QVariantMap result = message(orderId, kPictureType);
    result.insert(QStringLiteral("img"), putFile(image, kPictureFile, "image/jpeg"));
    return push(PushCommand::DriverMessage, result);
}

qint64 ScriptedDriver::sendSystemMessage(const QString& orderId, const QString& text)
{
    return push(PushCommand::SystemMessage,
        { { kOid, orderId }, { QStringLiteral("msg"), text },
            { QStringLiteral("upt"), Scheduler::instance()->now() } });
}

qint64 ScriptedDriver::sendSystemMessage(const QString& orderId, const QString& text, const QVariantList& actions)
{
    return push(PushCommand::SystemMessage,
        { { kOid, orderId }, { QStringLiteral("msg"), text }, { QStringLiteral("action"), actions },
            { QStringLiteral("upt"), Scheduler::instance()->now() } });
}

qint64 ScriptedDriver::closeOrder(const QString& orderId)
{
    return push(PushCommand::OrderClosed, { { kOid, orderId } });
}

qint64 ScriptedDriver::arriveNearby(const QString& orderId)
{
    return push(PushCommand::DriverNearby, { { kOid, orderId } });
}

qint64 ScriptedDriver::setAccountStatus(int status)
{
    return push(PushCommand::AccountStatus, { { QStringLiteral("status"), status } });
}

qint64 ScriptedDriver::setBeatInterval(qint64 intervalMs)
{
    // The push server takes the new interval before the passenger is told it under "stime".
    m_push.setHeartbeatIntervalMs(intervalMs);
    return push(PushCommand::HeartbeatInterval, { { QStringLiteral("stime"), intervalMs } });
}

void ScriptedDriver::acceptPublishedOrders(qint64 delayMs)
{
    // A delay of 0 or more starts the play. A negative one still installs the publish replies, but
    // orderHeardOf then ignores every order.
    m_acceptDelayMs = delayMs;
    for (const ServiceCommand cmd : { ServiceCommand::PublishOrder, ServiceCommand::PublishDateOrder }) {
        // Each publication gets a fresh id, arms the accept timer and is announced through
        // orderPublished. It is answered with code 0, the id and the polling period.
        m_http.setReplyMaker(cmd, [this, cmd](const ReceivedRequest&) {
            const QString orderId = m_http.publishing().newOrderId();
            orderHeardOf(orderId);
            Q_EMIT orderPublished(orderId);
            return ScriptedReply::code(
                cmd, 0, QString(), QVariantMap { { kOid, orderId }, { QStringLiteral("pd"), kPollingPeriodSeconds } });
        });
    }
}

// Each order once, and only while the driver plays: an order kept from an earlier run of the service is
// first heard of when the relaunched app asks about it.
void ScriptedDriver::orderHeardOf(const QString& orderId)
{
    // A negative delay means no play. An order already timed, or already accepted (for instance
    // from the console), gets no second timer.
    if (m_acceptDelayMs < 0 || orderId.isEmpty() || m_heardOf.contains(orderId) || m_accepted.contains(orderId))
        return;
    m_heardOf.insert(orderId);
    Scheduler::instance()->singleShot(m_acceptDelayMs, this, [this, orderId] { orderDue(orderId); });
}

// An order cancelled or taken meanwhile is left alone.
void ScriptedDriver::orderDue(const QString& orderId)
{
    // Checked again when the timer fires, because the passenger may cancel or the console may
    // accept during the delay.
    if (m_http.waiting().isCancelled(orderId) || m_accepted.contains(orderId))
        return;
    if (m_noDriver) {
        // With no driver about, the passenger gets the order-closed push instead of an acceptance.
        closeOrder(orderId);
        return;
    }
    accept(orderId);
    // The greeting follows kFirstLineDelayMs after the acceptance and is skipped if the order was
    // cancelled in between.
    Scheduler::instance()->singleShot(kFirstLineDelayMs, this, [this, orderId] {
        if (!m_http.waiting().isCancelled(orderId))
            say(orderId, QStringLiteral("您好，我已接单，马上到"));
    });
}

QString ScriptedDriver::runCommand(const QString& line)
{
    // Whitespace is collapsed first, so "say  187654321   到了" gives verb "say", argument
    // "187654321" and text "到了". The text joins every word after the second.
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    if (verb == QLatin1String("drop")) {
        m_push.closeConnection();
        return QStringLiteral("push connection closed");
    }
    // Steering lines are tried before pushes. A line that neither recognises, such as "race fast",
    // ends in the help text.
    if (const std::optional<QString> steered = steer(verb, words.value(1)))
        return *steered;
    const std::optional<qint64> index = consolePush(verb, words.value(1), words.mid(2).join(u' '));
    if (!index)
        return commandHelp();
    // An index of -1 from the push server means no passenger was connected.
    return *index < 0 ? QStringLiteral("no passenger on the push channel")
                      : QStringLiteral("pushed %1 as event %2").arg(verb).arg(*index);
}

std::optional<qint64> ScriptedDriver::consolePush(const QString& verb, const QString& argument, const QString& text)
{
    // Every push command needs an argument. say and system also need text, interval needs a
    // positive number, and status uses toInt, so a non-number gives 0.
    if (argument.isEmpty())
        return std::nullopt;
    if (verb == QLatin1String("accept"))
        return accept(argument);
    if (verb == QLatin1String("say") && !text.isEmpty())
        return say(argument, text);
    if (verb == QLatin1String("system") && !text.isEmpty())
        return sendSystemMessage(argument, text);
    if (verb == QLatin1String("picture"))
        return sendPicture(argument, samplePicture());
    if (verb == QLatin1String("close"))
        return closeOrder(argument);
    if (verb == QLatin1String("nearby"))
        return arriveNearby(argument);
    if (verb == QLatin1String("status"))
        return setAccountStatus(argument.toInt());
    if (verb == QLatin1String("interval") && argument.toLongLong() > 0)
        return setBeatInterval(argument.toLongLong());
    return std::nullopt;
}

std::optional<QString> ScriptedDriver::steer(const QString& verb, const QString& argument)
{
    WaitingService& waiting = m_http.waiting();
    if (verb == QLatin1String("driver") && (argument == QLatin1String("on") || argument == QLatin1String("off"))) {
        // "driver off" sets the same flag as setNoDriver(true).
        m_noDriver = argument == QLatin1String("off");
        return m_noDriver ? QStringLiteral("no driver: orders are closed after the delay")
                          : QStringLiteral("the driver takes orders after the delay");
    }
    if (verb == QLatin1String("refusal") && (argument == QLatin1String("bare") || argument == QLatin1String("full"))) {
        waiting.setBareRefusal(argument == QLatin1String("bare"));
        return waiting.bareRefusal() ? QStringLiteral("a refused cancel carries an empty result")
                                     : QStringLiteral("a refused cancel carries the acceptance");
    }
    // For "race", an argument other than push, refusal or off returns nothing here. consolePush
    // has no "race" either, so such a line ends in the help text.
    if (verb != QLatin1String("race"))
        return std::nullopt;
    if (argument == QLatin1String("push"))
        waiting.setRace(WaitingService::Race::PushFirst);
    else if (argument == QLatin1String("refusal"))
        waiting.setRace(WaitingService::Race::RefusalFirst);
    else if (argument == QLatin1String("off"))
        waiting.setRace(WaitingService::Race::Off);
    else
        return std::nullopt;
    return QStringLiteral("cancel race: %1").arg(argument);
}

QString ScriptedDriver::commandHelp()
{
    return QStringLiteral("commands: accept OID | say OID TEXT | system OID TEXT | picture OID | close OID | "
                          "nearby OID | status N | interval MS | drop | driver on|off | race push|refusal|off | "
                          "refusal bare|full");
}

qint64 ScriptedDriver::push(PushCommand cmd, const QVariantMap& result)
{
    return m_push.sendEvent(cmd, result);
}

QVariantMap ScriptedDriver::message(const QString& orderId, int type) const
{
    // Common fields of a driver message: the order id, the message type and the Scheduler's
    // current time.
    return { { kOid, orderId }, { QStringLiteral("type"), type },
        { QStringLiteral("upt"), Scheduler::instance()->now() } };
}

QString ScriptedDriver::putFile(const QByteArray& data, int type, const QByteArray& contentType)
{
    // The id is "file-" followed by the next number of m_fileNumbers. The file is registered with
    // the HTTP service under that id, type and content type.
    const QString fileId = QStringLiteral("file-%1").arg(m_fileNumbers.next());
    m_http.addFile(fileId, type, data, contentType);
    return fileId;
}

} // namespace lantu
