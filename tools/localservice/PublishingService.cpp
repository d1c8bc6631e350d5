/*
 * Answers the publishing screen's commands and holds an optional refusal for publications.
 * refusalReply() is separate from reply(), so the caller must ask it first for a refusal to
 * override accepting the order. runCommand() sets or clears the refusal from a console line. Order
 * ids come from a ClockSerial named "order".
 */
#include "tools/localservice/PublishingService.h"

namespace lantu {

namespace {

bool isPublication(ServiceCommand cmd)
{
    return cmd == ServiceCommand::PublishOrder || cmd == ServiceCommand::PublishDateOrder;
}

// Six kinds count as popular; metro, school, office and residential fall through to false.
bool isPopular(CityData::PlaceKind kind)
{
    switch (kind) {
    case CityData::PlaceKind::Landmark:
    case CityData::PlaceKind::Park:
    case CityData::PlaceKind::Station:
    case CityData::PlaceKind::Hospital:
    case CityData::PlaceKind::Hotel:
    case CityData::PlaceKind::Mall:
        return true;
    case CityData::PlaceKind::Metro:
    case CityData::PlaceKind::School:
    case CityData::PlaceKind::Office:
    case CityData::PlaceKind::Residential:
        break;
    }
    return false;
}

} // namespace

PublishingService::PublishingService(const CityData& data)
    : m_data(data)
{
}

std::optional<ScriptedReply> PublishingService::refusalReply(const ReceivedRequest& request) const
{
    if (!m_refusal || !isPublication(request.cmd))
        return std::nullopt;
    // Carries the refusal's code and its message, which may be empty.
    return ScriptedReply::code(request.cmd, m_refusal->code, m_refusal->msg);
}

std::optional<ScriptedReply> PublishingService::reply(const ReceivedRequest& request)
{
    switch (request.cmd) {
    case ServiceCommand::GetDestList:
        return ScriptedReply::code(request.cmd, 0, QString(),
            QVariant(popularDestinations(request.params.value(QStringLiteral("city")).toString())));
    case ServiceCommand::PublishOrder:
    case ServiceCommand::PublishDateOrder:
        return ScriptedReply::code(request.cmd, 0, QString(),
            QVariantMap { { QStringLiteral("oid"), newOrderId() }, { QStringLiteral("pd"), kPollingSeconds } });
    case ServiceCommand::UploadMyFromTo:
        return ScriptedReply::code(request.cmd, 0);
    default:
        return std::nullopt;
    }
}

QStringList PublishingService::popularDestinations(const QString& city) const
{
    QStringList names;
    // Another city gets an empty list rather than an error.
    if (!m_data.isCity(city))
        return names;
    for (const CityData::Place& place : m_data.places()) {
        // Stops at 12. A name already listed is skipped, so two places with the same name take one
        // slot.
        if (names.size() == kPopularCount)
            break;
        if (isPopular(place.kind) && !names.contains(place.name))
            names.append(place.name);
    }
    return names;
}

std::optional<QString> PublishingService::runCommand(const QString& line)
{
    // simplified() collapses whitespace, so "  refuse  2006  no cars " gives refuse, 2006, no and
    // cars.
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    // A bare "refuse" is not treated as a command.
    if (words.value(0) != QLatin1String("refuse") || words.size() < 2)
        return std::nullopt;
    if (words.at(1) == QLatin1String("off")) {
        m_refusal.reset();
        return QStringLiteral("publications accepted again");
    }
    bool isNumber = false;
    const qint64 code = words.at(1).toLongLong(&isNumber);
    // A non-number and 0 are both rejected; 0 is the code accepted publications carry.
    if (!isNumber || code == 0)
        return std::nullopt;
    // The remaining words, joined by single spaces, become the message ("no cars"). A new refusal
    // replaces any earlier one.
    m_refusal = Refusal { code, words.mid(2).join(u' ') };
    return QStringLiteral("publications refused with code %1").arg(code);
}

} // namespace lantu
