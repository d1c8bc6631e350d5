#pragma once

#include "tools/localservice/ReceivedRequest.h"
#include "tools/localservice/ScriptedReply.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The local test service's answers for the side menus:
//   50316  the passenger's profile (rides, level title and its time stamp, points and theirs, passenger
//          type), one profile for everyone, which a test may replace (setProfile); a new passenger's, as
//          sign-in gives it, plus one ride for each order the service took a rating of
//   10031  the cities with their switches: the city data's city with the promotion code and recommended apps
//          on, and a few more with fewer switches
// Kept by LocalHttpService, which asks it before its default reply. Main thread only.
class PassengerMenuService final
{
public:
    explicit PassengerMenuService(const QString& city);

    void setProfile(const QVariantMap& profile) { m_profile = profile; }
    QVariantMap profile() const;
    // Counts a ride when the reply took the rating (30009) of an order not counted yet.
    void noteReply(const ReceivedRequest& request, const ScriptedReply& reply);
    QVariantList cities() const;
    // The reply to one of the commands above, or nothing for any other command.
    std::optional<ScriptedReply> reply(const ReceivedRequest& request) const;

    static QVariantMap defaultProfile();

private:
    QString m_city;
    QVariantMap m_profile;
    QSet<QString> m_ratedOrders;
};

} // namespace lantu
