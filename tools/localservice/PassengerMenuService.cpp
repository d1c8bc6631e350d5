#include "tools/localservice/PassengerMenuService.h"

namespace lantu {

PassengerMenuService::PassengerMenuService(const QString& city)
    : m_city(city)
    , m_profile(defaultProfile())
{
}

QVariantMap PassengerMenuService::defaultProfile()
{
    return { { QStringLiteral("taxicount"), 12 }, { QStringLiteral("title"), QStringLiteral("白银乘客") },
        { QStringLiteral("levelts"), qint64(1765400000000) }, { QStringLiteral("credit"), 260 },
        { QStringLiteral("creditts"), qint64(1765400000000) }, { QStringLiteral("ptype"), 4 } };
}

QVariantList PassengerMenuService::cities() const
{
    const auto city = [](const QString& name, int voice, int code, int apps) {
        return QVariantMap { { QStringLiteral("cityname"), name }, { QStringLiteral("voiceorder"), voice },
            { QStringLiteral("activecode"), code }, { QStringLiteral("recapp"), apps } };
    };
    return { city(m_city, 1, 1, 1), city(QStringLiteral("北京"), 1, 0, 1), city(QStringLiteral("上海"), 0, 0, 0),
        city(QStringLiteral("广州"), 1, 1, 0) };
}

std::optional<ScriptedReply> PassengerMenuService::reply(const ReceivedRequest& request) const
{
    switch (request.cmd) {
    case ServiceCommand::GetUserProfile:
        return ScriptedReply::code(request.cmd, 0, QString(), m_profile);
    case ServiceCommand::GetCityConfig:
        return ScriptedReply::code(request.cmd, 0, QString(), QVariantMap { { QStringLiteral("cityinfo"), cities() } });
    default:
        return std::nullopt;
    }
}

} // namespace lantu
