#pragma once

#include <QtGlobal>

namespace lantu {

// What a history row tells its owner when its pin is tapped: the pin state asked for and the index of the
// row's entry in the list the owner gave it (not the row number). Optional.
class PinFromLocationCellDelegate
{
public:
    virtual ~PinFromLocationCellDelegate() = default;

    virtual void setPinIndex(bool pin, int index)
    {
        Q_UNUSED(pin)
        Q_UNUSED(index)
    }

protected:
    PinFromLocationCellDelegate() = default;
};

} // namespace lantu
