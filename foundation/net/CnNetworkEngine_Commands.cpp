// The command table: one operation per command of the service, each with its request kind and keys.

#include "foundation/net/CnNetworkEngine.h"

#include "foundation/CnHelper.h"
#include "foundation/CnLoginInfo.h"
#include "foundation/net/GaoDeRequest.h"
#include "foundation/net/ServiceSettings.h"
#include "platform/DeviceInfo.h"

#include <QUrl>

namespace lantu {

namespace {

const QString kPid = QStringLiteral("pid");
const QString kMob = QStringLiteral("mob");
const QString kSourceKey = QStringLiteral("source");

void putText(QVariantMap& params, const QString& key, const QString& value)
{
    if (!value.isNull())
        params.insert(key, value);
}

void putList(QVariantMap& params, const QString& key, const std::optional<QVariantList>& list)
{
    if (list)
        params.insert(key, *list);
}

QVariantMap withPid(QVariantMap params = {})
{
    putText(params, kPid, CnLoginInfo::instance()->uid());
    return params;
}

QVariantMap withOwnMobile(QVariantMap params)
{
    putText(params, kMob, CnLoginInfo::instance()->mobile());
    return params;
}

// The device's entries win over a caller's key of the same name, as a dictionary merge would.
QVariantMap withDevice(QVariantMap params)
{
    const QVariantMap device = CnHelper::deviceInfo();
    for (auto it = device.constBegin(); it != device.constEnd(); ++it)
        params.insert(it.key(), it.value());
    return params;
}

QVariantMap withSource(QVariantMap params)
{
    params.insert(kSourceKey, CnNetworkEngine::kSource);
    return params;
}

QVariantMap withBuild(QVariantMap params)
{
    const DeviceInfo* device = DeviceInfo::instance();
    params.insert(QStringLiteral("hw"), device->model());
    params.insert(QStringLiteral("cliver"), device->bundleVersion());
    return params;
}

QVariantMap spokenOrder(const QVariantMap& order)
{
    QVariantMap copy = order;
    copy.insert(QStringLiteral("type"), 2);
    return copy;
}

QString encodedQueryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, ","));
}

} // namespace

CnAPIRequest* CnNetworkEngine::loginPasswordDelegate(const QString& mobile, const QString& password, QObject* asker)
{
    QVariantMap params;
    putText(params, kMob, mobile);
    putText(params, QStringLiteral("pwd"), password);
    return issuePublicCommandParamDelegate(10001, withDevice(withSource(params)), asker);
}

CnAPIRequest* CnNetworkEngine::verifyMobileDelegate(const QVariantMap& dict, QObject* asker)
{
    return issuePublicCommandParamDelegate(10002, dict, asker);
}

CnAPIRequest* CnNetworkEngine::verifyCodeDelegate(const QVariantMap& dict, QObject* asker)
{
    return issuePublicCommandParamDelegate(10003, withDevice(dict), asker);
}

CnAPIRequest* CnNetworkEngine::checkUpdateDelegate(const QString& city, QObject* asker)
{
    QVariantMap params;
    putText(params, QStringLiteral("city"), city);
    return issuePublicCommandParamDelegate(10007, withSource(withDevice(withOwnMobile(params))), asker);
}

CnAPIRequest* CnNetworkEngine::getDestListDelegate(const QString& city, QObject* asker)
{
    QVariantMap params;
    putText(params, QStringLiteral("city"), city);
    params.insert(QStringLiteral("uuid"), CnHelper::getUserUUID());
    return issuePublicCommandParamDelegate(10010, params, asker);
}

CnAPIRequest* CnNetworkEngine::doSystemMsgActionDelegate(const QVariantMap& dict, QObject* asker)
{
    return issuePublicCommandParamDelegate(10011, dict, asker);
}

CnAPIRequest* CnNetworkEngine::uploadCrashLogDelegate(const QVariantMap& dict, QObject* asker)
{
    return issuePublicCommandParamDelegate(10016, dict, asker);
}

CnAPIRequest* CnNetworkEngine::uploadEventLogDelegate(const QString& event, const QString& log, QObject* asker)
{
    QVariantMap params;
    const QVariant idx = CnLoginInfo::instance()->idx();
    if (!CnHelper::isNull(idx))
        params.insert(QStringLiteral("idx"), idx);
    putText(params, QStringLiteral("event"), event);
    putText(params, QStringLiteral("log"), log);
    return issuePublicCommandParamDelegate(10017, params, asker);
}

CnAPIRequest* CnNetworkEngine::getVerifyCodeDelegate(const QString& mobile, QObject* asker)
{
    QVariantMap params;
    putText(params, kMob, mobile);
    return issuePublicCommandParamDelegate(10020, withDevice(params), asker);
}

CnAPIRequest* CnNetworkEngine::startUseDelegate(const QVariantMap& dict, QObject* asker)
{
    return issuePublicCommandParamDelegate(10022, withDevice(dict), asker);
}

CnAPIRequest* CnNetworkEngine::getCityConfig(QObject* asker)
{
    return issuePublicCommandParamDelegate(10031, std::nullopt, asker);
}

CnAPIRequest* CnNetworkEngine::verifyAliQuickLoginWithUserIdDelegate(
    const QString& token, const QString& userId, QObject* asker)
{
    QVariantMap params;
    putText(params, QStringLiteral("token"), token);
    putText(params, QStringLiteral("userid"), userId);
    return issuePublicCommandParamDelegate(10033, withDevice(params), asker);
}

CnAPIRequest* CnNetworkEngine::getAliWapLoginParam(QObject* asker)
{
    return issuePublicCommandParamDelegate(10034, withSource(withDevice({})), asker);
}

CnAPIRequest* CnNetworkEngine::aliWalletCallbackLoginDelegate(const QVariantMap& callback, QObject* asker)
{
    static const QList<QPair<QString, QString>> renamed {
        { QStringLiteral("app_id"), QStringLiteral("appid") },
        { QStringLiteral("version"), QStringLiteral("ver") },
        { QStringLiteral("alipay_client_version"), QStringLiteral("aliver") },
        { QStringLiteral("alipay_user_id"), QStringLiteral("aliuid") },
        { QStringLiteral("auth_code"), QStringLiteral("authcode") },
    };
    QVariantMap params;
    for (const auto& [from, to] : renamed) {
        const auto value = callback.constFind(from);
        if (value != callback.constEnd() && !CnHelper::isNull(*value))
            params.insert(to, *value);
    }
    return issuePublicCommandParamDelegate(10044, withSource(withDevice(params)), asker);
}

CnAPIRequest* CnNetworkEngine::verifyTokenDelegate(const QString& uid, QObject* asker)
{
    QVariantMap params;
    putText(params, kPid, uid);
    return issueUserCommandParamDelegate(20001, withSource(withDevice(params)), asker);
}

CnAPIRequest* CnNetworkEngine::setNameDelegate(const QString& name, QObject* asker)
{
    QVariantMap params = withPid();
    putText(params, QStringLiteral("name"), name);
    return issueUserCommandParamDelegate(20002, params, asker);
}

CnAPIRequest* CnNetworkEngine::publishOrderDelegate(const QVariantMap& order, QObject* asker)
{
    return issueUserCommandParamDelegate(30001, checkDestinationCoodinate(order), asker);
}

CnAPIRequest* CnNetworkEngine::publishAudioOrderFileDelegate(
    const QVariantMap& order, const QString& file, QObject* asker)
{
    return issueMessageCommandParamFileDelegate(30001, spokenOrder(order), file, asker);
}

CnAPIRequest* CnNetworkEngine::cancelOrderDelegate(const QVariantMap& dict, QObject* asker)
{
    return issueUserCommandParamDelegate(30002, dict, asker);
}

CnAPIRequest* CnNetworkEngine::sendMessageFileDelegateWithInfo(
    const QVariantMap& dict, const QString& file, QObject* asker, const QVariantMap& info)
{
    return issueMessageCommandParamFileDelegateWithInfo(30008, dict, file, asker, info);
}

CnAPIRequest* CnNetworkEngine::commentServiceDelegateWithInfo(
    const QVariantMap& dict, QObject* asker, const QVariantMap& info)
{
    return issueUserCommandParamDelegateWithInfo(30009, dict, asker, info);
}

CnAPIRequest* CnNetworkEngine::closeOrderDelegateWithInfo(
    const QVariantMap& dict, QObject* asker, const QVariantMap& info)
{
    return issueUserCommandParamDelegateWithInfo(30010, dict, asker, info);
}

CnAPIRequest* CnNetworkEngine::getDriverLocationDelegate(const QString& orderId, QObject* asker)
{
    QVariantMap params = withPid();
    putText(params, QStringLiteral("oid"), orderId);
    return issueUserCommandParamDelegate(30014, params, asker);
}

CnAPIRequest* CnNetworkEngine::publishDateOrderDelegate(const QVariantMap& order, QObject* asker)
{
    return issueUserCommandParamDelegate(30015, checkDestinationCoodinate(order), asker);
}

CnAPIRequest* CnNetworkEngine::publishAudioDateOrderFileDelegate(
    const QVariantMap& order, const QString& file, QObject* asker)
{
    return issueMessageCommandParamFileDelegate(30015, checkDestinationCoodinate(spokenOrder(order)), file, asker);
}

CnAPIRequest* CnNetworkEngine::uploadLocationLngDelegate(double lat, double lng, QObject* asker)
{
    QVariantMap params = withPid();
    params.insert(QStringLiteral("lat"), lat);
    params.insert(QStringLiteral("lng"), lng);
    return issueUserCommandParamDelegate(50005, params, asker);
}

CnAPIRequest* CnNetworkEngine::clientConfigDelegate(const QString& city, QObject* asker)
{
    QVariantMap params = withPid();
    putText(params, QStringLiteral("city"), city);
    return issuePublicCommandParamDelegate(50110, params, asker);
}

CnAPIRequest* CnNetworkEngine::getPayOrderInfoDriverIdPayMoneyPayChannelChantypeDelegate(const QString& orderId,
    const QString& driverId, const QString& payMoney, const QVariant& payChannel, int chantype, QObject* asker)
{
    QVariantMap params = withPid();
    putText(params, QStringLiteral("did"), driverId);
    putText(params, QStringLiteral("oid"), orderId);
    putText(params, QStringLiteral("money"), payMoney);
    if (!CnHelper::isNull(payChannel))
        params.insert(QStringLiteral("pchannel"), payChannel);
    params.insert(QStringLiteral("chantype"), chantype);
    return issueUserCommandParamDelegate(50300, withBuild(params), asker);
}

CnAPIRequest* CnNetworkEngine::responsePayOrderInfoDriverIdPayResultDelegate(
    const QString& orderId, const QString& driverId, const QString& payResult, QObject* asker)
{
    QVariantMap params = withPid();
    putText(params, QStringLiteral("did"), driverId);
    putText(params, QStringLiteral("oid"), orderId);
    putText(params, QStringLiteral("pres"), payResult);
    return issueUserCommandParamDelegate(50301, withBuild(params), asker);
}

CnAPIRequest* CnNetworkEngine::getInfoTextBeforePubDelegate(const QVariantMap& dict, QObject* asker)
{
    return issuePublicCommandParamDelegate(50302, dict, asker);
}

CnAPIRequest* CnNetworkEngine::getNearbyDriversDelegate(const QVariantMap& dict, QObject* asker)
{
    return issueUserCommandParamDelegate(50303, dict, asker);
}

CnAPIRequest* CnNetworkEngine::setPriceDelegate(const QVariantMap& dict, QObject* asker)
{
    return issueUserCommandParamDelegate(50305, dict, asker);
}

CnAPIRequest* CnNetworkEngine::getNearbyDriversBeforeParamDelegate(int cmd, const QVariantMap& dict, QObject* asker)
{
    return issuePublicCommandParamDelegate(cmd, dict, asker);
}

CnAPIRequest* CnNetworkEngine::getShareInfoDelegate(const QVariantMap& dict, QObject* asker)
{
    return issueUserCommandParamDelegate(50307, dict, asker);
}

CnAPIRequest* CnNetworkEngine::getOrderInfoDelegateWithInfo(
    const QVariantMap& dict, QObject* asker, const QVariantMap& info)
{
    return issueUserCommandParamDelegateWithInfo(50309, dict, asker, info);
}

CnAPIRequest* CnNetworkEngine::reportGpsAfterCommentingDriverIdLatLngDelegate(
    const QString& orderId, const QString& driverId, double lat, double lng, QObject* asker)
{
    QVariantMap params = withPid();
    putText(params, QStringLiteral("did"), driverId);
    putText(params, QStringLiteral("oid"), orderId);
    params.insert(QStringLiteral("lat"), lat);
    params.insert(QStringLiteral("lng"), lng);
    return issueUserCommandParamDelegate(50310, params, asker);
}

CnAPIRequest* CnNetworkEngine::uploadMyFromToWithToArrayDelegate(
    const std::optional<QVariantList>& fromArray, const std::optional<QVariantList>& toArray, QObject* asker)
{
    QVariantMap params = withPid();
    putList(params, QStringLiteral("fromarray"), fromArray);
    putList(params, QStringLiteral("toarray"), toArray);
    return issueUserCommandParamDelegate(50312, params, asker);
}

CnAPIRequest* CnNetworkEngine::downloadMyFromTo(QObject* asker)
{
    return issueUserCommandParamDelegate(50313, withPid(), asker);
}

CnAPIRequest* CnNetworkEngine::uploadQuickTaxiWithWorkArrayWithFreqArrayDelegate(
    const std::optional<QVariantList>& home, const std::optional<QVariantList>& workArray,
    const std::optional<QVariantList>& freqArray, QObject* asker)
{
    QVariantMap params = withPid();
    putList(params, QStringLiteral("homecfg"), home);
    putList(params, QStringLiteral("workarray"), workArray);
    putList(params, QStringLiteral("freqarray"), freqArray);
    return issueUserCommandParamDelegate(50314, params, asker);
}

CnAPIRequest* CnNetworkEngine::downloadQuickTaxi(QObject* asker)
{
    return issueUserCommandParamDelegate(50315, withPid(), asker);
}

CnAPIRequest* CnNetworkEngine::getUserProfile(QObject* asker)
{
    return issueUserCommandParamDelegate(50316, withPid(), asker);
}

CnAPIRequest* CnNetworkEngine::getAdHomeDelegate(const QVariantMap& dict, QObject* asker)
{
    return issuePublicCommandParamDelegate(50317, dict, asker);
}

CnAPIRequest* CnNetworkEngine::getAdCatchOrdersDelegate(const QVariantMap& dict, QObject* asker)
{
    return issuePublicCommandParamDelegate(50318, dict, asker);
}

CnAPIRequest* CnNetworkEngine::uploadAdFeedbackDelegate(const QVariantList& list, QObject* asker)
{
    QVariantMap params;
    const QString uid = CnLoginInfo::instance()->uid();
    if (!CnHelper::isEmpty(uid))
        params.insert(kPid, uid);
    params.insert(QStringLiteral("advreply"), list);
    return issuePublicCommandParamDelegate(50319, params, asker);
}

CnAPIRequest* CnNetworkEngine::contactShareWithTextDelegate(const QString& numbers, const QString& text, QObject* asker)
{
    QVariantMap params = withOwnMobile(withPid());
    putText(params, QStringLiteral("tmobs"), numbers);
    putText(params, QStringLiteral("sharecontent"), text);
    return issueUserCommandParamDelegate(50320, params, asker);
}

GaoDeRequest* CnNetworkEngine::reverseCodeForGaodeWithLatDelegate(double lng, double lat, QObject* asker)
{
    // asprintf formats in the C locale, so the decimal separator is always a point.
    const QString location = QString::asprintf("%0.6f,%0.6f", lng, lat);
    const QString text = QStringLiteral("http://%1:%2/v3/geocode/regeo?location=%3&extensions=all&output=json&key=%4"
                                        "&coordsys=gps")
                             .arg(ServiceSettings::regeoHost(), ServiceSettings::regeoPort(),
                                 encodedQueryValue(location), encodedQueryValue(ServiceSettings::regeoKey()));
    auto* request = new GaoDeRequest(QUrl(text, QUrl::StrictMode));
    request->setCnNetworkDelegate(asker);
    request->start();
    return request;
}

} // namespace lantu
