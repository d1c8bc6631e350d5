#pragma once

#include "app/store/StoreObject.h"

namespace lantu {

class FetchRequest;
class HistroyList;

// One message of an order's conversation as a stored row. It belongs to its order (histroyitem) and is
// deleted with it.
class ChatMessage final : public StoreObject
{
public:
    enum Attribute {
        Msgside,
        Msgtype,
        Msgcontent,
        Msglocalpath,
        Additionalinfo,
        Date,
        Sortdate,
        State,
        Isread,
        Hasgps,
        Lat,
        Lon,
        AttributeCount
    };

    enum Side { SideSystem = 0, SideDriver = 1, SidePassenger = 2 };
    enum Type { TypeSystem = 0, TypeText = 1, TypeVoice = 2, TypePicture = 3, TypePosition = 4 };
    enum SendState { StateDone = 1, StatePending = 2, StateFailed = 3 };

    static const Entity& entityDescription();

    qint64 msgside() const { return integer(Msgside); }
    void setMsgside(qint64 side) { setValue(Msgside, side); }
    qint64 msgtype() const { return integer(Msgtype); }
    void setMsgtype(qint64 type) { setValue(Msgtype, type); }
    QString msgcontent() const { return text(Msgcontent); }
    void setMsgcontent(const QString& content) { setValue(Msgcontent, content); }
    QString msglocalpath() const { return text(Msglocalpath); }
    void setMsglocalpath(const QString& path) { setValue(Msglocalpath, path); }
    // A voice message's length in seconds; for a picture 2 when it is wider than high, else 1.
    double additionalinfo() const { return real(Additionalinfo); }
    void setAdditionalinfo(const QVariant& value) { setValue(Additionalinfo, value); }
    double date() const { return real(Date); }
    void setDate(double seconds) { setValue(Date, seconds); }
    double sortdate() const { return real(Sortdate); }
    void setSortdate(double seconds) { setValue(Sortdate, seconds); }
    qint64 state() const { return integer(State); }
    void setState(qint64 state) { setValue(State, state); }
    bool isread() const { return flag(Isread); }
    void setIsread(bool read) { setValue(Isread, read); }
    bool hasgps() const { return flag(Hasgps); }
    void setHasgps(bool value) { setValue(Hasgps, value); }
    double lat() const { return real(Lat); }
    void setLat(double degrees) { setValue(Lat, degrees); }
    double lon() const { return real(Lon); }
    void setLon(double degrees) { setValue(Lon, degrees); }

    // The order the message belongs to; loaded on first use.
    std::shared_ptr<HistroyList> histroyitem() const;
    void setHistroyitem(const std::shared_ptr<HistroyList>& order);

    // An order's conversation as the conversation screen lists it: oldest stored first.
    static FetchRequest conversationRequest(const std::shared_ptr<HistroyList>& order);

protected:
    std::shared_ptr<StoreObject> owner() const override;
    qint64 ownerId() const override;
    void setOwnerFromStore(qint64 ownerId) override { m_histroyitemId = ownerId; }

public:
    // Only the class itself can make a key, so rows are made only through the entity's create; the
    // constructor is public for make_shared, which keeps the object and its count in one allocation.
    class Key
    {
        friend class ChatMessage;
        Key() = default;
    };
    explicit ChatMessage(Key);

private:
    static std::shared_ptr<StoreObject> create();

    QVariant m_attributes[AttributeCount]; // the stored values, kept by StoreObject
    mutable std::shared_ptr<HistroyList> m_histroyitem;
    qint64 m_histroyitemId = 0;
};

} // namespace lantu
