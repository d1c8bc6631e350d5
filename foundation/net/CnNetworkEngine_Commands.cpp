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

// Key for the account id: withPid fills it from the logged-in uid, while verifyTokenDelegate and
// uploadAdFeedbackDelegate set it themselves.
const QString kPid = QStringLiteral("pid");
const QString kMob = QStringLiteral("mob");
const QString kSourceKey = QStringLiteral("source");

// Skips only a null string, so QString() leaves the key out while an empty QString("") is still
// sent as an empty value.
void putText(QVariantMap& params, const QString& key, const QString& value)
{
    if (!value.isNull())
        params.insert(key, value);
}

// An absent list leaves the key out; an engaged but empty list is sent as an empty array.
void putList(QVariantMap& params, const QString& key, const std::optional<QVariantList>& list)
{
    if (list)
        params.insert(key, *list);
}

// Adds the logged-in uid under pid; QVariantMap::insert replaces a pid the caller already put in,
// and a null uid leaves the map as it was.
QVariantMap withPid(QVariantMap params = {})
{
    putText(params, kPid, CnLoginInfo::instance()->uid());
    return params;
}

// Adds the logged-in mobile under mob, replacing any mob already present; a null mobile adds
// nothing.
QVariantMap withOwnMobile(QVariantMap params)
{
    putText(params, kMob, CnLoginInfo::instance()->mobile());
    return params;
}

// The device's entries win over a caller's key of the same name, as a dictionary merge would.
QVariantMap withDevice(QVariantMap params)
{
    // The device map is read afresh on each call, so every request carries the device values of
    // that moment.
    const QVariantMap device = CnHelper::deviceInfo();
    for (auto it = device.constBegin(); it != device.constEnd(); ++it)
        params.insert(it.key(), it.value());
    return params;
}

QVariantMap withSource(QVariantMap params)
{
    // Always sets source, replacing any caller value. In a nested call the outermost helper wins
    // on a shared key: withSource(withDevice(p)) keeps kSource, while withDevice(withSource(p))
    // lets a device entry named source replace it.
    params.insert(kSourceKey, CnNetworkEngine::kSource);
    return params;
}

// Adds the device model as hw and the bundle version as cliver, replacing caller values of those
// keys; only the two payment commands use it.
QVariantMap withBuild(QVariantMap params)
{
    const DeviceInfo* device = DeviceInfo::instance();
    params.insert(QStringLiteral("hw"), device->model());
    params.insert(QStringLiteral("cliver"), device->bundleVersion());
    return params;
}

// Works on a copy, so the caller's order is unchanged; type is forced to 2 whatever the caller
// set.
QVariantMap spokenOrder(const QVariantMap& order)
{
    QVariantMap copy = order;
    copy.insert(QStringLiteral("type"), 2);
    return copy;
}

// QUrl::toPercentEncoding leaves unreserved characters, and the comma through the exclude list, as
// they are and escapes the rest. So the location "116.397400,39.909300" passes unchanged, while an
// ampersand in the key becomes %26 and cannot split the query.
QString encodedQueryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, ","));
}

} // namespace

// mob and pwd are sent only when non-null; source is added first and the device entries are merged
// over it.
CnAPIRequest* CnNetworkEngine::loginPasswordDelegate(const QString& mobile, const QString& password, EngineAsker asker)
{
    QVariantMap params;
    putText(params, kMob, mobile);
    putText(params, QStringLiteral("pwd"), password);
    return issuePublicCommandParamDelegate(ServiceCommand::Login, withDevice(withSource(params)), asker);
}

// Sends the caller's map unchanged, with nothing added.
CnAPIRequest* CnNetworkEngine::verifyMobileDelegate(const QVariantMap& dict, EngineAsker asker)
{
    return issuePublicCommandParamDelegate(ServiceCommand::VerifyMobile, dict, asker);
}

CnAPIRequest* CnNetworkEngine::verifyCodeDelegate(const QVariantMap& dict, EngineAsker asker)
{
    return issuePublicCommandParamDelegate(ServiceCommand::VerifyCode, withDevice(dict), asker);
}

// Built inside out: mob from the login, then device entries over it, then source over both, so on
// a shared key source beats device and device beats mob.
CnAPIRequest* CnNetworkEngine::checkUpdateDelegate(const QString& city, EngineAsker asker)
{
    QVariantMap params;
    putText(params, QStringLiteral("city"), city);
    return issuePublicCommandParamDelegate(
        ServiceCommand::CheckUpdate, withSource(withDevice(withOwnMobile(params))), asker);
}

CnAPIRequest* CnNetworkEngine::getDestListDelegate(const QString& city, EngineAsker asker)
{
    QVariantMap params;
    putText(params, QStringLiteral("city"), city);
    // uuid is inserted even when the helper's value is null, unlike city, which putText skips when
    // null.
    params.insert(QStringLiteral("uuid"), CnHelper::getUserUUID());
    return issuePublicCommandParamDelegate(ServiceCommand::GetDestList, params, asker);
}

CnAPIRequest* CnNetworkEngine::doSystemMsgActionDelegate(const QVariantMap& dict, EngineAsker asker)
{
    return issuePublicCommandParamDelegate(ServiceCommand::DoSystemMsgAction, dict, asker);
}

CnAPIRequest* CnNetworkEngine::uploadCrashLogDelegate(const QVariantMap& dict, EngineAsker asker)
{
    return issuePublicCommandParamDelegate(ServiceCommand::UploadCrashLog, dict, asker);
}

CnAPIRequest* CnNetworkEngine::uploadEventLogDelegate(const QString& event, const QString& log, EngineAsker asker)
{
    QVariantMap params;
    // idx is sent only when CnHelper::isNull does not report it as null; event and log follow the
    // putText rule.
    const QVariant idx = CnLoginInfo::instance()->idx();
    if (!CnHelper::isNull(idx))
        params.insert(QStringLiteral("idx"), idx);
    putText(params, QStringLiteral("event"), event);
    putText(params, QStringLiteral("log"), log);
    return issuePublicCommandParamDelegate(ServiceCommand::UploadEvent, params, asker);
}

CnAPIRequest* CnNetworkEngine::getVerifyCodeDelegate(const QString& mobile, EngineAsker asker)
{
    QVariantMap params;
    putText(params, kMob, mobile);
    return issuePublicCommandParamDelegate(ServiceCommand::GetVerifyCode, withDevice(params), asker);
}

CnAPIRequest* CnNetworkEngine::startUseDelegate(const QVariantMap& dict, EngineAsker asker)
{
    return issuePublicCommandParamDelegate(ServiceCommand::StartUse, withDevice(dict), asker);
}

CnAPIRequest* CnNetworkEngine::getCityConfig(EngineAsker asker)
{
    // Passes std::nullopt instead of an empty map, so no parameter map is given at all.
    return issuePublicCommandParamDelegate(ServiceCommand::GetCityConfig, std::nullopt, asker);
}

CnAPIRequest* CnNetworkEngine::verifyAliQuickLoginWithUserIdDelegate(
    const QString& token, const QString& userId, EngineAsker asker)
{
    QVariantMap params;
    putText(params, QStringLiteral("token"), token);
    putText(params, QStringLiteral("userid"), userId);
    return issuePublicCommandParamDelegate(ServiceCommand::VerifyAliQuickLogin, withDevice(params), asker);
}

CnAPIRequest* CnNetworkEngine::getAliWapLoginParam(EngineAsker asker)
{
    // The parameters are only the device entries plus source, built from an empty map.
    return issuePublicCommandParamDelegate(ServiceCommand::GetAliWapLoginParam, withSource(withDevice({})), asker);
}

CnAPIRequest* CnNetworkEngine::aliWalletCallbackLoginDelegate(const QVariantMap& callback, EngineAsker asker)
{
    // Maps each key of the wallet callback to the service's shorter name; callback keys not in
    // this table are dropped.
    static const QList<QPair<QString, QString>> renamed {
        { QStringLiteral("app_id"), QStringLiteral("appid") },
        { QStringLiteral("version"), QStringLiteral("ver") },
        { QStringLiteral("alipay_client_version"), QStringLiteral("aliver") },
        { QStringLiteral("alipay_user_id"), QStringLiteral("aliuid") },
        { QStringLiteral("auth_code"), QStringLiteral("authcode") },
    };
    QVariantMap params;
    // A key missing from the callback, or whose value CnHelper::isNull reports as null, is left
    // out; e.g. {app_id: "a", sign: "s"} gives {appid: "a"} before device and source are merged
    // in.
    for (const auto& [from, to] : renamed) {
        const auto value = callback.constFind(from);
        if (value != callback.constEnd() && !CnHelper::isNull(*value))
            params.insert(to, *value);
    }
    return issuePublicCommandParamDelegate(
        ServiceCommand::AliWalletCallbackLogin, withSource(withDevice(params)), asker);
}

CnAPIRequest* CnNetworkEngine::verifyTokenDelegate(const QString& uid, EngineAsker asker)
{
    QVariantMap params;
    // Puts the given uid under pid rather than going through withPid, so the pid sent is the
    // argument, not CnLoginInfo's uid.
    putText(params, kPid, uid);
    return issueUserCommandParamDelegate(ServiceCommand::VerifyToken, withSource(withDevice(params)), asker);
}

CnAPIRequest* CnNetworkEngine::setNameDelegate(const QString& name, EngineAsker asker)
{
    QVariantMap params = withPid();
    putText(params, QStringLiteral("name"), name);
    return issueUserCommandParamDelegate(ServiceCommand::SetName, params, asker);
}

CnAPIRequest* CnNetworkEngine::publishOrderDelegate(const QVariantMap& order, EngineAsker asker)
{
    return issueUserCommandParamDelegate(ServiceCommand::PublishOrder, checkDestinationCoodinate(order), asker);
}

CnAPIRequest* CnNetworkEngine::publishAudioOrderFileDelegate(
    const QVariantMap& order, const QString& file, EngineAsker asker)
{
    // Goes through the message path together with the file; the order is copied with type 2 and
    // does not pass through checkDestinationCoodinate.
    return issueMessageCommandParamFileDelegate(ServiceCommand::PublishOrder, spokenOrder(order), file, asker);
}

CnAPIRequest* CnNetworkEngine::cancelOrderDelegate(const QVariantMap& dict, EngineAsker asker)
{
    return issueUserCommandParamDelegate(ServiceCommand::CancelOrder, dict, asker);
}

CnAPIRequest* CnNetworkEngine::sendMessageFileDelegateWithInfo(
    const QVariantMap& dict, const QString& file, EngineAsker asker, const QVariantMap& info)
{
    // info is the caller info: when it is non-empty, the answer comes only through the delegate's
    // userInfo call-backs.
    return issueMessageCommandParamFileDelegateWithInfo(ServiceCommand::SendMessage, dict, file, asker, info);
}

CnAPIRequest* CnNetworkEngine::commentServiceDelegateWithInfo(
    const QVariantMap& dict, EngineAsker asker, const QVariantMap& info)
{
    return issueUserCommandParamDelegateWithInfo(ServiceCommand::CommentService, dict, asker, info);
}

CnAPIRequest* CnNetworkEngine::closeOrderDelegateWithInfo(
    const QVariantMap& dict, EngineAsker asker, const QVariantMap& info)
{
    return issueUserCommandParamDelegateWithInfo(ServiceCommand::CloseOrder, dict, asker, info);
}

CnAPIRequest* CnNetworkEngine::getDriverLocationDelegate(const QString& orderId, EngineAsker asker)
{
    QVariantMap params = withPid();
    putText(params, QStringLiteral("oid"), orderId);
    return issueUserCommandParamDelegate(ServiceCommand::GetDriverLocation, params, asker);
}

CnAPIRequest* CnNetworkEngine::publishDateOrderDelegate(const QVariantMap& order, EngineAsker asker)
{
    return issueUserCommandParamDelegate(ServiceCommand::PublishDateOrder, checkDestinationCoodinate(order), asker);
}

CnAPIRequest* CnNetworkEngine::publishAudioDateOrderFileDelegate(
    const QVariantMap& order, const QString& file, EngineAsker asker)
{
    // spokenOrder runs first, so checkDestinationCoodinate already sees type 2.
    return issueMessageCommandParamFileDelegate(
        ServiceCommand::PublishDateOrder, checkDestinationCoodinate(spokenOrder(order)), file, asker);
}

CnAPIRequest* CnNetworkEngine::uploadLocationLngDelegate(double lat, double lng, EngineAsker asker)
{
    // lat and lng go in as doubles on every call, with no range check.
    QVariantMap params = withPid();
    params.insert(QStringLiteral("lat"), lat);
    params.insert(QStringLiteral("lng"), lng);
    return issueUserCommandParamDelegate(ServiceCommand::UploadLocation, params, asker);
}

CnAPIRequest* CnNetworkEngine::clientConfigDelegate(const QString& city, EngineAsker asker)
{
    // A public command that still carries pid from the login; when no uid is stored, only city (if
    // non-null) is sent.
    QVariantMap params = withPid();
    putText(params, QStringLiteral("city"), city);
    return issuePublicCommandParamDelegate(ServiceCommand::ClientConfig, params, asker);
}

CnAPIRequest* CnNetworkEngine::getPayOrderInfoDriverIdPayMoneyPayChannelChantypeDelegate(const QString& orderId,
    const QString& driverId, const QString& payMoney, const QVariant& payChannel, int chantype, EngineAsker asker)
{
    // Packs the loose arguments into a PayOrderInfo and forwards to the overload below, so both
    // build the same parameters.
    return getPayOrderInfoDriverIdPayMoneyPayChannelChantypeDelegate({ .orderId = orderId,
                                                                         .driverId = driverId,
                                                                         .payMoney = payMoney,
                                                                         .payChannel = payChannel,
                                                                         .chantype = chantype },
        asker);
}

CnAPIRequest* CnNetworkEngine::getPayOrderInfoDriverIdPayMoneyPayChannelChantypeDelegate(
    const PayOrderInfo& payment, EngineAsker asker)
{
    QVariantMap params = withPid();
    putText(params, QStringLiteral("did"), payment.driverId);
    putText(params, QStringLiteral("oid"), payment.orderId);
    putText(params, QStringLiteral("money"), payment.payMoney);
    // pchannel is sent only when CnHelper::isNull does not report it as null, while chantype is
    // always sent, 0 included.
    if (!CnHelper::isNull(payment.payChannel))
        params.insert(QStringLiteral("pchannel"), payment.payChannel);
    params.insert(QStringLiteral("chantype"), payment.chantype);
    // Built as pid, did, oid, money, then pchannel and chantype, with hw and cliver added last by
    // withBuild.
    return issueUserCommandParamDelegate(ServiceCommand::GetPayOrderInfo, withBuild(params), asker);
}

CnAPIRequest* CnNetworkEngine::responsePayOrderInfoDriverIdPayResultDelegate(
    const QString& orderId, const QString& driverId, const QString& payResult, EngineAsker asker)
{
    QVariantMap params = withPid();
    putText(params, QStringLiteral("did"), driverId);
    putText(params, QStringLiteral("oid"), orderId);
    putText(params, QStringLiteral("pres"), payResult);
    return issueUserCommandParamDelegate(ServiceCommand::ResponsePayOrderInfo, withBuild(params), asker);
}

CnAPIRequest* CnNetworkEngine::getInfoTextBeforePubDelegate(const QVariantMap& dict, EngineAsker asker)
{
    return issuePublicCommandParamDelegate(ServiceCommand::GetInfoTextBeforePub, dict, asker);
}

CnAPIRequest* CnNetworkEngine::getNearbyDriversDelegate(const QVariantMap& dict, EngineAsker asker)
{
    return issueUserCommandParamDelegate(ServiceCommand::GetNearbyDrivers, dict, asker);
}

CnAPIRequest* CnNetworkEngine::setPriceDelegate(const QVariantMap& dict, EngineAsker asker)
{
    return issueUserCommandParamDelegate(ServiceCommand::SetPrice, dict, asker);
}

CnAPIRequest* CnNetworkEngine::getNearbyDriversBeforeParamDelegate(
    ServiceCommand cmd, const QVariantMap& dict, EngineAsker asker)
{
    // The command comes from the caller and is issued as a public command with dict unchanged;
    // nothing checks which command it is.
    return issuePublicCommandParamDelegate(cmd, dict, asker);
}

CnAPIRequest* CnNetworkEngine::getShareInfoDelegate(const QVariantMap& dict, EngineAsker asker)
{
    return issueUserCommandParamDelegate(ServiceCommand::GetShareInfo, dict, asker);
}

CnAPIRequest* CnNetworkEngine::getOrderInfoDelegateWithInfo(
    const QVariantMap& dict, EngineAsker asker, const QVariantMap& info)
{
    return issueUserCommandParamDelegateWithInfo(ServiceCommand::GetOrderInfo, dict, asker, info);
}

CnAPIRequest* CnNetworkEngine::reportGpsAfterCommentingDriverIdLatLngDelegate(
    const QString& orderId, const QString& driverId, double lat, double lng, EngineAsker asker)
{
    QVariantMap params = withPid();
    putText(params, QStringLiteral("did"), driverId);
    putText(params, QStringLiteral("oid"), orderId);
    params.insert(QStringLiteral("lat"), lat);
    params.insert(QStringLiteral("lng"), lng);
    return issueUserCommandParamDelegate(ServiceCommand::ReportGpsAfterCommenting, params, asker);
}

CnAPIRequest* CnNetworkEngine::uploadMyFromToWithToArrayDelegate(
    const std::optional<QVariantList>& fromArray, const std::optional<QVariantList>& toArray, EngineAsker asker)
{
    QVariantMap params = withPid();
    // e.g. an empty fromArray and a std::nullopt toArray send fromarray as [] and no toarray.
    putList(params, QStringLiteral("fromarray"), fromArray);
    putList(params, QStringLiteral("toarray"), toArray);
    return issueUserCommandParamDelegate(ServiceCommand::UploadMyFromTo, params, asker);
}

CnAPIRequest* CnNetworkEngine::downloadMyFromTo(EngineAsker asker)
{
    // The only parameter is the logged-in pid.
    return issueUserCommandParamDelegate(ServiceCommand::DownloadMyFromTo, withPid(), asker);
}

CnAPIRequest* CnNetworkEngine::uploadQuickTaxiWithWorkArrayWithFreqArrayDelegate(
    const std::optional<QVariantList>& home, const std::optional<QVariantList>& workArray,
    const std::optional<QVariantList>& freqArray, EngineAsker asker)
{
    QVariantMap params = withPid();
    putList(params, QStringLiteral("homecfg"), home);
    putList(params, QStringLiteral("workarray"), workArray);
    putList(params, QStringLiteral("freqarray"), freqArray);
    return issueUserCommandParamDelegate(ServiceCommand::UploadQuickTaxi, params, asker);
}

CnAPIRequest* CnNetworkEngine::downloadQuickTaxi(EngineAsker asker)
{
    return issueUserCommandParamDelegate(ServiceCommand::DownloadQuickTaxi, withPid(), asker);
}

CnAPIRequest* CnNetworkEngine::getUserProfile(EngineAsker asker)
{
    return issueUserCommandParamDelegate(ServiceCommand::GetUserProfile, withPid(), asker);
}

CnAPIRequest* CnNetworkEngine::getAdHomeDelegate(const QVariantMap& dict, EngineAsker asker)
{
    return issuePublicCommandParamDelegate(ServiceCommand::GetAdHome, dict, asker);
}

CnAPIRequest* CnNetworkEngine::getAdCatchOrdersDelegate(const QVariantMap& dict, EngineAsker asker)
{
    return issuePublicCommandParamDelegate(ServiceCommand::GetAdCatchOrders, dict, asker);
}

CnAPIRequest* CnNetworkEngine::uploadAdFeedbackDelegate(const QVariantList& list, EngineAsker asker)
{
    QVariantMap params;
    // Uses CnHelper::isEmpty rather than putText's null test, so an empty uid is left out as well;
    // advreply is always sent, even as an empty list.
    const QString uid = CnLoginInfo::instance()->uid();
    if (!CnHelper::isEmpty(uid))
        params.insert(kPid, uid);
    params.insert(QStringLiteral("advreply"), list);
    return issuePublicCommandParamDelegate(ServiceCommand::UploadAdFeedback, params, asker);
}

CnAPIRequest* CnNetworkEngine::contactShareWithTextDelegate(
    const QString& numbers, const QString& text, EngineAsker asker)
{
    // pid comes first, then the user's own mobile, then the target numbers and text when non-null.
    QVariantMap params = withOwnMobile(withPid());
    putText(params, QStringLiteral("tmobs"), numbers);
    putText(params, QStringLiteral("sharecontent"), text);
    return issueUserCommandParamDelegate(ServiceCommand::ContactShare, params, asker);
}

// Bypasses the command path: builds a GET for the reverse-geocoding service, hands it the asker
// and starts it, so the answer arrives through the Gd call-backs rather than the command ones.
GaoDeRequest* CnNetworkEngine::reverseCodeForGaodeWithLatDelegate(double lng, double lat, EngineAsker asker)
{
    // asprintf formats in the C locale, so the decimal separator is always a point.
    const QString location = QString::asprintf("%0.6f,%0.6f", lng, lat);
    // lng comes first in location, with six decimals; e.g. lng 116.3974 and lat 39.9093 give
    // "116.397400,39.909300". Host, port and key come from ServiceSettings, and the location and
    // key are percent-encoded.
    const QString text = QStringLiteral("http://%1:%2/v3/geocode/regeo?location=%3&extensions=all&output=json&key=%4"
                                        "&coordsys=gps")
                             .arg(ServiceSettings::regeoHost(), ServiceSettings::regeoPort(),
                                 encodedQueryValue(location), encodedQueryValue(ServiceSettings::regeoKey()));
    // In StrictMode a malformed text yields an invalid QUrl instead of a tolerant repair. The
    // request deletes itself after its outcome, so the returned pointer must not be kept past its
    // call-back.
    auto* request = new GaoDeRequest(QUrl(text, QUrl::StrictMode));
    request->setCnNetworkDelegate(asker);
    request->start();
    return request;
}

} // namespace lantu
