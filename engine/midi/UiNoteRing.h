#pragma once
#include <cstdint>

#include "MidiInQueue.h"

// Notes of the on-screen keyboard: pushed on the user-interface thread, applied by the
// audio thread at the start of the direct voice's next block, so the user-interface thread
// never touches voice state.
using UiNoteRing = SpscRing<MidiInEvent, 64>;
