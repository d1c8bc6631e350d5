#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace lantu {

// What the address search panel (CnSearchView) tells its owner: a city chosen in its picker, a chosen place
// (or nothing: the quick-call slot is to be cleared) with the slot and the panel's type, and that it has
// reset itself and asks to be taken away. All optional.
class SearchLocationDelegate
{
public:
    virtual ~SearchLocationDelegate() = default;

    virtual void finishSelectPick(const QString& city) { Q_UNUSED(city) }
    virtual void finishSelectLocationSel_indexWithType(const std::optional<QVariantMap>& place, int selIndex, int type)
    {
        Q_UNUSED(place)
        Q_UNUSED(selIndex)
        Q_UNUSED(type)
    }
    virtual void hideSearchView() { }

protected:
    SearchLocationDelegate() = default;
};

} // namespace lantu
