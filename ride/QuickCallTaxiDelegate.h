#pragma once

#include <QtGlobal>

namespace lantu {

// What the quick-call strip tells its owner: a tap on the button of a quick-call type (0 home, 1 work,
// 2 frequent place). Optional.
class QuickCallTaxiDelegate
{
public:
    virtual ~QuickCallTaxiDelegate() = default;

    virtual void quickCallTaxi(int type) { Q_UNUSED(type) }

protected:
    QuickCallTaxiDelegate() = default;
};

} // namespace lantu
