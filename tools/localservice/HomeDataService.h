#pragma once

#include "tools/localservice/CityData.h"
#include "tools/localservice/ReceivedRequest.h"
#include "tools/localservice/ScriptedReply.h"

#include <QGeoCoordinate>
#include <QList>

#include <optional>

namespace lantu {

// The local test service's answers to the home screen's own commands, drawn from the city data:
//   50306  the free taxis around the asked position ("lat", "lng", map coordinates): two on each of the
//          nearest streets, a few hundred metres either way; none outside the city
//   50302  the ticker's texts for the position: how many taxis are free near it and a hint
//   50110  a client configuration: tips in steps of 5 yuan, the carpool switch, the hint and sharing texts
//   50317  this city's two home advertisements (shown 5 and 3 seconds), whose pages the service serves as
//          plain pages under "/taxi/web/ad/"; none for another city
// Kept by LocalHttpService, which asks it before its default reply. Stateless; main thread only.
class HomeDataService final
{
public:
    explicit HomeDataService(const CityData& data);

    // The port the advertisements' page addresses name.
    void setPort(quint16 port) { m_port = port; }
    // The reply to one of the commands above, or nothing for any other command.
    std::optional<ScriptedReply> reply(const ReceivedRequest& request) const;
    QList<QGeoCoordinate> taxisAround(const QGeoCoordinate& point) const;

private:
    ScriptedReply nearbyTaxis(const ReceivedRequest& request) const;
    ScriptedReply tickerTexts(const ReceivedRequest& request) const;
    ScriptedReply clientConfig(const ReceivedRequest& request) const;
    ScriptedReply advertisements(const ReceivedRequest& request) const;

    const CityData& m_data;
    quint16 m_port = 0;
};

} // namespace lantu
