#include "ride/NearbyTaxiState.h"

namespace lantu {

bool NearbyTaxiState::hasPosition(const QGeoCoordinate& position)
{
    return position.latitude() > kNoPosition && position.longitude() > kNoPosition;
}

bool NearbyTaxiState::isDue(const QGeoCoordinate& position) const
{
    return m_status == StatusIdle || m_lastPos.distanceTo(position) > kFarMetres;
}

void NearbyTaxiState::asked(const QGeoCoordinate& position)
{
    m_status = StatusInFlight;
    m_lastPos = position;
}

bool NearbyTaxiState::networkFailure()
{
    if (m_status != StatusInFlight)
        return false;
    m_status = StatusIdle;
    return true;
}

} // namespace lantu
