#include "tools/localservice/ScriptedDriver.h"

#include "foundation/net/ServiceCommand.h"
#include "platform/Scheduler.h"
#include "tools/localservice/LocalHttpService.h"
#include "tools/localservice/LocalPushServer.h"

#include <QBuffer>
#include <QPointer>
#include <QImage>

namespace lantu {

namespace {

const QString kOid = QStringLiteral("oid");
constexpr int kTextType = 1;
constexpr int kVoiceType = 2;
constexpr int kPictureType = 3;
// The kinds of file the file path serves.
constexpr int kPictureFile = 1;
constexpr int kVoiceFile = 2;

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
    m_http.setReplyMaker(ServiceCommand::GetOrderInfo, [this](const ReceivedRequest& request) {
        const QString orderId = request.params.value(kOid).toString();
        const auto accepted = m_accepted.constFind(orderId);
        ScriptedReply reply = accepted != m_accepted.constEnd()
            ? ScriptedReply::code(ServiceCommand::GetOrderInfo, kAcceptedState, QString(), *accepted)
            : ScriptedReply::code(ServiceCommand::GetOrderInfo, m_states.value(orderId, kWaitingState), QString(),
                QVariantMap { { kOid, orderId } });
        reply.delayMs = m_answerDelayMs;
        return reply;
    });
}

QVariantMap ScriptedDriver::acceptanceResult(const QString& orderId, const Driver& driver)
{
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
        { QStringLiteral("price"), 0 },
        { QStringLiteral("acpn"), driver.acpn },
        { QStringLiteral("goodn"), driver.goodn },
        { QStringLiteral("proinfo"), driver.proinfo },
        { QStringLiteral("countrycode"), driver.countrycode },
        // The driver takes the fare through the wallet.
        { QStringLiteral("dpchannel"), 1 },
        { QStringLiteral("pay"), QVariantList { QStringLiteral("alipay") } },
    };
}

qint64 ScriptedDriver::accept(const QString& orderId)
{
    return push(PushCommand::OrderAccepted, recordAcceptance(orderId));
}

QVariantMap ScriptedDriver::recordAcceptance(const QString& orderId)
{
    const QVariantMap result = acceptanceResult(orderId, m_driver);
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
    m_push.setHeartbeatIntervalMs(intervalMs);
    return push(PushCommand::HeartbeatInterval, { { QStringLiteral("stime"), intervalMs } });
}

void ScriptedDriver::acceptPublishedOrders(qint64 delayMs)
{
    for (const ServiceCommand cmd : { ServiceCommand::PublishOrder, ServiceCommand::PublishDateOrder }) {
        m_http.setReplyMaker(cmd, [this, cmd, delayMs](const ReceivedRequest&) {
            const QString orderId = QString::number(m_nextOrder++);
            orderPublished(orderId, delayMs);
            return ScriptedReply::code(
                cmd, 0, QString(), QVariantMap { { kOid, orderId }, { QStringLiteral("pd"), kPollingPeriodSeconds } });
        });
    }
}

void ScriptedDriver::orderPublished(const QString& orderId, qint64 delayMs)
{
    Scheduler* scheduler = Scheduler::instance();
    // An order cancelled meanwhile is taken by nobody.
    scheduler->singleShot(delayMs, this, [this, orderId] {
        if (!m_http.waiting().isCancelled(orderId))
            accept(orderId);
    });
    scheduler->singleShot(delayMs + kFirstLineDelayMs, this, [this, orderId] {
        if (!m_http.waiting().isCancelled(orderId))
            say(orderId, QStringLiteral("您好，我已接单，马上到"));
    });
}

QString ScriptedDriver::runCommand(const QString& line)
{
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    if (verb == QLatin1String("drop")) {
        m_push.closeConnection();
        return QStringLiteral("push connection closed");
    }
    const std::optional<qint64> index = consolePush(verb, words.value(1), words.mid(2).join(u' '));
    if (!index)
        return commandHelp();
    return *index < 0 ? QStringLiteral("no passenger on the push channel")
                      : QStringLiteral("pushed %1 as event %2").arg(verb).arg(*index);
}

std::optional<qint64> ScriptedDriver::consolePush(const QString& verb, const QString& argument, const QString& text)
{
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

QString ScriptedDriver::commandHelp()
{
    return QStringLiteral("commands: accept OID | say OID TEXT | system OID TEXT | picture OID | close OID | "
                          "nearby OID | status N | interval MS | drop");
}

qint64 ScriptedDriver::push(PushCommand cmd, const QVariantMap& result)
{
    return m_push.sendEvent(cmd, result);
}

QVariantMap ScriptedDriver::message(const QString& orderId, int type) const
{
    return { { kOid, orderId }, { QStringLiteral("type"), type },
        { QStringLiteral("upt"), Scheduler::instance()->now() } };
}

QString ScriptedDriver::putFile(const QByteArray& data, int type, const QByteArray& contentType)
{
    const QString fileId = QStringLiteral("file-%1").arg(m_nextFile++);
    m_http.addFile(fileId, type, data, contentType);
    return fileId;
}

} // namespace lantu
