#pragma once

#include "foundation/net/CnAPIRequestDelegate.h"
#include "foundation/net/CnNetworkEngineDelegate.h"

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

    CnNetworkEngine();
    ~CnNetworkEngine() override;
    Q_DISABLE_COPY_MOVE(CnNetworkEngine)

    static CnNetworkEngine* sharedInstance();
    static void setSharedInstance(CnNetworkEngine* engine);

    CnAPIRequest* issueUserCommandParamDelegate(int cmd, const std::optional<QVariantMap>& param, QObject* asker);
    CnAPIRequest* issueUserCommandParamDelegateWithInfo(
        int cmd, const std::optional<QVariantMap>& param, QObject* asker, const QVariantMap& info);
    CnAPIRequest* issuePublicCommandParamDelegate(int cmd, const std::optional<QVariantMap>& param, QObject* asker);
    CnAPIRequest* issueMessageCommandParamFileDelegate(
        int cmd, const QVariantMap& param, const QString& file, QObject* asker);
    CnAPIRequest* issueMessageCommandParamFileDelegateWithInfo(
        int cmd, const QVariantMap& param, const QString& file, QObject* asker, const QVariantMap& info);

    // Every pending request of that asker forgets it; their outcomes, when they come, are dropped.
    void clearDelegate(QObject* asker);
    // The pending requests, in the order issued.
    QList<CnAPIRequest*> requestArray() const;

    void cnAPIRequestDidSuccess(CnAPIRequest* request, const QVariantMap& reply) override;
    void cnAPIRequestDidFail(CnAPIRequest* request, const Error& error) override;

    // A ride request without a usable destination position (both "tlat" and "tlng" below 1, a missing one
    // counting as 0) loses both keys; the caller's dictionary is never changed.
    static QVariantMap checkDestinationCoodinate(const QVariantMap& dict);

    // The command table. A text argument that is null is left out of the request.
    CnAPIRequest* loginPasswordDelegate(const QString& mobile, const QString& password, QObject* asker); // 10001
    CnAPIRequest* verifyMobileDelegate(const QVariantMap& dict, QObject* asker); // 10002
    CnAPIRequest* verifyCodeDelegate(const QVariantMap& dict, QObject* asker); // 10003
    CnAPIRequest* checkUpdateDelegate(const QString& city, QObject* asker); // 10007
    CnAPIRequest* getDestListDelegate(const QString& city, QObject* asker); // 10010
    CnAPIRequest* doSystemMsgActionDelegate(const QVariantMap& dict, QObject* asker); // 10011
    CnAPIRequest* uploadCrashLogDelegate(const QVariantMap& dict, QObject* asker); // 10016
    CnAPIRequest* uploadEventLogDelegate(const QString& event, const QString& log, QObject* asker); // 10017
    CnAPIRequest* getVerifyCodeDelegate(const QString& mobile, QObject* asker); // 10020
    CnAPIRequest* startUseDelegate(const QVariantMap& dict, QObject* asker); // 10022
    CnAPIRequest* getCityConfig(QObject* asker); // 10031
    CnAPIRequest* verifyAliQuickLoginWithUserIdDelegate(const QString& token, const QString& userId,
        QObject* asker); // 10033
    CnAPIRequest* getAliWapLoginParam(QObject* asker); // 10034
    // The wallet's call-back values go out under the service's names ("app_id" as "appid", ...).
    CnAPIRequest* aliWalletCallbackLoginDelegate(const QVariantMap& callback, QObject* asker); // 10044
    CnAPIRequest* verifyTokenDelegate(const QString& uid, QObject* asker); // 20001
    CnAPIRequest* setNameDelegate(const QString& name, QObject* asker); // 20002
    CnAPIRequest* publishOrderDelegate(const QVariantMap& order, QObject* asker); // 30001
    CnAPIRequest* publishAudioOrderFileDelegate(const QVariantMap& order, const QString& file,
        QObject* asker); // 30001, form
    CnAPIRequest* cancelOrderDelegate(const QVariantMap& dict, QObject* asker); // 30002
    CnAPIRequest* sendMessageFileDelegateWithInfo(
        const QVariantMap& dict, const QString& file, QObject* asker, const QVariantMap& info = {}); // 30008, form
    CnAPIRequest* commentServiceDelegateWithInfo(
        const QVariantMap& dict, QObject* asker, const QVariantMap& info = {}); // 30009
    CnAPIRequest* closeOrderDelegateWithInfo(
        const QVariantMap& dict, QObject* asker, const QVariantMap& info = {}); // 30010
    CnAPIRequest* getDriverLocationDelegate(const QString& orderId, QObject* asker); // 30014
    CnAPIRequest* publishDateOrderDelegate(const QVariantMap& order, QObject* asker); // 30015
    CnAPIRequest* publishAudioDateOrderFileDelegate(const QVariantMap& order, const QString& file,
        QObject* asker); // 30015, form
    CnAPIRequest* uploadLocationLngDelegate(double lat, double lng, QObject* asker); // 50005
    CnAPIRequest* clientConfigDelegate(const QString& city, QObject* asker); // 50110
    CnAPIRequest* getPayOrderInfoDriverIdPayMoneyPayChannelChantypeDelegate(const QString& orderId,
        const QString& driverId, const QString& payMoney, const QVariant& payChannel, int chantype,
        QObject* asker); // 50300
    CnAPIRequest* responsePayOrderInfoDriverIdPayResultDelegate(
        const QString& orderId, const QString& driverId, const QString& payResult, QObject* asker); // 50301
    CnAPIRequest* getInfoTextBeforePubDelegate(const QVariantMap& dict, QObject* asker); // 50302
    CnAPIRequest* getNearbyDriversDelegate(const QVariantMap& dict, QObject* asker); // 50303
    CnAPIRequest* setPriceDelegate(const QVariantMap& dict, QObject* asker); // 50305
    CnAPIRequest* getNearbyDriversBeforeParamDelegate(int cmd, const QVariantMap& dict, QObject* asker); // any
    CnAPIRequest* getShareInfoDelegate(const QVariantMap& dict, QObject* asker); // 50307
    CnAPIRequest* getOrderInfoDelegateWithInfo(
        const QVariantMap& dict, QObject* asker, const QVariantMap& info = {}); // 50309
    CnAPIRequest* reportGpsAfterCommentingDriverIdLatLngDelegate(
        const QString& orderId, const QString& driverId, double lat, double lng, QObject* asker); // 50310
    CnAPIRequest* uploadMyFromToWithToArrayDelegate(const std::optional<QVariantList>& fromArray,
        const std::optional<QVariantList>& toArray, QObject* asker); // 50312
    CnAPIRequest* downloadMyFromTo(QObject* asker); // 50313
    CnAPIRequest* uploadQuickTaxiWithWorkArrayWithFreqArrayDelegate(const std::optional<QVariantList>& home,
        const std::optional<QVariantList>& workArray, const std::optional<QVariantList>& freqArray,
        QObject* asker); // 50314
    CnAPIRequest* downloadQuickTaxi(QObject* asker); // 50315
    CnAPIRequest* getUserProfile(QObject* asker); // 50316
    CnAPIRequest* getAdHomeDelegate(const QVariantMap& dict, QObject* asker); // 50317
    CnAPIRequest* getAdCatchOrdersDelegate(const QVariantMap& dict, QObject* asker); // 50318
    CnAPIRequest* uploadAdFeedbackDelegate(const QVariantList& list, QObject* asker); // 50319
    CnAPIRequest* contactShareWithTextDelegate(const QString& numbers, const QString& text, QObject* asker); // 50320
    // The outside reverse-geocoding web service, answered through the two "Gd" call-backs. Not registered
    // here, so clearDelegate() does not reach it; the request holds its asker as a QPointer instead.
    GaoDeRequest* reverseCodeForGaodeWithLatDelegate(double lng, double lat, QObject* asker);

private:
    CnAPIRequest* track(CnAPIRequest* request, QObject* asker, const QVariantMap& info);
    CnNetworkEngineDelegate* takeAsker(CnAPIRequest* request);
    void deliverError(CnNetworkEngineDelegate* asker, const Error& error, CnAPIRequest* request);

    QList<QPointer<CnAPIRequest>> m_requestArray;
};

} // namespace lantu
