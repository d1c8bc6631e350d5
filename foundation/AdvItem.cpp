/*
 * Keeps an advertisement's counters (shows, show time, link taps) and moves them to and from the
 * stored QVariantMap form. Counts gathered since the last upload sit in the tmp fields. When an
 * upload succeeds, the stored counts are replaced by those pending ones. When it fails, the
 * pending counts are added to the stored ones. Both paths clear the pending counts. Reading a map
 * or an id turns any value into a 32-bit number.
 */
#include "foundation/AdvItem.h"

#include <cmath>
#include <limits>

namespace lantu {

namespace {

const QString kAdvId = QStringLiteral("advid");
const QString kLinkCount = QStringLiteral("linkCount");
const QString kShowCount = QStringLiteral("showCount");
const QString kShowTime = QStringLiteral("showTime");

// A value that is not a whole number from 0 to 4294967295 reads as 0, e.g. -3 or 5000000000.
quint32 storedCount(const QVariant& value)
{
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < 0 || number > std::numeric_limits<quint32>::max())
        return 0;
    return static_cast<quint32>(number);
}

// A text's integer value as the service's own clients read it: leading white space, an optional sign,
// then digits up to the first other character.
qint64 leadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        // Once the value passes a tenth of the qint64 maximum, later digits are dropped, so
        // "12345678901234567890" reads as 1234567890123456789.
        if (value > std::numeric_limits<qint64>::max() / 10)
            break;
        value = value * 10 + (text.at(i).unicode() - u'0');
    }
    return negative ? -value : value;
}

} // namespace

void AdvItem::uploadSuccess()
{
    showCount = tmpShowCount;
    showTime = tmpShowTime;
    linkCount = tmpLinkCount;
    // Clearing the pending counts lets the next upload period start from zero.
    tmpShowCount = tmpShowTime = tmpLinkCount = 0;
}

void AdvItem::uploadFailed()
{
    // Adding saturates rather than wraps, so repeated failed uploads keep growing the stored
    // counts up to the 32-bit maximum.
    add(showCount, tmpShowCount);
    add(showTime, tmpShowTime);
    add(linkCount, tmpLinkCount);
    tmpShowCount = tmpShowTime = tmpLinkCount = 0;
}

QVariantMap AdvItem::advItemToDictionary(const AdvItem& item)
{
    return QVariantMap {
        { kAdvId, qint64(item.advId) },
        { kLinkCount, qint64(item.linkCount) },
        { kShowCount, qint64(item.showCount) },
        { kShowTime, qint64(item.showTime) },
    };
}

AdvItem AdvItem::dictionaryToAdvItem(const QVariantMap& dictionary)
{
    AdvItem item;
    item.advId = storedCount(dictionary.value(kAdvId));
    item.linkCount = storedCount(dictionary.value(kLinkCount));
    item.showCount = storedCount(dictionary.value(kShowCount));
    item.showTime = storedCount(dictionary.value(kShowTime));
    return item;
}

std::optional<quint32> AdvItem::advIdOf(const QVariant& advid)
{
    switch (advid.typeId()) {
    case QMetaType::QString:
        // Truncated to 32 bits as the counter's field is, like the numbers below.
        return static_cast<quint32>(leadingInteger(advid.toString()));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return static_cast<quint32>(advid.toLongLong());
    case QMetaType::Double: {
        const double value = advid.toDouble();
        // Infinite, NaN and very large values give 0 before the cast to qint64; 4294967297.0
        // truncates to 1.
        if (!std::isfinite(value) || std::abs(value) >= 9.0e18)
            return 0;
        return static_cast<quint32>(static_cast<qint64>(value));
    }
    default:
        // Any other type yields no id at all, which callers can tell apart from id 0.
        return std::nullopt;
    }
}

void AdvItem::add(quint32& count, quint64 amount)
{
    const quint64 sum = quint64(count) + amount;
    // With count 4294967290 and amount 10, the count becomes 4294967295 rather than a wrapped 4.
    count = static_cast<quint32>(std::min<quint64>(sum, std::numeric_limits<quint32>::max()));
}

} // namespace lantu
