#pragma once

#include <QVariantMap>

namespace lantu {

// What the quick-call count-down tells its owner: the count ran out without a cancel, with the place it
// carried. Optional.
class CountDownViewDelegate
{
public:
    virtual ~CountDownViewDelegate() = default;

    virtual void countDownComplete(const QVariantMap& place) { Q_UNUSED(place) }

protected:
    CountDownViewDelegate() = default;
};

} // namespace lantu
