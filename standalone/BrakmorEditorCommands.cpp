// The editor's commands, called directly on the window thread, and the engine's news for
// the editor, polled by the editor's idle.
#include "BrakmorVst2.h"

#include "MessagePayloads.h"
#include "ProcessorStateStream.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// The match is exact and case-sensitive, so "Play" is not "play".
bool is(const char* command, const char* name)
{
    return std::strcmp(command, name) == 0;
}

// A null flag means the decoded value writes the note; SetStep and SetNote both take that path.
constexpr struct {
    const char* name;
    bool PatternStep::*flag; // null: the note
} kStepEdits[] = {
    {"SetStep", nullptr},
    {"SetSlide", &PatternStep::slide},
    {"SetAccent", &PatternStep::accent},
    {"SetNote", nullptr},
};

// Each entry sets a double member from a decoded value that has been clamped to 0..1.
constexpr struct {
    const char* name;
    double PatternStep::*value;
} kStepValues[] = {
    {"SetFineTime", &PatternStep::fineTime},
    {"SetFineTune", &PatternStep::fineTune},
    {"SetPan", &PatternStep::pan},
};

// These are matched only under kFloatCommand, and each name calls one Pattern member.
constexpr struct {
    const char* name;
    void (Pattern::*operation)();
} kLaneCommands[] = {
    {"RandomFineTune", &Pattern::randomizeFineTune}, {"ClearFineTune", &Pattern::clearFineTune},
    {"RandomFineTime", &Pattern::randomizeFineTime}, {"ClearFineTime", &Pattern::clearFineTime},
    {"RandomPan", &Pattern::randomizePan},           {"ClearPan", &Pattern::clearPan},
    {"RandomNote", &Pattern::randomizeNotes},        {"ClearNote", &Pattern::clearNotes},
    {"RandomSlide", &Pattern::randomizeSlides},      {"ClearSlide", &Pattern::clearSlides},
    {"RandomAccent", &Pattern::randomizeAccents},    {"ClearAccent", &Pattern::clearAccents},
    {"RandomOctave", &Pattern::randomizeOctaves},    {"ClearOctave", &Pattern::clearOctaves},
    {"RandomStep", &Pattern::randomizeSteps},        {"ClearStep", &Pattern::clearSteps},
};

// Returns null when there is no edit pattern or when getStep yields none.
PatternStep* editStep(BrakmorSynth& synth, int32_t step)
{
    Pattern* p = synth.editPattern();
    return p ? p->getStep(step) : nullptr;
}

// The export's file name: the extension is added unless the path already ends in it.
std::string exportPath(const std::string& path, const std::string& extension)
{
    // The last dot decides, and the comparison is case-sensitive. "loop.mid" with "mid" stays as
    // it is, "loop" becomes "loop.mid", and "loop.MID" becomes "loop.MID.mid".
    const auto dot = path.rfind('.');
    const std::string tail = dot == std::string::npos ? path : path.substr(dot + 1);
    return tail == extension ? path : path + "." + extension;
}

// -1 (the current pattern) or a bank index; anything else is refused.
std::optional<int32_t> patternIndex(int64_t value)
{
    // Accepts -1 and 0 through kCount-1; -2 or kCount gives nullopt.
    if (value < -1 || value >= PatternBank::kCount)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

} // namespace

// Dispatches on kind and then on the command name. Unknown names and payloads that fail to decode
// are ignored without any answer. The code dereferences engine, so the engine must exist.
void Brakmor::handleEditorMessage(int32_t kind, const char* command, float floatValue, int64_t intValue,
                                  const void* data)
{
    if (!command)
        return;
    BrakmorSynth& synth = *engine;
    switch (kind) {
    case kByteCommand: {
        // The size must fit in uint32_t, and data must be non-null unless the size is 0. A zero
        // size with null data reaches the decoders as (nullptr, 0).
        if (intValue < 0 || intValue > UINT32_MAX || (!data && intValue > 0))
            return;
        const auto size = static_cast<uint32_t>(intValue);
        // The first matching name returns, so later tables and branches never see that command.
        for (const auto& e : kStepEdits) {
            if (!is(command, e.name))
                continue;
            const auto edit = decodeStepEditMessage(data, size);
            PatternStep* s = edit ? editStep(synth, edit->step) : nullptr;
            if (s && e.flag) {
                // Only the low byte counts: 0x01 sets the flag and 0x100 clears it.
                s->*e.flag = (edit->value & 0xFF) != 0;
                synth.patternChanged = 1;
            } else if (s && edit->value >= 0 && edit->value <= 60) {
                s->writeNote(edit->value);
                synth.patternChanged = 1;
            }
            return;
        }
        for (const auto& e : kStepValues) {
            if (!is(command, e.name))
                continue;
            const auto edit = decodeStepValueMessage(data, size);
            PatternStep* s = edit ? editStep(synth, edit->step) : nullptr;
            // NaN is refused and 1.7 is stored as 1.0. Unlike the step edits, this leaves
            // patternChanged unset.
            if (s && !std::isnan(edit->value))
                s->*e.value = std::clamp(edit->value, 0.0f, 1.0f);
            return;
        }
        if (is(command, "midiFromUI")) {
            const auto key = decodeKeyboardNoteMessage(data, size);
            if (key && key->note >= 0 && key->note <= 127) {
                // The status is compared exactly, so 0x91 or 0x81 is ignored.
                if (key->status == 0x90)
                    synth.midiInNoteOn(key->note, key->velocity);
                else if (key->status == 0x80)
                    synth.midiInNoteOff(key->note, key->velocity);
            }
        } else if (is(command, "PatternImport") && size > 0) {
            const auto pattern = decodePatternMessage(data, size);
            // A decoded pattern of length 0 is refused.
            if (pattern && pattern->length >= 1) {
                synth.installPatternData(*pattern);
                updateDisplay();
            }
        } else if (is(command, "PatternExport") && size > 0) {
            const auto request = decodePatternExportMessage(data, size);
            if (!request || request->path.empty())
                return;
            // The path is completed before the extension is checked; an unknown extension writes
            // nothing.
            const std::string path = exportPath(request->path, request->extension);
            const std::string& ext = request->extension;
            if (ext == "303")
                synth.savePatternFile(path);
            else if (ext == "pat")
                synth.exportAbl3Pattern(path);
            else if (ext == "phptr")
                synth.exportPhoscyonPattern(path);
            else if (ext == "mid")
                synth.exportMidiFile(path);
            else if (ext == "b303")
                saveBankFile(path, synth, false);
        } else if (is(command, "needUpdateDisplay")) {
            // This rebuilds and pushes the pattern at once instead of waiting for the next idle.
            buildPatternMessage();
            if (editorPort)
                editorPort->showPattern(patternMessage);
        }
        return;
    }
    case kFloatCommand: {
        // The lane operation is skipped when there is no edit pattern, but patternChanged is still
        // raised.
        for (const auto& lane : kLaneCommands) {
            if (!is(command, lane.name))
                continue;
            if (Pattern* p = synth.editPattern())
                (p->*lane.operation)();
            synth.patternChanged = 1;
            return;
        }
        if (is(command, "play"))
            synth.restartTransport();
        else if (is(command, "stop"))
            synth.stopTransport(); // Internal and Arp only
        else
            synth.patternChanged = 1;
        (void)floatValue;
        return;
    }
    case kIntCommand: {
        const int64_t value = intValue;
        if (is(command, "SetRandomFlags")) {
            // Values outside the int32 range leave randomFlags unchanged.
            if (value >= INT32_MIN && value <= INT32_MAX)
                synth.randomFlags = static_cast<int32_t>(value);
        } else if (is(command, "GetRandomFlags")) {
            if (editorPort)
                editorPort->setRandomFlags(synth.randomFlags);
        } else if (is(command, "clear")) {
            if (const auto index = patternIndex(value)) {
                if (*index == -1)
                    synth.clearPattern();
                else
                    synth.bank->getPattern(*index)->clear();
            }
        } else if (is(command, "copy")) {
            if (const auto index = patternIndex(value))
                synth.copyPattern(*index);
        } else if (is(command, "paste")) {
            if (const auto index = patternIndex(value))
                synth.pastePattern(*index);
        } else if (is(command, "random")) {
            if (const auto index = patternIndex(value)) {
                if (*index == -1)
                    synth.randomizeRequest = 1; // served by the audio thread at its next block
                else if (!synth.randomizeRequest)
                    synth.randomizePattern(*index);
            }
        } else if (is(command, "clearall")) {
            synth.clearAllPatterns();
        } else if (is(command, "randomall")) {
            synth.randomizeAllPatterns();
        } else if (is(command, "transposeup") || is(command, "transposedown")) {
            if (Pattern* p = synth.editPattern()) {
                if (is(command, "transposeup"))
                    p->transposeUp();
                else
                    p->transposeDown();
                synth.patternChanged = 1;
            }
        } else if (is(command, "shiftleft")) {
            synth.shiftPatternLeft();
        } else if (is(command, "shiftright")) {
            synth.shiftPatternRight();
        }
        return;
    }
    case kStringCommand: {
        if (intValue < 0 || (!data && intValue > 0))
            return;
        // The text is built from the given length, so it needs no terminator and keeps any
        // embedded nulls.
        const std::string text(static_cast<const char*>(data), static_cast<size_t>(intValue));
        // The result of each import is not checked or reported back to the editor.
        if (is(command, "importbank"))
            readBankFile(text);
        else if (is(command, "importnksf"))
            readNksfFile(text);
        else if (is(command, "importfxb"))
            readFxbFile(text);
        return;
    }
    default:
        return;
    }
}

// Refills the reused member message. Only the first min(length, kNumSteps) steps are rewritten, so
// after a 16-step pattern an 8-step one leaves steps 8..15 holding the old data; length tells the
// receiver how many steps are valid.
const PatternMessage& Brakmor::buildPatternMessage()
{
    BrakmorSynth& synth = *engine;
    patternMessage.index = synth.currentIndex;
    patternMessage.playingStep = synth.stepIndex;
    patternMessage.length = 0;
    patternMessage.name.clear();
    if (const Pattern* p = synth.editPattern()) {
        patternMessage.length = p->length;
        patternMessage.name = p->name;
        for (int32_t i = 0; i < p->length && i < PatternMessage::kNumSteps; ++i) {
            const PatternStep& s = p->steps[i];
            patternMessage.steps[i] = {s.note,     uint8_t(s.slide), uint8_t(s.accent), s.position,
                                       s.fineTime, s.fineTune,       s.pan};
        }
    }
    return patternMessage;
}

void Brakmor::refreshEditorFromEngine()
{
    BrakmorSynth& synth = *engine;
    // Retired patterns are freed even when no editor is attached.
    synth.freeRetiredPatterns();
    if (!editorPort)
        return;
    // Parameters changed anywhere (a MIDI controller on the audio thread among them).
    const uint64_t dirty = editorParamsDirty.exchange(0, std::memory_order_relaxed);
    for (int32_t i = 0; i < kNumParamSlots; ++i)
        if (dirty & (uint64_t(1) << i))
            editorPort->setParameter(i, getParameter(i));
    if (synth.patternChanged.exchange(0)) {
        buildPatternMessage();
        editorPort->showPattern(patternMessage);
    }
    if (synth.keyboardNotes.exchange(0)) {
        constexpr int32_t kMaxNotes = 64;
        MidiInEvent events[kMaxNotes];
        const int32_t count = synth.takeKeyboardNotes(events, kMaxNotes);
        // A full batch re-raises the flag: with 70 notes pending, 64 are shown now and 6 at the
        // next idle.
        if (count == kMaxNotes)
            synth.keyboardNotes = 1; // the rest go with the next idle
        editorPort->showKeyboardNotes(events, count);
    }
    // -1 means no trigger. A note is scaled by 1/31, so note 31 sends 1.0 and note 15 sends about
    // 0.484.
    if (const int32_t note = synth.patternTriggerNote.exchange(-1); note != -1)
        setParameterAutomated(kPatternTrigger, float(note) / 31.0f);
    if (synth.distortionChanged.exchange(0))
        editorPort->setDistortionLabel(static_cast<int32_t>(getParameter(kDistoSelect) * 4.0f));
}
