#include "tests/screens/ScreenShot.h"

namespace lantu {

namespace {

std::vector<ScreenShot::Entry>& registry()
{
    static std::vector<ScreenShot::Entry> entries;
    return entries;
}

} // namespace

ScreenShot::ScreenShot(const char* name, Make make)
{
    registry().push_back({ QString::fromLatin1(name), std::move(make) });
}

const std::vector<ScreenShot::Entry>& ScreenShot::all()
{
    return registry();
}

} // namespace lantu
