/*
 * Reads and writes order records kept as QVariantMaps keyed by field names. A static table gives
 * each known key a kind, and normalized() uses it to turn numeric values into the C++ type of that
 * kind. The typed readers then take fields out, and the two time setters write the start time
 * together with the flag that says how it is read. For the start time, that flag decides whether
 * it is stored as a double or as an integer.
 */
#include "foundation/OrderInfo.h"

#include <QHash>

namespace lantu {

OrderInfo::Kind OrderInfo::kindOf(const QString& key)
{
    // Built once on first call. Any key missing from it reads as Text, so it is passed through
    // unchanged.
    static const QHash<QString, Kind> kinds {
        { kPid, Kind::Text },
        { kFrom, Kind::Text },
        { kTo, Kind::Text },
        { kCity, Kind::Text },
        { kFlat, Kind::Double },
        { kFlng, Kind::Double },
        { kTlat, Kind::Double },
        { kTlng, Kind::Double },
        { kIsEditFromLocation, Kind::Integer },
        { kIsSnd, Kind::Integer },
        { kSource, Kind::Integer },
        { kPrice, Kind::Integer },
        { kCarpool, Kind::Integer },
        { kEcp, Kind::Integer },
        { kIsResend, Kind::Integer },
        { kLength, Kind::Integer },
        { kIsNormalOrder, Kind::Boolean },
        { kStime, Kind::Time },
    };
    return kinds.value(key, Kind::Text);
}

QVariant OrderInfo::converted(const QVariant& value, Kind kind, bool immediate)
{
    switch (kind) {
    case Kind::Text:
        return value;
    case Kind::Double:
        return value.toDouble();
    case Kind::Integer:
        return value.toLongLong();
    case Kind::Boolean:
        return value.toBool();
    case Kind::Time:
        // An immediate order stores its time as a millisecond window (a double); a booked one
        // stores epoch milliseconds (an integer), matching the two setters below.
        return immediate ? QVariant(value.toDouble()) : QVariant(value.toLongLong());
    }
    return value;
}

QVariantMap OrderInfo::normalized(const QVariantMap& record)
{
    // Decided once from the record's own flag, so the start time converts the same way whatever
    // order the keys come in.
    const bool immediate = isNormalOrder(record);
    QVariantMap result;
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        // QString can convert to double, so strings are ruled out explicitly: "12" under a Double
        // key stays text, while the integer 3 becomes 3.0.
        const bool number = it.value().canConvert<double>() && it.value().typeId() != QMetaType::QString;
        const Kind kind = kindOf(it.key());
        result.insert(it.key(), kind == Kind::Text || !number ? it.value() : converted(it.value(), kind, immediate));
    }
    return result;
}

QString OrderInfo::text(const QVariantMap& record, const QString& key)
{
    const QVariant value = record.value(key);
    // Only real strings count; a number stored under the key gives an empty string rather than its
    // digits.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

double OrderInfo::real(const QVariantMap& record, const QString& key)
{
    return record.value(key).toDouble();
}

qint64 OrderInfo::integer(const QVariantMap& record, const QString& key)
{
    return record.value(key).toLongLong();
}

bool OrderInfo::flag(const QVariantMap& record, const QString& key)
{
    return record.value(key).toBool();
}

void OrderInfo::setImmediateTime(QVariantMap& record, double windowMs)
{
    record.insert(kIsNormalOrder, true);
    record.insert(kStime, windowMs);
}

void OrderInfo::setBookedTime(QVariantMap& record, qint64 epochMs)
{
    record.insert(kIsNormalOrder, false);
    record.insert(kStime, epochMs);
}

} // namespace lantu
