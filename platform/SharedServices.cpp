#include "platform/SharedServices.h"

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

} // namespace

void SharedServices::made(const void* slot, Tier tier, std::function<void()> end)
{
    ended(slot);
    madeDefaults().push_back(Made { slot, tier, nextOrder(), std::move(end) });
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
