/*
 * Loads the stored pick-up history once into a shared list, pads it to the screen's row count, and
 * maps rows to entries in reverse. Pinning goes to PinHelper, and the entry's old and new indices
 * become a row move with its animation.
 */
#include "ride/PickUpHistoryList.h"

#include "ride/PinHelper.h"

namespace lantu {

namespace {

const QString kAddr = QStringLiteral("addr");

// The default text is empty, which isInert treats as a row holding no place.
QVariantMap filler(const QString& text = QStringLiteral(""))
{
    return { { kAddr, text } };
}

} // namespace

bool PickUpHistoryList::isInert(const QVariantMap& entry)
{
    const QString text = entry.value(kAddr).toString();
    return text.isEmpty() || text == kNoHistoryText;
}

void PickUpHistoryList::reload(int minItems)
{
    if (m_list)
        return;
    QVariantList list = PinHelper::getMutableFromArray();
    const int missing = minItems - int(list.size());
    // Example with minItems 5: 3 entries get 2 empty rows, and 0 entries get the no-history text
    // plus 4 empty rows. 5 or more entries get nothing. A minItems of 0 or less never pads.
    if (missing > 0 && missing < minItems) {
        for (int i = 0; i < missing; ++i)
            list.append(filler());
    } else if (missing > 0 && missing == minItems) {
        list.append(filler(kNoHistoryText));
        for (int i = 1; i < missing; ++i)
            list.append(filler());
    }
    // A new shared list replaces the pointer. A screen that still holds the earlier list keeps it.
    m_list = std::make_shared<QVariantList>(std::move(list));
}

QVariantMap PickUpHistoryList::entryAtRow(int row) const
{
    const int index = indexOfRow(row);
    if (!m_list || index < 0 || index >= m_list->size())
        return {};
    return m_list->at(index).toMap();
}

std::optional<PickUpHistoryList::RowMove> PickUpHistoryList::setPinIndex(int index, bool pin)
{
    if (!m_list || index < 0 || index >= m_list->size() || isInert(m_list->at(index).toMap()))
        return std::nullopt;
    const int moved = PinHelper::setPinForFromAddrAtIndexPinEnable(*m_list, index, pin);
    // A negative answer from PinHelper means it refused, and nothing moves.
    if (moved < 0)
        return std::nullopt;
    // Example with 6 rows: index 1 is row 4; when it moves to index 4 (row 1), the index grows, so
    // the row slides in from the top.
    RowMove move { rowOfIndex(index), rowOfIndex(moved), RowMove::Animation::Fade };
    if (index < moved)
        move.animation = RowMove::Animation::FromTop;
    else if (moved < index)
        move.animation = RowMove::Animation::FromBottom;
    return move;
}

} // namespace lantu
