#pragma once

#include <functional>

namespace lantu {

// Runs the event loop until the condition holds or timeoutMs of real time have passed, and says which. It
// blocks while no event comes instead of polling, so a test that waits for loopback traffic many times over
// stays quick. The manual clock does not move meanwhile.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

} // namespace lantu
