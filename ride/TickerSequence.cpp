#include "ride/TickerSequence.h"

namespace lantu {

std::optional<TickerSequence::Item> TickerSequence::next(int advertisements, int texts)
{
    const int count = advertisements + texts;
    if (count == 1 && m_infoIndex != 0)
        return std::nullopt;
    if (m_infoIndex >= count)
        m_infoIndex = 0;
    const int position = ++m_infoIndex;
    if (position <= advertisements)
        return Item { true, position - 1, false };
    if (position > count)
        return std::nullopt;
    return Item { false, position - 1 - advertisements, position == advertisements + 1 };
}

std::optional<int> TickerSequence::currentAdvertisement(int advertisements) const
{
    if (m_infoIndex >= 1 && m_infoIndex <= advertisements)
        return m_infoIndex - 1;
    return std::nullopt;
}

} // namespace lantu
