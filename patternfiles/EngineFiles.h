#pragma once
// The files an engine's state goes to or comes from; the engine itself opens none.
#include <string>

class BrakmorSynth;
struct SavedState;

// Pattern files written from a saved state's current pattern (user-interface thread). Each
// is written beside the target and renamed over it only when complete; false when nothing
// was written. The own "303" file also renames the state's current pattern to the file's
// name, for the caller to pass on to the engine.
bool savePatternFile(SavedState& state, const std::string& path);
bool exportAbl3Pattern(const SavedState& state, const std::string& path);
bool exportPhoscyonPattern(const SavedState& state, const std::string& path);
bool exportMidiFile(const SavedState& state, const std::string& path);

// Makes the first 1024 sample values of a WAV file the oscillator's table; a file that
// cannot be read leaves the table as it was.
void importWavetable(BrakmorSynth& engine, const std::string& path);
