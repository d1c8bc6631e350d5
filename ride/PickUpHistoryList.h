#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace lantu {

// The rows of the home screen's pick-up history list: the stored pick-up history (PinHelper), padded with
// empty rows (and, for an empty history, the no-history text) to the number of rows the screen always
// shows. The list is shown last entry on top, so a row and an entry's index count from opposite ends.
// Pinning goes through PinHelper, which stores the real entries only. The home screen owns one; main
// thread only. The publishing screen works on the same rows (shared()), so its pins and publications show
// here too.
class PickUpHistoryList final
{
public:
    static inline const QString kNoHistoryText = QStringLiteral("您还没有最近使用过的起始地点记录");

    // How the row of a pinned or unpinned entry moves: its old row goes, its new row slides in from the
    // side it comes from, or fades in when it stays.
    struct RowMove
    {
        enum class Animation { FromTop, FromBottom, Fade };
        int deletedRow;
        int insertedRow;
        Animation animation;
    };

    PickUpHistoryList() = default;

    // An empty row, or the no-history text: rows that hold no place.
    static bool isInert(const QVariantMap& entry);

    bool isLoaded() const { return m_list != nullptr; }
    // Forgets the rows (a screen sharing them keeps its own); the next reload reads the stored history again.
    void clear() { m_list.reset(); }
    // Reads and pads the stored history when no rows are loaded; rows already loaded stay as they are.
    void reload(int minItems);

    // The entries in stored order, padding after them; empty before the first reload.
    QVariantList entries() const { return m_list ? *m_list : QVariantList(); }
    // The loaded rows themselves, for a screen that works on the same list; nothing before the first reload.
    std::shared_ptr<QVariantList> shared() const { return m_list; }
    int rowCount() const { return m_list ? int(m_list->size()) : 0; }
    int indexOfRow(int row) const { return rowCount() - 1 - row; }
    int rowOfIndex(int index) const { return rowCount() - 1 - index; }
    // The entry a row shows; an empty map outside the list.
    QVariantMap entryAtRow(int row) const;

    // Pins or unpins the entry at the index (PinHelper's rule) and answers how its row moves; nothing when
    // PinHelper refuses (an index outside the list, an inert row, or 10 entries pinned already).
    std::optional<RowMove> setPinIndex(int index, bool pin);

private:
    std::shared_ptr<QVariantList> m_list;
};

} // namespace lantu
