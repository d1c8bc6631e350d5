#pragma once

#include "ride/MagicAddrItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace lantu {

// The remembered pick-up names: texts the passenger typed or chose for a pick-up, each with the map
// point where it was used. When the map centre comes to rest within 150 metres of such a point, the
// home screen shows the remembered text at once. At most 10 names, ordered by use (a used name passes
// every name before it of equal or smaller weight), kept in the user default "KeyMagicAddr" and
// written back after every change. It belongs to the phone, not to an account.
//
// One instance for the process (defaultInstance(), made and loaded on first use; a test installs its
// own). Main thread only.
class MagicFromAddr final
{
public:
    static inline const QString kStoreKey = QStringLiteral("KeyMagicAddr");
    static constexpr int kMaxItems = 10;
    static constexpr int kMatchRadiusMetres = 150;

    MagicFromAddr();
    Q_DISABLE_COPY_MOVE(MagicFromAddr)

    static MagicFromAddr* defaultInstance();
    static void setDefaultInstance(MagicFromAddr* instance);

    // The text of the nearest name within 150 whole metres (the earlier one on a tie), or nothing; the
    // match becomes the name on show.
    std::optional<QString> getMagicAddrWithLng(double lat, double lng);
    bool hasGotMagicAddr() const { return m_modifyItem >= 0; }
    void clearModifyItem() { m_modifyItem = -1; }

    // Records a use of the text at the point: a known text moves to the point (and, unless it is a pin,
    // gains weight and moves up); an unknown text either corrects the name on show (not for a pin) or is
    // appended with weight 1, evicting the last name when the list is full. A null text does nothing.
    void addMagicAddrWithLatWithLngSetPin(const QString& addr, double lat, double lng, bool setPin);
    // The first name with the old text takes the new one; saves in every case.
    void changeMagicAddrWithNewAddr(const QString& oldAddr, const QString& newAddr);
    int containsAddr(const QString& addr) const;
    // Moves the item at the index up past every item before it of equal or smaller weight.
    void sort(int index);

    void load();
    void save();

    const QList<MagicAddrItem>& magicAddrArray() const { return m_magicAddrArray; }
    // The name on show, if any.
    std::optional<MagicAddrItem> modifyItem() const;

private:
    void append(const QString& addr, double lat, double lng);
    void evictLastWhenFull();

    QList<MagicAddrItem> m_magicAddrArray;
    // Index of the name on show in m_magicAddrArray, or -1.
    int m_modifyItem = -1;
};

} // namespace lantu
