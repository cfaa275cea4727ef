#pragma once
// What the editor's commands do to the engine, shared by the VST3 processor (which gets
// them as messages) and the standalone program's plug-in object (which gets them as direct
// calls). Every change goes through the engine's owner, so the audio thread stays the one
// writer while it runs. User-interface thread only.
#include "MessagePayloads.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class BrakmorSynth;
class EngineOwner;
struct PatternMessage;
struct SavedState;

namespace EditorCommands {

// The byte-record step edits, in the order a message is searched for them.
constexpr size_t kStepCommandCount = 7;
const char* stepCommandName(size_t i);
// True when the name is a step edit and its record has the edit's size; the edit may still
// change nothing (a record out of bounds, no current pattern, a step past its end).
bool runStepCommand(EngineOwner& owner, const char* name, const void* data, uint32_t size);

// The on-screen keyboard plays the MIDI In voice through the engine's own note ring.
void playKeyboardNote(EngineOwner& owner, const KeyboardNoteMessage& key);

// The pattern is built here and handed to the engine whole; the one it replaces comes
// back with the command and is freed here.
void importPattern(EngineOwner& owner, const PatternMessage& message);

// Writes the current pattern in the record's format to its path (the extension added
// unless already there); "b303" goes to writeBank with the engine's saved state. False when a file could not be
// written; an unknown extension writes nothing.
using BankWriter = std::function<bool(const std::string& path, const SavedState& state)>;
bool exportPattern(EngineOwner& owner, const PatternExportMessage& request, const BankWriter& writeBank);

// The sixteen lane commands, bit i for entry i.
constexpr size_t kLaneCount = 16;
const char* laneName(size_t i);
// 0 for a name that is no lane command.
uint32_t laneBit(const char* name);
// The lanes named, then what the float command asks besides.
enum class FloatAction { kNone, kPlay, kStop, kPreSonus };
void runFloatCommand(EngineOwner& owner, uint32_t lanes, FloatAction action);

// The int commands, in the order a message is searched for them. "GetRandomFlags" is the
// caller's: it answers in its own way.
extern const char* const kIntCommands[12];
// False for a name that is no int command of the engine's.
bool runIntCommand(EngineOwner& owner, const char* name, int64_t value);

// The editor's copy of the current pattern: taken at once while inactive, else by the
// audio thread at its next block and delivered here. One copy is in flight at a time; a
// request meanwhile asks for another once it is back.
class PatternDataRequest {
public:
    using Deliver = std::function<void(const PatternMessage&)>;
    explicit PatternDataRequest(Deliver deliver);
    void request(EngineOwner& owner);

private:
    Deliver deliver;
    bool pending = false;
    bool again = false;
};

void fillPatternMessage(const BrakmorSynth& synth, PatternMessage& message);

} // namespace EditorCommands
