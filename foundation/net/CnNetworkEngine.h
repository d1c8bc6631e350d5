#pragma once

#include "foundation/net/CnAPIRequestDelegate.h"
#include "foundation/net/CnNetworkEngineDelegate.h"
#include "foundation/net/ServiceCommand.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace lantu {

class CnAPIRequest;
class GaoDeRequest;

// The one service client of the process. Every command of the service is one operation here (the command
// table, in CnNetworkEngine_Commands.cpp): it builds the command's parameters, issues a signed-in JSON, a
// public JSON or a form request (CnAPIHelper) and returns the request, which is the tag of the call-back.
// The engine keeps every request from its issue until its outcome and then calls the asker back through
// CnNetworkEngineDelegate. The asker is any QObject that also derives from CnNetworkEngineDelegate; it is
// held as a QPointer, so an asker that is gone, or that detached itself with clearDelegate(), gets nothing.
// Main thread only. Reached through sharedInstance(); a test installs its own with setSharedInstance().
class CnNetworkEngine final : public QObject, public CnAPIRequestDelegate
{
    Q_OBJECT

public:
    // The keys' values that the command table adds itself.
    static inline const QString kSource = QStringLiteral("zorvanti");

    // What the passenger is about to pay, for getPayOrderInfo...: a null text or channel is left out.
    struct PayOrderInfo
    {
        QString orderId;
        QString driverId;
        QString payMoney;
        QVariant payChannel;
        int chantype = 0;
    };

    CnNetworkEngine();
    ~CnNetworkEngine() override;
    Q_DISABLE_COPY_MOVE(CnNetworkEngine)

    static CnNetworkEngine* sharedInstance();
    static void setSharedInstance(CnNetworkEngine* engine);

    CnAPIRequest* issueUserCommandParamDelegate(
        ServiceCommand cmd, const std::optional<QVariantMap>& param, EngineAsker asker);
    CnAPIRequest* issueUserCommandParamDelegateWithInfo(
        ServiceCommand cmd, const std::optional<QVariantMap>& param, EngineAsker asker, const QVariantMap& info);
    CnAPIRequest* issuePublicCommandParamDelegate(
        ServiceCommand cmd, const std::optional<QVariantMap>& param, EngineAsker asker);
    CnAPIRequest* issueMessageCommandParamFileDelegate(
        ServiceCommand cmd, const QVariantMap& param, const QString& file, EngineAsker asker);
    CnAPIRequest* issueMessageCommandParamFileDelegateWithInfo(
        ServiceCommand cmd, const QVariantMap& param, const QString& file, EngineAsker asker, const QVariantMap& info);

    // Every pending request of that asker forgets it; their outcomes, when they come, are dropped.
    void clearDelegate(const QObject* asker);
    // The pending requests, in the order issued.
    QList<CnAPIRequest*> requestArray() const;

    void cnAPIRequestDidSuccess(CnAPIRequest* request, const QVariantMap& reply) override;
    void cnAPIRequestDidFail(CnAPIRequest* request, const Error& error) override;

    // A ride request without a usable destination position (both "tlat" and "tlng" below 1, a missing one
    // counting as 0) loses both keys; the caller's dictionary is never changed.
    static QVariantMap checkDestinationCoodinate(const QVariantMap& dict);
    // Whether the request was asked in the passenger's session that goes on now, not one that has ended since (a
    // sign-out, another passenger's sign-in); an outcome that comes without its request is taken as of now.
    static bool isOfTheSessionNow(const CnAPIRequest* request);

    // The command table. A text argument that is null is left out of the request.
    CnAPIRequest* loginPasswordDelegate(const QString& mobile, const QString& password, EngineAsker asker);
    CnAPIRequest* verifyMobileDelegate(const QVariantMap& dict, EngineAsker asker);
    CnAPIRequest* verifyCodeDelegate(const QVariantMap& dict, EngineAsker asker);
    CnAPIRequest* checkUpdateDelegate(const QString& city, EngineAsker asker);
    CnAPIRequest* getDestListDelegate(const QString& city, EngineAsker asker);
    CnAPIRequest* doSystemMsgActionDelegate(const QVariantMap& dict, EngineAsker asker);
    CnAPIRequest* uploadCrashLogDelegate(const QVariantMap& dict, EngineAsker asker);
    CnAPIRequest* uploadEventLogDelegate(const QString& event, const QString& log, EngineAsker asker);
    CnAPIRequest* getVerifyCodeDelegate(const QString& mobile, EngineAsker asker);
    CnAPIRequest* startUseDelegate(const QVariantMap& dict, EngineAsker asker);
    CnAPIRequest* getCityConfig(EngineAsker asker);
    CnAPIRequest* verifyAliQuickLoginWithUserIdDelegate(const QString& token, const QString& userId, EngineAsker asker);
    CnAPIRequest* getAliWapLoginParam(EngineAsker asker);
    // The wallet's call-back values go out under the service's names ("app_id" as "appid", ...).
    CnAPIRequest* aliWalletCallbackLoginDelegate(const QVariantMap& callback, EngineAsker asker);
    CnAPIRequest* verifyTokenDelegate(const QString& uid, EngineAsker asker);
    CnAPIRequest* setNameDelegate(const QString& name, EngineAsker asker);
    CnAPIRequest* publishOrderDelegate(const QVariantMap& order, EngineAsker asker);
    CnAPIRequest* publishAudioOrderFileDelegate(const QVariantMap& order, const QString& file,
        EngineAsker asker); // form
    CnAPIRequest* cancelOrderDelegate(const QVariantMap& dict, EngineAsker asker);
    CnAPIRequest* sendMessageFileDelegateWithInfo(
        const QVariantMap& dict, const QString& file, EngineAsker asker, const QVariantMap& info = {}); // form
    CnAPIRequest* commentServiceDelegateWithInfo(
        const QVariantMap& dict, EngineAsker asker, const QVariantMap& info = {});
    CnAPIRequest* closeOrderDelegateWithInfo(const QVariantMap& dict, EngineAsker asker, const QVariantMap& info = {});
    CnAPIRequest* getDriverLocationDelegate(const QString& orderId, EngineAsker asker);
    CnAPIRequest* publishDateOrderDelegate(const QVariantMap& order, EngineAsker asker);
    CnAPIRequest* publishAudioDateOrderFileDelegate(const QVariantMap& order, const QString& file,
        EngineAsker asker); // form
    CnAPIRequest* uploadLocationLngDelegate(double lat, double lng, EngineAsker asker);
    CnAPIRequest* clientConfigDelegate(const QString& city, EngineAsker asker);
    CnAPIRequest* getPayOrderInfoDriverIdPayMoneyPayChannelChantypeDelegate(const QString& orderId,
        const QString& driverId, const QString& payMoney, const QVariant& payChannel, int chantype, EngineAsker asker);
    CnAPIRequest* getPayOrderInfoDriverIdPayMoneyPayChannelChantypeDelegate(
        const PayOrderInfo& payment, EngineAsker asker);
    CnAPIRequest* responsePayOrderInfoDriverIdPayResultDelegate(
        const QString& orderId, const QString& driverId, const QString& payResult, EngineAsker asker);
    CnAPIRequest* getInfoTextBeforePubDelegate(const QVariantMap& dict, EngineAsker asker);
    CnAPIRequest* getNearbyDriversDelegate(const QVariantMap& dict, EngineAsker asker);
    CnAPIRequest* setPriceDelegate(const QVariantMap& dict, EngineAsker asker);
    CnAPIRequest* getNearbyDriversBeforeParamDelegate(
        ServiceCommand cmd, const QVariantMap& dict, EngineAsker asker); // any command
    CnAPIRequest* getShareInfoDelegate(const QVariantMap& dict, EngineAsker asker);
    CnAPIRequest* getOrderInfoDelegateWithInfo(
        const QVariantMap& dict, EngineAsker asker, const QVariantMap& info = {});
    CnAPIRequest* reportGpsAfterCommentingDriverIdLatLngDelegate(
        const QString& orderId, const QString& driverId, double lat, double lng, EngineAsker asker);
    CnAPIRequest* uploadMyFromToWithToArrayDelegate(
        const std::optional<QVariantList>& fromArray, const std::optional<QVariantList>& toArray, EngineAsker asker);
    CnAPIRequest* downloadMyFromTo(EngineAsker asker);
    CnAPIRequest* uploadQuickTaxiWithWorkArrayWithFreqArrayDelegate(const std::optional<QVariantList>& home,
        const std::optional<QVariantList>& workArray, const std::optional<QVariantList>& freqArray, EngineAsker asker);
    CnAPIRequest* downloadQuickTaxi(EngineAsker asker);
    CnAPIRequest* getUserProfile(EngineAsker asker);
    CnAPIRequest* getAdHomeDelegate(const QVariantMap& dict, EngineAsker asker);
    CnAPIRequest* getAdCatchOrdersDelegate(const QVariantMap& dict, EngineAsker asker);
    CnAPIRequest* uploadAdFeedbackDelegate(const QVariantList& list, EngineAsker asker);
    CnAPIRequest* contactShareWithTextDelegate(const QString& numbers, const QString& text, EngineAsker asker);
    // The outside reverse-geocoding web service, answered through the two "Gd" call-backs. Not registered
    // here, so clearDelegate() does not reach it; the request holds its asker as a QPointer instead.
    GaoDeRequest* reverseCodeForGaodeWithLatDelegate(double lng, double lat, EngineAsker asker);

private:
    CnAPIRequest* track(CnAPIRequest* request, EngineAsker asker, const QVariantMap& info);
    CnNetworkEngineDelegate* takeAsker(CnAPIRequest* request);
    void deliverError(CnNetworkEngineDelegate* asker, const Error& error, CnAPIRequest* request);
    static Error failureOf(const Error& error, const CnAPIRequest& request);

    QList<QPointer<CnAPIRequest>> m_requestArray;
};

} // namespace lantu
