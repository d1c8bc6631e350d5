/*
 * Builds the side-menu replies. reply() answers only the profile and city commands. The profile is
 * a stored map whose ride count is raised by the distinct orders whose rating noteReply() saw
 * succeed, so the caller must pass every reply through noteReply(). setProfile() replaces the base
 * map but keeps the counted orders.
 */
#include "tools/localservice/PassengerMenuService.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace lantu {

PassengerMenuService::PassengerMenuService(const QString& city)
    : m_city(city)
    , m_profile(defaultProfile())
{
}

QVariantMap PassengerMenuService::defaultProfile()
{
    return { { QStringLiteral("taxicount"), 0 }, { QStringLiteral("title"), QStringLiteral("普通会员") },
        { QStringLiteral("levelts"), qint64(1765400000000) }, { QStringLiteral("credit"), 100 },
        { QStringLiteral("creditts"), qint64(1765400000000) }, { QStringLiteral("ptype"), 1 } };
}

QVariantMap PassengerMenuService::profile() const
{
    QVariantMap profile = m_profile;
    // Only a profile that has a taxicount entry is raised: taxicount 2 with three rated orders
    // gives 5. A profile set without that entry comes back unchanged.
    const auto rides = profile.constFind(QStringLiteral("taxicount"));
    if (rides != profile.constEnd())
        profile.insert(QStringLiteral("taxicount"), rides->toLongLong() + m_ratedOrders.size());
    return profile;
}

void PassengerMenuService::noteReply(const ReceivedRequest& request, const ScriptedReply& reply)
{
    // Only HTTP 200 replies to the rating command can count.
    if (request.cmd != ServiceCommand::CommentService || reply.status != 200)
        return;
    const QJsonObject body = QJsonDocument::fromJson(reply.body).object();
    const QString orderId = request.params.value(QStringLiteral("oid")).toString();
    // The body's code must be 0, with a missing code reading -1, and the order id must not be
    // empty. The set ignores an order rated twice.
    if (body.value(QStringLiteral("code")).toInteger(-1) == 0 && !orderId.isEmpty())
        m_ratedOrders.insert(orderId);
}

QVariantList PassengerMenuService::cities() const
{
    const auto city = [](const QString& name, int voice, int code, int apps) {
        return QVariantMap { { QStringLiteral("cityname"), name }, { QStringLiteral("voiceorder"), voice },
            { QStringLiteral("activecode"), code }, { QStringLiteral("recapp"), apps } };
    };
    // The service's own city comes first with all three switches on; the other three are fixed.
    return { city(m_city, 1, 1, 1), city(QStringLiteral("北京"), 1, 0, 1), city(QStringLiteral("上海"), 0, 0, 0),
        city(QStringLiteral("广州"), 1, 1, 0) };
}

std::optional<ScriptedReply> PassengerMenuService::reply(const ReceivedRequest& request) const
{
    switch (request.cmd) {
    case ServiceCommand::GetUserProfile:
        return ScriptedReply::code(request.cmd, 0, QString(), profile());
    case ServiceCommand::GetCityConfig:
        return ScriptedReply::code(request.cmd, 0, QString(), QVariantMap { { QStringLiteral("cityinfo"), cities() } });
    default:
        return std::nullopt;
    }
}

} // namespace lantu
