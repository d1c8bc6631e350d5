#pragma once

#include <functional>

namespace lantu {

// The defaults that the shared services' slots made during the run (InstanceSlot), so that the run can end them while
// the application object and its event loop still exist: the program ends them as its run ends, in the order of
// their tiers, so no shared service's destructor runs after main with a request, a timer or a socket left to end. A
// default made once they ended (asked for by an object that goes after the program) ends as the application object
// goes, the last moment it has. Main thread only.
class SharedServices final
{
public:
    // Where a shared service ends among the others: the tiers end in this order, each service before those it uses.
    enum class Tier {
        // A subsystem's helpers and the app's counters, which ask the service client.
        Feature,
        // The push channel, and the service client with the requests it still holds.
        Connection,
        // Who is signed in, which the service client asks for each request.
        Account,
        // The platform's devices, kits and loaders.
        Device,
        Keychain,
        Preferences,
        // The app-wide notifications, which every other service may still post or stop observing as it ends.
        Notifications,
        // The scheduler, whose timers every other service may still cancel as it ends.
        Clock,
    };

    SharedServices() = delete;

    // A slot (named by its address) made its default; `end` destroys it. Made again, it ends in its new place.
    static void made(const void* slot, Tier tier, std::function<void()> end);
    // A slot destroyed its default itself.
    static void ended(const void* slot);
    // Ends every default made so far, tier by tier, and within a tier the one made last first; a default made while
    // others end ends too. A slot asked again afterwards makes a new default, which the next end takes.
    static void endAll();
    // How many defaults wait to be ended.
    static int pending();
};

} // namespace lantu
