/*
 * Steps the home ticker through its advertisements and then its texts, keeping the position shown
 * and whether a slide runs. It also reads advertisement intervals, reply texts and advertisement
 * pages out of service data.
 */
#include "ride/TickerSequence.h"

#include "foundation/WebLinkRule.h"

#include <algorithm>
#include <cmath>

namespace lantu {

namespace {

// Keeps the conversion to milliseconds defined for any number the service sends.
constexpr double kLongestIntervalSeconds = 24 * 60 * 60;

// Only integer and floating types count, so a number sent as text falls back to the default
// interval.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TickerSequence::canStart(int advertisements, const QStringList& texts) const
{
    if (advertisements == 0 && (texts.isEmpty() || texts == QStringList { kSetUpText }))
        return false;
    return !m_isScollerAd;
}

std::optional<TickerSequence::Item> TickerSequence::next(int advertisements, int texts)
{
    const int count = advertisements + texts;
    if (count == 1 && m_infoIndex != 0)
        return std::nullopt;
    // Wraps after the last item, and also when the lists shrank below the kept position.
    if (m_infoIndex >= count)
        m_infoIndex = 0;
    // Nothing to show: no slide starts and nothing counts as shown, so the ticker moves again once items
    // come, a single one included.
    if (count == 0)
        return std::nullopt;
    const int position = ++m_infoIndex;
    m_isScollerAd = true;
    // With 2 advertisements and 3 texts, positions 1 and 2 give advertisements 0 and 1, and
    // position 3 gives text 0 marked first. After position 5, the next call wraps back to position
    // 1.
    if (position <= advertisements)
        return Item { true, position - 1, false };
    return Item { false, position - 1 - advertisements, position == advertisements + 1 };
}

std::optional<int> TickerSequence::currentAdvertisement(int advertisements) const
{
    if (m_infoIndex >= 1 && m_infoIndex <= advertisements)
        return m_infoIndex - 1;
    return std::nullopt;
}

qint64 TickerSequence::dwellMs(const Item& item, const QVariantList& advertisements)
{
    if (!item.advertisement)
        return kTextMs;
    return intervalMs(advertisements.value(item.index).toMap().value(QStringLiteral("interval")));
}

qint64 TickerSequence::intervalMs(const QVariant& interval)
{
    if (!isNumber(interval))
        return kDefaultIntervalMs;
    const double seconds = interval.toDouble();
    // The negated test also sends NaN to the default.
    if (!(seconds > 0))
        return kDefaultIntervalMs;
    // 2.5 seconds gives 2500. 100000 seconds is capped at 86400 and gives 86400000.
    return std::llround(std::min(seconds, kLongestIntervalSeconds) * 1000);
}

std::optional<QStringList> TickerSequence::textsOf(const QVariant& result)
{
    if (result.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant& item : result.toList()) {
        // Entries that are not texts are skipped, and an empty list gives an empty list rather
        // than nothing.
        if (item.typeId() == QMetaType::QString)
            texts.append(item.toString());
    }
    return texts;
}

std::optional<QUrl> TickerSequence::pageOf(const QVariantMap& advertisement)
{
    const QVariant address = advertisement.value(QStringLiteral("advurl"));
    if (address.typeId() != QMetaType::QString)
        return std::nullopt;
    return WebLinkRule::webAddress(address.toString());
}

} // namespace lantu
