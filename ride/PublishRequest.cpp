/*
 * Turns the publishing screen's inputs into a ride request and reads the service's answers. The
 * typed addresses are checked first. withPublishKeys then writes the request record, and command
 * picks the immediate or the booked command. published reads a reply and failure reads an error,
 * mapping service codes to what the screen shows.
 */
#include "ride/PublishRequest.h"

#include "foundation/CnHelper.h"
#include "foundation/net/ServiceError.h"
#include "platform/Localization.h"
#include "ride/BookingClock.h"

namespace lantu {

namespace {

constexpr qint64 kServiceMessageCode = 2006;
constexpr qint64 kBookingTimeCodes[] = { 3021, 3022 };
constexpr qint64 kVoiceCityCode = 7061;

bool isPublishCommand(ServiceCommand cmd)
{
    return cmd == ServiceCommand::PublishOrder || cmd == ServiceCommand::PublishDateOrder;
}

// Consulted only for errors of the two publish commands: 2006 gives ServiceMessage, 3021 or 3022
// gives BookingTimeToast, 7061 gives VoiceCityToast, and any other code gives PublishFailedToast.
PublishRequest::Failure publishFailure(qint64 code)
{
    using F = PublishRequest::Failure;
    if (code == kServiceMessageCode)
        return F::ServiceMessage;
    for (const qint64 booking : kBookingTimeCodes) {
        if (code == booking)
            return F::BookingTimeToast;
    }
    return code == kVoiceCityCode ? F::VoiceCityToast : F::PublishFailedToast;
}

} // namespace

QString PublishRequest::removeBlanks(const QString& text)
{
    QString without = text;
    return without.remove(QLatin1Char(' '));
}

std::optional<QString> PublishRequest::textModeRefusal(const QString& from, const QString& to)
{
    if (CnHelper::isEmpty(from))
        return Localization::text("请输入起始地");
    if (CnHelper::isEmpty(to))
        return Localization::text("请输入目的地");
    // Counts UTF-8 bytes, not characters: one Chinese character is three bytes and passes, while a
    // single ASCII letter is one byte and is refused. The emptiness checks run first, so an empty
    // address gets the missing-address toast.
    if (from.toUtf8().size() <= 1)
        return Localization::text("起始地名称过短");
    if (to.toUtf8().size() <= 1)
        return Localization::text("目的地名称过短");
    return std::nullopt;
}

QVariantMap PublishRequest::withPublishKeys(QVariantMap record, const Inputs& inputs)
{
    record.insert(QStringLiteral("issnd"), inputs.type == ModeVoice ? 1 : 0);
    if (!inputs.from.isEmpty())
        record.insert(QStringLiteral("from"), inputs.from);
    if (!inputs.to.isEmpty())
        record.insert(QStringLiteral("to"), inputs.to);
    const BookingClock::StartTime start
        = BookingClock::startTime(inputs.timeAfter, inputs.publishingMs, inputs.pickerMs);
    record.insert(QStringLiteral("stime"), start.stime);
    record.insert(QStringLiteral("isnormalorder"), start.isNormalOrder);
    record.insert(QStringLiteral("source"), 1);
    record.insert(QStringLiteral("price"), inputs.price);
    // "carpool" is written as 0 whatever the inputs; the passenger's carpool choice goes in "ecp".
    record.insert(QStringLiteral("carpool"), 0);
    record.insert(QStringLiteral("ecp"), inputs.carpoolEnabled ? 1 : 0);
    // Runs after the earlier "to" insert, so a spoken request always carries the fixed text in
    // place of any typed destination.
    if (inputs.type == ModeVoice)
        record.insert(QStringLiteral("to"), Localization::text("(请听语音)"));
    return record;
}

std::optional<ServiceCommand> PublishRequest::command(int type, bool immediate)
{
    if (type != ModeText && type != ModeVoice)
        return std::nullopt;
    return immediate ? ServiceCommand::PublishOrder : ServiceCommand::PublishDateOrder;
}

// A reply without a "result" map reads as an empty map, so the order id is empty and nothing is
// returned; a missing "pd" reads 0, meaning no polling.
std::optional<PublishRequest::Published> PublishRequest::published(const QVariantMap& reply)
{
    const QVariantMap result = reply.value(QStringLiteral("result")).toMap();
    const QString orderId = result.value(QStringLiteral("oid")).toString();
    if (orderId.isEmpty())
        return std::nullopt;
    return Published { orderId, result.value(QStringLiteral("pd")).toInt() };
}

PublishRequest::Failure PublishRequest::failure(const Error& error)
{
    // The order matters: network trouble and a rejected session win over any command-specific
    // code, and only then does the failed command choose the mapping.
    if (ServiceError::isNetworkTrouble(error))
        return Failure::NetworkToast;
    if (ServiceError::isRejectedSession(error))
        return Failure::InvalidToken;
    const ServiceCommand cmd = ServiceError::replyCommand(error);
    if (isPublishCommand(cmd))
        return publishFailure(error.code);
    return cmd == ServiceCommand::GetDestList ? Failure::PopularDestinations : Failure::None;
}

QVariantList PublishRequest::uploadablePickUps(const QVariantList& historyList)
{
    QVariantList entries;
    for (const QVariant& entry : historyList) {
        // An entry that is not a map has no text and is dropped; kept entries go through whole and
        // in their original order.
        const QString text = entry.toMap().value(QStringLiteral("addr")).toString();
        if (!text.isEmpty() && text != kHistoryPlaceholder)
            entries.append(entry);
    }
    return entries;
}

} // namespace lantu
