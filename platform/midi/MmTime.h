#pragma once
#include <cstdint>

// The multimedia timer as the MIDI clock's tempo estimate reads it: milliseconds since an
// arbitrary start, wrapping at 2^32, never going back.
namespace midi {
uint32_t timeGetTime();
}
