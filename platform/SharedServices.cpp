#include "platform/SharedServices.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace lantu {

namespace {

struct Made
{
    const void* slot;
    SharedServices::Tier tier;
    std::uint64_t order;
    std::function<void()> end;
};

std::vector<Made>& madeDefaults()
{
    static std::vector<Made> made;
    return made;
}

std::uint64_t nextOrder()
{
    static std::uint64_t order = 0;
    return ++order;
}

// The application object's end takes whatever is left once, each application object's for itself; a default made
// before any application object exists waits for the first.
void endWithTheApplicationObject()
{
    static QPointer<QCoreApplication> registeredWith;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || registeredWith == application)
        return;
    registeredWith = application;
    qAddPostRoutine(&SharedServices::endAll);
}

} // namespace

void SharedServices::made(const void* slot, Tier tier, std::function<void()> end)
{
    ended(slot);
    madeDefaults().push_back(Made { slot, tier, nextOrder(), std::move(end) });
    endWithTheApplicationObject();
}

void SharedServices::ended(const void* slot)
{
    std::erase_if(madeDefaults(), [slot](const Made& made) { return made.slot == slot; });
}

// An ending service may make another default (a scheduler asked by a destructor), so the next one is chosen again
// after each end.
void SharedServices::endAll()
{
    std::vector<Made>& made = madeDefaults();
    while (!made.empty()) {
        const auto next = std::min_element(made.begin(), made.end(),
            [](const Made& a, const Made& b) { return a.tier != b.tier ? a.tier < b.tier : a.order > b.order; });
        const std::function<void()> end = std::move(next->end);
        made.erase(next);
        end();
    }
}

int SharedServices::pending()
{
    return int(madeDefaults().size());
}

} // namespace lantu
