/*
 * Keeps the gallery's entries in a function-local static list, so `ScreenShot` objects defined at
 * namespace scope in any file can register while statics are built, whatever their order.
 */
#include "tests/screens/ScreenShot.h"

#include <QCoreApplication>
#include <QWindow>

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

void ScreenShot::waitUntilOnScreen(const QWidget* window)
{
    // Pumps events for at most 100 turns of up to 10 ms each. It returns quietly even if the
    // window never becomes exposed.
    constexpr int kTurnsAtMost = 100;
    for (int turn = 0; turn < kTurnsAtMost; ++turn) {
        const QWindow* surface = window->windowHandle();
        if (surface && surface->isExposed())
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

} // namespace lantu
