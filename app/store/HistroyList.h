#pragma once

#include "app/store/StoreObject.h"

#include <QList>

namespace lantu {

class ChatMessage;
class FetchRequest;

// One order of the signed-in passenger (or the assistant conversation "100000") as a stored row; its
// conversation is the ChatMessage rows that belong to it, deleted with it. A row is found by the pair
// (orderid, userid). ecp, orderState and driverCountryCode are not stored: they live as long as the
// row object and read as nothing on a row loaded afresh.
class HistroyList final : public StoreObject
{
public:
    enum Attribute {
        Orderid,
        Userid,
        From,
        To,
        Orderdate,
        Lastmodifydate,
        Stime,
        Isdated,
        Pininfo,
        Tips,
        Lat,
        Lng,
        Paytype,
        Driverid,
        Drivermobile,
        Drivername,
        Taxino,
        Driverlevel,
        Driverlevelup,
        Integrity,
        AcceptNum,
        GoodNum,
        PromInfo,
        Unread,
        Comment,
        EvaluateReamrk,
        AttributeCount
    };

    // The assistant conversation's pseudo-order, and what is added to its activity times so it sorts first.
    static inline const QString kAssistantOrderId = QStringLiteral("100000");
    static constexpr double kAssistantTimeBoost = 100000000.0;

    static const Entity& entityDescription();

    QString orderid() const { return text(Orderid); }
    void setOrderid(const QString& value) { setValue(Orderid, value); }
    QString userid() const { return text(Userid); }
    void setUserid(const QString& value) { setValue(Userid, value); }
    QString from() const { return text(From); }
    void setFrom(const QString& value) { setValue(From, value); }
    QString to() const { return text(To); }
    void setTo(const QString& value) { setValue(To, value); }
    double orderdate() const { return real(Orderdate); }
    void setOrderdate(double seconds) { setValue(Orderdate, seconds); }
    double lastmodifydate() const { return real(Lastmodifydate); }
    void setLastmodifydate(double seconds) { setValue(Lastmodifydate, seconds); }
    double stime() const { return real(Stime); }
    void setStime(double seconds) { setValue(Stime, seconds); }
    bool isdated() const { return flag(Isdated); }
    void setIsdated(bool booked) { setValue(Isdated, booked); }
    qint64 pininfo() const { return integer(Pininfo); }
    void setPininfo(qint64 value) { setValue(Pininfo, value); }
    qint64 tips() const { return integer(Tips); }
    void setTips(qint64 yuan) { setValue(Tips, yuan); }
    double lat() const { return real(Lat); }
    void setLat(double degrees) { setValue(Lat, degrees); }
    double lng() const { return real(Lng); }
    void setLng(double degrees) { setValue(Lng, degrees); }
    qint64 paytype() const { return integer(Paytype); }
    void setPaytype(qint64 value) { setValue(Paytype, value); }
    // Null until a driver accepts the order.
    QString driverid() const { return text(Driverid); }
    void setDriverid(const QString& value) { setValue(Driverid, value); }
    QString drivermobile() const { return text(Drivermobile); }
    void setDrivermobile(const QString& value) { setValue(Drivermobile, value); }
    QString drivername() const { return text(Drivername); }
    void setDrivername(const QString& value) { setValue(Drivername, value); }
    QString taxino() const { return text(Taxino); }
    void setTaxino(const QString& value) { setValue(Taxino, value); }
    double driverlevel() const { return real(Driverlevel); }
    void setDriverlevel(double value) { setValue(Driverlevel, value); }
    double driverlevelup() const { return real(Driverlevelup); }
    void setDriverlevelup(double value) { setValue(Driverlevelup, value); }
    double integrity() const { return real(Integrity); }
    void setIntegrity(double value) { setValue(Integrity, value); }
    qint64 acceptNum() const { return integer(AcceptNum); }
    void setAcceptNum(qint64 value) { setValue(AcceptNum, value); }
    qint64 goodNum() const { return integer(GoodNum); }
    void setGoodNum(qint64 value) { setValue(GoodNum, value); }
    QString promInfo() const { return text(PromInfo); }
    void setPromInfo(const QString& value) { setValue(PromInfo, value); }
    qint64 unread() const { return integer(Unread); }
    void setUnread(qint64 count) { setValue(Unread, count); }
    // The rating code; nothing until the passenger rates the driver.
    QVariant comment() const { return value(Comment); }
    void setComment(const QVariant& code) { setValue(Comment, code); }
    QString evaluateReamrk() const { return text(EvaluateReamrk); }
    void setEvaluateReamrk(const QString& remark) { setValue(EvaluateReamrk, remark); }

    QVariant ecp() const { return m_unstored ? m_unstored->ecp : QVariant(); }
    void setEcp(const QVariant& value) { unstored().ecp = value; }
    // Nothing counts as 0.
    QVariant orderState() const { return m_unstored ? m_unstored->orderState : QVariant(); }
    void setOrderState(const QVariant& state) { unstored().orderState = state; }
    QString driverCountryCode() const { return m_unstored ? m_unstored->driverCountryCode : QString(); }
    void setDriverCountryCode(const QString& code) { unstored().driverCountryCode = code; }

    // Unread messages of this order, counted by the store without loading them; 0 when the count fails.
    qint64 unreadMessageCount(LocalStore* context) const;
    // Marks every message read except voice messages, which stay unread until played; then saves.
    void setReadExceptAudio(LocalStore* context);
    // Deletes the order's system messages, then saves.
    void removeAllSystemMsg(LocalStore* context);

    // The order's conversation, oldest stored first.
    QList<std::shared_ptr<ChatMessage>> messages(LocalStore* context) const;
    // The history list of a passenger: accepted orders and booked ones (a booking waiting for a driver can
    // be cancelled only from there) without the assistant, latest activity first; a list following it reads
    // its rows ten at a time as they are shown.
    static FetchRequest historyRequest(const QString& userId);

    // Only the class itself can make a key, so rows are made only through the entity's create; the
    // constructor is public for make_shared, which keeps the object and its count in one allocation.
    class Key
    {
        friend class HistroyList;
        Key() = default;
    };
    explicit HistroyList(Key);

private:
    struct Unstored
    {
        QVariant ecp;
        QVariant orderState;
        QString driverCountryCode;
    };

    static std::shared_ptr<StoreObject> create();
    Unstored& unstored();

    QVariant m_attributes[AttributeCount]; // the stored values, kept by StoreObject
    // Made when one of them is first set, as most rows never have any: this keeps a row with its count under
    // 1 KiB, above which glibc serves blocks from its slower sorted bins (listing orders took 5% longer).
    std::unique_ptr<Unstored> m_unstored;
};

} // namespace lantu
