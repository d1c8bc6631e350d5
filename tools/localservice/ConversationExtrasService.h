#pragma once

#include "tools/localservice/ClockSerial.h"
#include "tools/localservice/ReceivedRequest.h"
#include "tools/localservice/ScriptedReply.h"

#include <QByteArray>
#include <QGeoCoordinate>
#include <QHash>
#include <QString>

#include <optional>

namespace lantu {

// The local test service's answers to the conversation's extras, and the wallet's payment gateway:
//   30014  the driver's position: from about 1.5 km north-east of the order's pick-up point the driver
//          nears it at a set pace, counted from the order's first 30014, and stops there. The pick-up is
//          the one its publication sent ("flat", "flng", in the map's coordinates like the answer); for an
//          order this start of the service did not publish (one of an earlier start) it is the latest
//          publication's when the order is first asked about, or a point of its city before any.
//          Steered to refuse with a code (3014, 3001, ...) or to answer without "lat"
//   50300  a payment order signed by the service with a new trade number "tno" (never one of an earlier
//          start of the service), for the amount asked ("money"); steered to refuse with 7012 and its
//          "msg"
//   50307  the sharing text "sinfo"
//   POST /wallet/pay.do  the gateway the wallet stand-in hands an order text to: it checks the service's
//          signature and answers the wallet's return URL of the given scheme, status 9000 with the order's
//          parts, or the steered failure status (and 4000 for a badly signed order)
// 50301, 10011 and 10017 get the service's plain code 0; like every request they are recorded. Kept by
// LocalHttpService; main thread only.
class ConversationExtrasService final
{
public:
    static inline const QString kGatewayPath = QStringLiteral("/wallet/pay.do");
    static inline const QString kShareText = QStringLiteral("我正在用岚途打车，司机马上就到，推荐你也试试！");
    static inline const QString kSuccessStatus = QStringLiteral("9000");
    static constexpr qint64 kRefusedCode = 7012;
    static inline const QString kRefusedText = QStringLiteral("司机暂不支持在线支付");

    ConversationExtrasService();
    Q_DISABLE_COPY_MOVE(ConversationExtrasService)

    static constexpr double kStartMetres = 1500;
    static constexpr double kMetresPerSecond = 5.55;

    void setPort(quint16 port) { m_port = port; }
    // Keeps the pick-up point of a publication (30001, 30015) for the driver of the order its reply hands
    // out, and for orders the service does not know.
    void notePublication(const ReceivedRequest& request, const ScriptedReply& reply);
    // 0 answers positions; another code refuses with it.
    void setDriverLocationCode(qint64 code) { m_driverLocationCode = code; }
    void setDriverWithoutPosition(bool without) { m_driverWithoutPosition = without; }
    void setPace(double metresPerSecond) { m_pace = metresPerSecond; }
    // Whether 50300 refuses with 7012.
    void setPayOrderRefused(bool refused) { m_payOrderRefused = refused; }
    // The status the gateway answers a well signed order with ("9000" unless steered, e.g. "6001").
    void setGatewayStatus(const QString& status) { m_gatewayStatus = status; }
    // The trade number the last payment order carried; empty before one.
    QString lastTradeNo() const { return m_lastTradeNo; }

    std::optional<ScriptedReply> reply(const ReceivedRequest& request);
    static bool handlesGateway(const QString& path) { return path == kGatewayPath; }
    ScriptedReply gateway(const ReceivedRequest& request) const;

private:
    struct Approach
    {
        QGeoCoordinate pickup;
        // On the Scheduler's monotonic clock.
        qint64 startedAtMs = 0;
    };

    ScriptedReply payOrder(const ReceivedRequest& request);
    ScriptedReply driverLocation(const ReceivedRequest& request);
    QString sign(const QString& text) const;

    QByteArray m_signKey;
    quint16 m_port = 0;
    ClockSerial m_tradeNumbers { QStringLiteral("trade") };
    bool m_payOrderRefused = false;
    QString m_gatewayStatus = kSuccessStatus;
    QString m_lastTradeNo;
    QGeoCoordinate m_latestPickup { 39.9087, 116.3975 };
    QHash<QString, QGeoCoordinate> m_pickups;
    QHash<QString, Approach> m_approaches;
    qint64 m_driverLocationCode = 0;
    bool m_driverWithoutPosition = false;
    double m_pace = kMetresPerSecond;
};

} // namespace lantu
