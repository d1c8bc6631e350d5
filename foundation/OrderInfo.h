#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace lantu {

// The ride-request record (CnLoginInfo::orderInfo): its keys and the kind of value each one holds.
// Writers set only the keys of their step; everything is sent whole to the publish commands.
// The record may pass through JSON, which cannot tell 300000.0 from 300000; normalized() gives every
// known key its fixed kind back, and the typed readers accept either form.
class OrderInfo final
{
public:
    static inline const QString kPid = QStringLiteral("pid");
    static inline const QString kFrom = QStringLiteral("from");
    static inline const QString kFlat = QStringLiteral("flat");
    static inline const QString kFlng = QStringLiteral("flng");
    static inline const QString kIsEditFromLocation = QStringLiteral("isEditFromLocation");
    static inline const QString kTo = QStringLiteral("to");
    static inline const QString kTlat = QStringLiteral("tlat");
    static inline const QString kTlng = QStringLiteral("tlng");
    static inline const QString kStime = QStringLiteral("stime");
    static inline const QString kIsNormalOrder = QStringLiteral("isnormalorder");
    static inline const QString kIsSnd = QStringLiteral("issnd");
    static inline const QString kSource = QStringLiteral("source");
    static inline const QString kPrice = QStringLiteral("price");
    static inline const QString kCarpool = QStringLiteral("carpool");
    static inline const QString kEcp = QStringLiteral("ecp");
    static inline const QString kIsResend = QStringLiteral("isresend");
    static inline const QString kCity = QStringLiteral("city");
    static inline const QString kLength = QStringLiteral("length");

    // An immediate request's answer window, and the one of a booking re-sent as an immediate request.
    static constexpr double kDefaultWindowMs = 300000.0;
    static constexpr double kResentBookingWindowMs = 600000.0;

    enum class Kind { Text, Double, Integer, Boolean, Time };
    // The fixed kind of a key; Text for keys the record does not define.
    static Kind kindOf(const QString& key);
    // Every known key converted to its kind: "stime" is a double for an immediate request and a
    // 64-bit count of milliseconds for a booked one. Unknown keys are kept as they are.
    static QVariantMap normalized(const QVariantMap& record);

    static QString text(const QVariantMap& record, const QString& key);
    static double real(const QVariantMap& record, const QString& key);
    static qint64 integer(const QVariantMap& record, const QString& key);
    static bool flag(const QVariantMap& record, const QString& key);
    static bool isNormalOrder(const QVariantMap& record) { return flag(record, kIsNormalOrder); }
    static bool isSpoken(const QVariantMap& record) { return integer(record, kIsSnd) == 1; }

    static void setImmediateTime(QVariantMap& record, double windowMs);
    static void setBookedTime(QVariantMap& record, qint64 epochMs);

private:
    OrderInfo() = delete;
    static QVariant converted(const QVariant& value, Kind kind, bool immediate);
};

} // namespace lantu
