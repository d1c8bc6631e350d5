#pragma once

#include "tools/localservice/CityData.h"
#include "tools/localservice/ClockSerial.h"
#include "tools/localservice/ReceivedRequest.h"
#include "tools/localservice/ScriptedReply.h"

#include <QStringList>

#include <optional>

namespace lantu {

// The local test service's answers to the publishing screen's commands:
//   10010  a dozen popular destinations of its city (landmarks, stations, malls, parks and the like, in
//          the city data's order); none for another city
//   30001  an accepted request, typed or spoken (JSON or form): a new order id "oid" and the polling
//   30015  period "pd" of 15 seconds; order ids are never handed out twice, also across starts
//          of the service (ClockSerial)
//   50312  the uploaded address histories, answered with code 0
// A refusal, once set, answers every publication with its code (2006 with its "msg", 3021, 7061, ...)
// until it is cleared; it comes before anything else scripted for those commands. Kept by
// LocalHttpService; main thread only.
class PublishingService final
{
public:
    static constexpr int kPopularCount = 12;
    static constexpr int kPollingSeconds = 15;

    struct Refusal
    {
        qint64 code = 0;
        QString msg;
    };

    explicit PublishingService(const CityData& data);

    void setRefusal(const std::optional<Refusal>& refusal) { m_refusal = refusal; }
    std::optional<Refusal> refusal() const { return m_refusal; }
    // The refusal's reply to a publication, or nothing.
    std::optional<ScriptedReply> refusalReply(const ReceivedRequest& request) const;
    // The reply to one of the commands above, or nothing for any other command.
    std::optional<ScriptedReply> reply(const ReceivedRequest& request);
    // The id of a new order, for whoever answers a publication.
    QString newOrderId() { return QString::number(m_orderNumbers.next()); }
    QStringList popularDestinations(const QString& city) const;
    // Steers the refusal from a console line: "refuse CODE [MSG]" or "refuse off"; the answer to print, or
    // nothing for a line that is not a refusal command.
    std::optional<QString> runCommand(const QString& line);

private:
    const CityData& m_data;
    std::optional<Refusal> m_refusal;
    ClockSerial m_orderNumbers { QStringLiteral("order") };
};

} // namespace lantu
