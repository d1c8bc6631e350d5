/*
 * Keeps the bar's advert list with a wrapping index and reads each advert's display interval.
 */
#include "promo/ChatAdRotation.h"

#include <cmath>

namespace lantu {

ChatAdRotation::ChatAdRotation(const QVariantList& adverts)
    : m_adverts(adverts)
{
}

qint64 ChatAdRotation::intervalMs(const QVariantMap& advert)
{
    const QVariant value = advert.value(QStringLiteral("interval"));
    const int type = value.typeId();
    // Only numeric types count: a string such as "5" gives 0, not 5 seconds.
    const bool number = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong || type == QMetaType::Double || type == QMetaType::Float;
    if (!number)
        return 0;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    // Example: 2.5 gives 2500 ms; 100000 s is 10^8 ms, which is past a day's 86 400 000, so it is
    // capped before llround is reached.
    return seconds * 1000 >= double(kMaxIntervalMs) ? kMaxIntervalMs : qint64(std::llround(seconds * 1000));
}

bool ChatAdRotation::isBuiltIn(const QVariantMap& advert)
{
    bool ok = false;
    const qint64 id = advert.value(QStringLiteral("advid")).toLongLong(&ok);
    return ok && id == kBuiltInAdvId;
}

std::optional<QVariantMap> ChatAdRotation::shownAdvert() const
{
    // Index 0 means no slide has run yet; the bar has shown list[0] since it was built.
    const int at = m_index == 0 ? 0 : m_index - 1;
    if (at >= m_adverts.size())
        return std::nullopt;
    return m_adverts.at(at).toMap();
}

std::optional<QVariantMap> ChatAdRotation::takeNext()
{
    if (m_adverts.isEmpty())
        return std::nullopt;
    // Wraps to the start here, also when a shorter list has replaced the old one.
    if (m_index >= m_adverts.size())
        m_index = 0;
    return m_adverts.at(m_index++).toMap();
}

} // namespace lantu
