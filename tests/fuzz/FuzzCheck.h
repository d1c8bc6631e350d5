#pragma once

#include <cstdlib>

namespace lantu {

// A broken promise stops the target as a crash does, so that libFuzzer keeps the input that broke it.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace lantu
