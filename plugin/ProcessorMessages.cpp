// The processor's side of the messages with the controller and the editor: commands in
// notify, and the 10 ms poll that turns the engine's flags into messages.
#include "Brakmor.h"

#include "BrakmorSynth.h"
#include "MemoryStream.h"
#include "MessagePayloads.h"
#include "StringConvert.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Steinberg::Vst {

namespace {

// Longest path accepted from a text attribute, in UTF-16 units; longer ones are refused.
constexpr uint32 kMaxPathUnits = 4096;

bool isId(FIDString id, const char* wanted)
{
    return id && std::strcmp(id, wanted) == 0;
}

struct Binary {
    const void* data = nullptr;
    uint32 size = 0;
};

std::optional<Binary> binary(IAttributeList* attributes, const char* name)
{
    Binary b;
    if (attributes->getBinary(name, b.data, b.size) != kResultOk)
        return std::nullopt;
    return b;
}

// A text attribute as UTF-8; nothing when absent, empty or too long to be read whole.
std::optional<std::string> readPath(IAttributeList* attributes, const char* name)
{
    std::vector<TChar> buffer(kMaxPathUnits + 2, 0);
    if (attributes->getString(name, buffer.data(), static_cast<uint32>(buffer.size() * sizeof(TChar))) != kResultOk)
        return std::nullopt;
    buffer.back() = 0;
    const size_t n = StringConvert::length(buffer.data(), buffer.size());
    if (n == 0 || n > kMaxPathUnits)
        return std::nullopt;
    return StringConvert::toUtf8(std::u16string_view(buffer.data(), n));
}

// -1 (the current pattern) or a bank index; anything else is refused.
std::optional<int32_t> patternIndex(int64 value)
{
    if (value < -1 || value >= PatternBank::kCount)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

tresult sendScalar(const ComponentBase& from, const char* id, const char* attribute, int64 i, double d, bool isInt)
{
    if (!from.getPeer())
        return kResultFalse;
    IPtr<IMessage> message = owned(from.allocateMessage());
    if (!message || !message->getAttributes())
        return kResultFalse;
    message->setMessageID(id);
    if (isInt)
        message->getAttributes()->setInt(attribute, i);
    else
        message->getAttributes()->setFloat(attribute, d);
    return from.sendMessage(message);
}

tresult sendInt(const ComponentBase& from, const char* attribute, int64 value)
{
    return sendScalar(from, "IntMessage", attribute, value, 0.0, true);
}

tresult sendBinary(const ComponentBase& from, const char* attribute, const void* data, uint32 size)
{
    if (!from.getPeer())
        return kResultFalse;
    IPtr<IMessage> message = owned(from.allocateMessage());
    if (!message || !message->getAttributes())
        return kResultFalse;
    message->setMessageID("BinaryMessage");
    message->getAttributes()->setBinary(attribute, data, size);
    return from.sendMessage(message);
}

// The step of the current pattern that a step edit names, or none.
PatternStep* editStep(BrakmorSynth& synth, int32_t step)
{
    Pattern* p = synth.editPattern();
    return p ? p->getStep(step) : nullptr;
}

constexpr struct {
    const char* name;
    bool PatternStep::*flag; // null: the note
} kStepEdits[] = {
    {"SetStep", nullptr},
    {"SetSlide", &PatternStep::slide},
    {"SetAccent", &PatternStep::accent},
    {"SetNote", nullptr},
};

constexpr struct {
    const char* name;
    double PatternStep::*value;
} kStepValues[] = {
    {"SetFineTime", &PatternStep::fineTime},
    {"SetFineTune", &PatternStep::fineTune},
    {"SetPan", &PatternStep::pan},
};

// The step edits. Nothing when none is present with its size.
std::optional<tresult> stepEdit(BrakmorSynth& synth, IAttributeList* attributes)
{
    for (const auto& e : kStepEdits) {
        const auto b = binary(attributes, e.name);
        const auto edit = b ? decodeStepEditMessage(b->data, b->size) : std::nullopt;
        if (!edit)
            continue;
        PatternStep* s = editStep(synth, edit->step);
        if (s && e.flag) {
            s->*e.flag = (edit->value & 0xFF) != 0;
            synth.patternChanged = 1;
        } else if (s && edit->value >= 0 && edit->value <= 60) {
            s->writeNote(edit->value);
            synth.patternChanged = 1;
        }
        return kResultOk;
    }
    for (const auto& e : kStepValues) {
        const auto b = binary(attributes, e.name);
        const auto edit = b ? decodeStepValueMessage(b->data, b->size) : std::nullopt;
        if (!edit)
            continue;
        PatternStep* s = editStep(synth, edit->step);
        if (s && !std::isnan(edit->value))
            s->*e.value = std::clamp(edit->value, 0.0f, 1.0f);
        return kResultOk;
    }
    return std::nullopt;
}

struct LaneCommand {
    const char* name;
    void (Pattern::*operation)();
};

constexpr LaneCommand kLaneCommands[] = {
    {"RandomFineTune", &Pattern::randomizeFineTune}, {"ClearFineTune", &Pattern::clearFineTune},
    {"RandomFineTime", &Pattern::randomizeFineTime}, {"ClearFineTime", &Pattern::clearFineTime},
    {"RandomPan", &Pattern::randomizePan},           {"ClearPan", &Pattern::clearPan},
    {"RandomNote", &Pattern::randomizeNotes},        {"ClearNote", &Pattern::clearNotes},
    {"RandomSlide", &Pattern::randomizeSlides},      {"ClearSlide", &Pattern::clearSlides},
    {"RandomAccent", &Pattern::randomizeAccents},    {"ClearAccent", &Pattern::clearAccents},
    {"RandomOctave", &Pattern::randomizeOctaves},    {"ClearOctave", &Pattern::clearOctaves},
    {"RandomStep", &Pattern::randomizeSteps},        {"ClearStep", &Pattern::clearSteps},
};

tresult floatCommand(BrakmorSynth& synth, IAttributeList* attributes)
{
    double value = 0.0;
    bool ranLane = false;
    for (const LaneCommand& lane : kLaneCommands) {
        if (attributes->getFloat(lane.name, value) != kResultOk)
            continue;
        ranLane = true;
        if (Pattern* p = synth.editPattern())
            (p->*lane.operation)();
    }
    if (attributes->getFloat("play", value) == kResultOk) {
        synth.restartTransport();
        return kResultOk;
    }
    if (attributes->getFloat("stop", value) == kResultOk) {
        synth.stopTransport(); // Internal and Arp only
        return kResultOk;
    }
    if (attributes->getFloat("setpresonus", value) == kResultOk) {
        synth.presonus = 1;
        return kResultOk;
    }
    synth.patternChanged = 1;
    return ranLane ? kResultOk : kResultFalse;
}

// The export's file name: the extension is added unless the path already ends in it.
std::string exportPath(const std::string& path, const std::string& extension)
{
    const auto dot = path.rfind('.');
    const std::string tail = dot == std::string::npos ? path : path.substr(dot + 1);
    return tail == extension ? path : path + "." + extension;
}

std::optional<tresult> intCommand(const ComponentBase& self, BrakmorSynth& synth, IAttributeList* attributes)
{
    int64 value = 0;
    auto has = [&](const char* name) { return attributes->getInt(name, value) == kResultOk; };

    if (has("SetRandomFlags")) {
        if (value >= INT32_MIN && value <= INT32_MAX)
            synth.randomFlags = static_cast<int32_t>(value);
        return kResultOk;
    }
    if (has("GetRandomFlags")) {
        sendInt(self, "RandomFlags", synth.randomFlags);
        return kResultOk;
    }
    if (has("clear")) {
        if (const auto index = patternIndex(value)) {
            if (*index == -1)
                synth.clearPattern();
            else
                synth.bank->getPattern(*index)->clear();
        }
        return kResultOk;
    }
    if (has("copy")) {
        if (const auto index = patternIndex(value))
            synth.copyPattern(*index);
        return kResultOk;
    }
    if (has("paste")) {
        if (const auto index = patternIndex(value))
            synth.pastePattern(*index);
        return kResultOk;
    }
    if (has("random")) {
        if (const auto index = patternIndex(value)) {
            if (*index == -1)
                synth.randomizeRequest = 1; // served by the audio thread at its next block
            else if (!synth.randomizeRequest)
                synth.randomizePattern(*index);
        }
        return kResultOk;
    }
    if (has("clearall")) {
        synth.clearAllPatterns();
        return kResultOk;
    }
    if (has("randomall")) {
        synth.randomizeAllPatterns();
        return kResultOk;
    }
    for (const bool up : {false, true}) {
        if (!has(up ? "transposeup" : "transposedown"))
            continue;
        if (Pattern* p = synth.editPattern()) {
            if (up)
                p->transposeUp();
            else
                p->transposeDown();
            synth.patternChanged = 1;
        }
        return kResultOk;
    }
    if (has("shiftleft")) {
        synth.shiftPatternLeft();
        return kResultOk;
    }
    if (has("shiftright")) {
        synth.shiftPatternRight();
        return kResultOk;
    }
    return std::nullopt;
}

// The on-screen keyboard plays the MIDI In voice; the engine queues the note for the audio thread.
tresult playKeyboardNote(BrakmorSynth& synth, const KeyboardNoteMessage& key)
{
    if (key.note < 0 || key.note > 127)
        return kResultOk;
    if (key.status == 0x90)
        synth.midiInNoteOn(key.note, key.velocity);
    else if (key.status == 0x80)
        synth.midiInNoteOff(key.note, key.velocity);
    return kResultOk;
}

// Writes the current pattern (or, for "b303", the whole state) to the chosen file.
tresult exportPattern(Brakmor& self, BrakmorSynth& synth, const PatternExportMessage& request)
{
    if (request.path.empty())
        return kResultOk;
    const std::string path = exportPath(request.path, request.extension);
    const std::string& ext = request.extension;
    if (ext == "303") {
        synth.savePatternFile(path);
    } else if (ext == "pat") {
        synth.exportAbl3Pattern(path);
    } else if (ext == "phptr") {
        synth.exportPhoscyonPattern(path);
    } else if (ext == "mid") {
        synth.exportMidiFile(path);
    } else if (ext == "b303") {
        if (!self.exportBankFile(path))
            return kResultFalse;
    }
    return kResultOk;
}

} // namespace

tresult Brakmor::notify(IMessage* message)
{
    if (!message)
        return kInvalidArgument;
    const FIDString id = message->getMessageID();
    IAttributeList* attributes = message->getAttributes();
    if (!attributes)
        return AudioEffect::notify(message);
    BrakmorSynth& synth = *engine;

    if (isId(id, "BinaryMessage")) {
        if (const auto result = stepEdit(synth, attributes))
            return *result;
        if (const auto b = binary(attributes, "midiFromUI")) {
            if (const auto key = decodeKeyboardNoteMessage(b->data, b->size))
                return playKeyboardNote(synth, *key);
        }
        if (const auto b = binary(attributes, "PatternImport"); b && b->size > 0) {
            const auto pattern = decodePatternMessage(b->data, b->size);
            if (pattern && pattern->length >= 1)
                synth.installPatternData(*pattern);
            return kResultOk;
        }
        if (const auto b = binary(attributes, "PatternExport"); b && b->size > 0) {
            if (const auto request = decodePatternExportMessage(b->data, b->size))
                return exportPattern(*this, synth, *request);
            return kResultOk;
        }
        if (binary(attributes, "needUpdateDisplay")) {
            sendPatternData();
            return kResultOk;
        }
    } else if (isId(id, "ImportWavtable")) {
        if (const auto path = readPath(attributes, "ImportWavtable"))
            synth.importWavetable(*path);
        return kResultOk;
    } else if (isId(id, "ImportBank")) {
        if (const auto path = readPath(attributes, "ImportBank"))
            importBankFile(*path);
        return kResultOk;
    } else if (isId(id, "StringMessage")) {
        if (const auto path = readPath(attributes, "importnksf")) {
            readNksfFile(*path);
            return kResultOk;
        }
    } else if (isId(id, "FloatMessage")) {
        return floatCommand(synth, attributes);
    } else if (isId(id, "IntMessage")) {
        if (const auto result = intCommand(*this, synth, attributes))
            return *result;
    }
    return AudioEffect::notify(message);
}

void Brakmor::onTimer(Timer*)
{
    BrakmorSynth& synth = *engine;
    // Each flag is consumed whether or not its message could be sent.
    if (synth.patternChanged.exchange(0))
        sendPatternData();
    if (synth.playFlag.exchange(0))
        sendPlayStop(true);
    if (synth.stopFlag.exchange(0))
        sendPlayStop(false);
    if (synth.keyboardNotes.exchange(0)) {
        constexpr int32_t kMaxNotes = 64;
        MidiInEvent events[kMaxNotes];
        const int32_t count = synth.takeKeyboardNotes(events, kMaxNotes);
        MidiNoteRecord notes[kMaxNotes];
        for (int32_t i = 0; i < count; ++i)
            notes[i] = {events[i].type, events[i].note, events[i].offset, events[i].velocity};
        if (count == kMaxNotes)
            synth.keyboardNotes = 1; // the rest go with the next tick
        const auto bytes = encodeMidiNotes(notes, count);
        sendBinary(*this, "MidiNote", bytes.data(), static_cast<uint32>(bytes.size()));
    }
    if (const int32_t note = synth.patternTriggerNote.exchange(-1); note != -1)
        sendScalar(*this, "DoubleMessage", "PatternTrigger", 0, note / 31.0, false);
    if (synth.distortionChanged.exchange(0))
        sendInt(*this, "DistoChanged", static_cast<int64>(synth.param[kDistoSelect] * 4.0f));
    // Asked once, once a peer is there to answer.
    if (askPreSonusPending && getPeer()) {
        askPreSonusPending = false;
        sendInt(*this, "askpresonus", 1);
    }
    synth.freeRetiredPatterns();
}

void Brakmor::sendPatternData()
{
    BrakmorSynth& synth = *engine;
    PatternMessage message;
    message.index = synth.currentIndex;
    message.playingStep = synth.stepIndex;
    message.length = 0;
    if (const Pattern* p = synth.editPattern()) {
        message.length = p->length;
        message.name = p->name;
        for (int32_t i = 0; i < p->length && i < PatternMessage::kNumSteps; ++i) {
            const PatternStep& s = p->steps[i];
            message.steps[i] = {s.note, s.slide, s.accent, s.position, s.fineTime, s.fineTune, s.pan};
        }
    }
    const auto bytes = encodePatternMessage(message);
    sendBinary(*this, "PatternData", bytes.data(), static_cast<uint32>(bytes.size()));
}

void Brakmor::sendPlayStop(bool started)
{
    sendInt(*this, "PlayStop", started ? 1 : 0);
}

} // namespace Steinberg::Vst
