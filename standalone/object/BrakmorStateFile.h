#pragma once
// The program's whole state between two runs: the object's byte chunk, kept in a file beside
// the host settings. Stored at every orderly exit, restored at the next start.
#include <string>

class Brakmor;

namespace programstate {

enum class Restore {
    kRestored,
    kMissing, // no file: a first start, or the user started fresh
    kRefused, // a file that is not a state this program wrote; it is left as it is
};

// $XDG_CONFIG_HOME/Veldrinax/Brakmor/programstate.bin (the registry's folder).
std::string path();

Restore restore(Brakmor& object);
// Through the same writer as the registry files: the old file stays whole until the new
// one is complete. False when it could not be written.
bool store(Brakmor& object);

} // namespace programstate
