// The editor's commands, called directly on the window thread, and the engine's news for
// the editor, polled by the editor's idle. What a command does to the engine is the
// processor's own code; only the replies differ: they go straight to the editor.
#include "BrakmorVst2.h"

#include "MessagePayloads.h"
#include "ProcessorStateStream.h"

#include <cerrno>
#include <cstring>

namespace {

bool is(const char* command, const char* name)
{
    return std::strcmp(command, name) == 0;
}

} // namespace

bool Brakmor::handleEditorMessage(int32_t kind, const char* command, float, int64_t intValue, const void* data)
{
    if (!command)
        return false;
    switch (kind) {
    case kByteCommand: {
        if (intValue < 0 || intValue > UINT32_MAX || (!data && intValue > 0))
            return false;
        const auto size = static_cast<uint32_t>(intValue);
        if (EditorCommands::runStepCommand(owner, command, data, size))
            return true;
        if (is(command, "midiFromUI")) {
            if (const auto key = decodeKeyboardNoteMessage(data, size))
                EditorCommands::playKeyboardNote(owner, *key);
        } else if (is(command, "PatternImport") && size > 0) {
            const auto pattern = decodePatternMessage(data, size);
            if (pattern && pattern->length >= 1) {
                EditorCommands::importPattern(owner, *pattern);
                updateDisplay();
            }
        } else if (is(command, "PatternExport") && size > 0) {
            // This program's bank files keep "Delay Sync" as it is.
            if (const auto request = decodePatternExportMessage(data, size)) {
                errno = 0;
                const bool written = EditorCommands::exportPattern(owner, *request,
                                                                   [](const std::string& path,
                                                                      const SavedState& state) {
                                                                       return saveBankFile(path, state, false);
                                                                   });
                // The writers leave their errno: the editor tells the user why.
                exportError = written ? 0 : errno;
                return written;
            }
        } else if (is(command, "needUpdateDisplay")) {
            patternData.request(owner);
        }
        return true;
    }
    case kFloatCommand: {
        using EditorCommands::FloatAction;
        const uint32_t lane = EditorCommands::laneBit(command);
        // There is no "setpresonus" here; any other name asks for the pattern again.
        const FloatAction action = lane                  ? FloatAction::kNone
                                   : is(command, "play") ? FloatAction::kPlay
                                   : is(command, "stop") ? FloatAction::kStop
                                                         : FloatAction::kNone;
        EditorCommands::runFloatCommand(owner, lane, action);
        return true;
    }
    case kIntCommand:
        if (is(command, "GetRandomFlags")) {
            // The flags are one atomic word: only the changes asked before must have landed.
            owner.settle();
            if (editorPort)
                editorPort->setRandomFlags(engine->getRandomFlags());
            return true;
        }
        EditorCommands::runIntCommand(owner, command, intValue);
        return true;
    case kStringCommand: {
        if (intValue < 0 || (!data && intValue > 0))
            return false;
        const std::string text(static_cast<const char*>(data), static_cast<size_t>(intValue));
        if (is(command, "importbank"))
            return readBankFile(text);
        if (is(command, "importnksf"))
            return readNksfFile(text);
        if (is(command, "importfxb"))
            return readFxbFile(text);
        return false;
    }
    default:
        return false;
    }
}

void Brakmor::refreshEditorFromEngine()
{
    BrakmorSynth& synth = *engine;
    // What the audio thread has let go of is freed here; answers come back to the editor.
    // Values a host set wait for the engine's holder; a command in the queue makes sure one
    // comes even while no block does.
    if (owner.isActive() && pendingParams.load(std::memory_order_relaxed) != 0)
        owner.change(makeEngineCommand([](BrakmorSynth&) {}));
    owner.collect();
    if (!owner.isActive())
        synth.freeRetiredPatterns();
    if (!editorPort)
        return;
    // Parameters changed anywhere (a MIDI controller on the audio thread among them).
    const uint64_t dirty = editorParamsDirty.exchange(0, std::memory_order_relaxed);
    for (int32_t i = 0; i < kNumParamSlots; ++i)
        if (dirty & (uint64_t(1) << i))
            editorPort->setParameter(i, getParameter(i));
    if (synth.takePatternChanged())
        patternData.request(owner);
    if (synth.takeKeyboardNotes()) {
        constexpr int32_t kMaxNotes = 64;
        MidiInEvent events[kMaxNotes];
        const int32_t count = synth.takeKeyboardNotes(events, kMaxNotes);
        if (count == kMaxNotes)
            synth.keepKeyboardNotes(); // the rest go with the next idle
        editorPort->showKeyboardNotes(events, count);
    }
    if (const int32_t note = synth.takePatternTriggerNote(); note != -1)
        setParameterAutomated(kPatternTrigger, float(note) / 31.0f);
    if (synth.takeDistortionChanged())
        editorPort->setDistortionLabel(static_cast<int32_t>(getParameter(kDistoSelect) * 4.0f));
}
