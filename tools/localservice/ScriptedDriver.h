#pragma once

#include "foundation/net/PushCommand.h"
#include "tools/localservice/ClockSerial.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace lantu {

class LocalHttpService;
class LocalPushServer;

// A driver of the local test service and the service's own pushes, for tests and for running the app beside
// the service. It pushes every kind of event to the connected passenger: an acceptance with the driver's
// record, chat lines, voice clips and pictures (their files put on the HTTP side first), system messages, an
// order closed, the driver nearby, the account's status and a new heartbeat interval. It answers the
// order-state poll (50309) from what it did: 3 with the acceptance once it accepted an order, else the state
// set for the order, else 2 (still waiting). On request it also plays the driver of the waiting screen: it
// gives every published order a new id (never one of an earlier start of the service) and tells it
// (orderPublished), and accepts an order it first hears of (published, or named by the nearby-driver query
// or the order-state poll) after a delay, with a first line; told that no driver is about, it closes the
// order (8012) instead. Files go under ids never handed out before either. Owned by the test or by the
// service's main(); main thread.
class ScriptedDriver final : public QObject
{
    Q_OBJECT
public:
    // The acceptance's record of the driver.
    struct Driver
    {
        QString did = QStringLiteral("8001");
        QString name = QStringLiteral("王师傅");
        QString mob = QStringLiteral("13800000001");
        QString carno = QStringLiteral("京B·T2046");
        double level = 4.5;
        double nextexp = 120;
        double integrity = 98;
        int acpn = 1532;
        int goodn = 1490;
        QString proinfo = QStringLiteral("五星好评司机");
        QString countrycode = QStringLiteral("86");
        // The advertisement the conversation's order-accepted pop-up shows, and its tip word.
        QString advname = QStringLiteral("新用户乘车立减5元");
        QString showtip = QStringLiteral("优惠");
        // The driver takes the fare through the wallet.
        int dpchannel = 1;
        QVariantList pay { QStringLiteral("alipay") };
    };

    static constexpr int kWaitingState = 2;
    static constexpr int kAcceptedState = 3;
    static constexpr qint64 kFirstLineDelayMs = 2000;
    static constexpr int kPollingPeriodSeconds = 5;
    // The setting of the delay after which the playing driver takes an order, in milliseconds.
    static inline const QString kAcceptDelayKey = QStringLiteral("localservice/acceptdelayms");
    static constexpr int kDefaultAcceptDelayMs = 30000;

    ScriptedDriver(LocalHttpService& http, LocalPushServer& push, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ScriptedDriver)

    Driver& driver() { return m_driver; }
    // Every field of an acceptance; "price" is the order's tip.
    static QVariantMap acceptanceResult(const QString& orderId, const Driver& driver, int tip = 0);

    // Each push returns the event's index, or -1 when no passenger is connected. The time of a message is now
    // on the Scheduler's clock.
    qint64 accept(const QString& orderId);
    // Accepts the order without pushing the acceptance (the caller sends it its own way); its result.
    QVariantMap recordAcceptance(const QString& orderId);
    // Puts a file on the HTTP side under a new id (type 1 picture, 2 voice) and answers the id.
    QString putFile(const QByteArray& data, int type, const QByteArray& contentType);
    qint64 say(const QString& orderId, const QString& text);
    // The file goes under a new id; voice clips as AMR, pictures as they are given.
    qint64 sendVoice(const QString& orderId, const QByteArray& amr, int lengthSeconds);
    qint64 sendPicture(const QString& orderId, const QByteArray& image);
    qint64 sendSystemMessage(const QString& orderId, const QString& text);
    // A system message with buttons: action objects of "type", "aid" and "title".
    qint64 sendSystemMessage(const QString& orderId, const QString& text, const QVariantList& actions);
    qint64 closeOrder(const QString& orderId);
    qint64 arriveNearby(const QString& orderId);
    qint64 setAccountStatus(int status);
    qint64 setBeatInterval(qint64 intervalMs);

    // What the order-state poll answers for the order until it is accepted here.
    void setOrderState(const QString& orderId, int state) { m_states.insert(orderId, state); }
    // The order-state poll answers this much later (on the Scheduler's clock): a slow service.
    void setAnswerDelayMs(int delayMs) { m_answerDelayMs = delayMs; }
    bool isAccepted(const QString& orderId) const { return m_accepted.contains(orderId); }
    // Plays the waiting screen's driver: published orders (30001, 30015) get a new id and a polling period,
    // and each order first heard of is accepted delayMs later unless it was cancelled or taken meanwhile.
    void acceptPublishedOrders(qint64 delayMs);
    // No driver about: an order heard of is closed (8012) after the delay instead of accepted.
    void setNoDriver(bool none) { m_noDriver = none; }
    bool noDriver() const { return m_noDriver; }

    // One line of the service's console, such as "accept 187654321", "say 187654321 到了" or "race push";
    // answers what it did.
    QString runCommand(const QString& line);
    static QString commandHelp();

Q_SIGNALS:
    // A publication got a new order of this id while the driver plays.
    void orderPublished(const QString& orderId);

private:
    // The event a console line pushes (its index), or nothing for a line that names none.
    std::optional<qint64> consolePush(const QString& verb, const QString& argument, const QString& text);
    // What a steering line ("driver off", "race refusal", "refusal bare") changed, or nothing.
    std::optional<QString> steer(const QString& verb, const QString& argument);
    void orderHeardOf(const QString& orderId);
    void orderDue(const QString& orderId);
    qint64 push(PushCommand cmd, const QVariantMap& result);
    QVariantMap message(const QString& orderId, int type) const;

    LocalHttpService& m_http;
    LocalPushServer& m_push;
    Driver m_driver;
    QHash<QString, QVariantMap> m_accepted;
    QHash<QString, int> m_states;
    int m_answerDelayMs = 0;
    // The playing driver's delay, or -1 while it does not play.
    qint64 m_acceptDelayMs = -1;
    bool m_noDriver = false;
    QSet<QString> m_heardOf;
    ClockSerial m_fileNumbers { QStringLiteral("file") };
};

} // namespace lantu
