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
#include <functional>
#include <iterator>
#include <utility>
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
std::optional<tresult> stepEdit(Brakmor& self, IAttributeList* attributes)
{
    for (const auto& e : kStepEdits) {
        const auto b = binary(attributes, e.name);
        const auto edit = b ? decodeStepEditMessage(b->data, b->size) : std::nullopt;
        if (!edit)
            continue;
        self.change([flag = e.flag, edit = *edit](BrakmorSynth& synth) {
            PatternStep* s = editStep(synth, edit.step);
            if (s && flag) {
                s->*flag = (edit.value & 0xFF) != 0;
                synth.patternChanged = 1;
            } else if (s && edit.value >= 0 && edit.value <= 60) {
                s->writeNote(edit.value);
                synth.patternChanged = 1;
            }
        });
        return kResultOk;
    }
    for (const auto& e : kStepValues) {
        const auto b = binary(attributes, e.name);
        const auto edit = b ? decodeStepValueMessage(b->data, b->size) : std::nullopt;
        if (!edit)
            continue;
        self.change([value = e.value, edit = *edit](BrakmorSynth& synth) {
            PatternStep* s = editStep(synth, edit.step);
            if (s && !std::isnan(edit.value))
                s->*value = std::clamp(edit.value, 0.0f, 1.0f);
        });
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

// The lane commands named in one message, as bits in table order.
void runLanes(uint32_t lanes, BrakmorSynth& synth)
{
    for (uint32_t i = 0; i < uint32_t(std::size(kLaneCommands)); ++i) {
        if (!(lanes & (1u << i)))
            continue;
        const LaneCommand& lane = kLaneCommands[i];
        if (Pattern* p = synth.editPattern())
            (p->*lane.operation)();
    }
}

tresult floatCommand(Brakmor& self, IAttributeList* attributes)
{
    double value = 0.0;
    uint32_t lanes = 0;
    static_assert(std::size(kLaneCommands) <= 32);
    for (size_t i = 0; i < std::size(kLaneCommands); ++i) {
        if (attributes->getFloat(kLaneCommands[i].name, value) == kResultOk)
            lanes |= 1u << i;
    }
    if (attributes->getFloat("play", value) == kResultOk) {
        self.change([lanes](BrakmorSynth& synth) {
            runLanes(lanes, synth);
            synth.restartTransport();
        });
        return kResultOk;
    }
    if (attributes->getFloat("stop", value) == kResultOk) {
        self.change([lanes](BrakmorSynth& synth) {
            runLanes(lanes, synth);
            synth.stopTransport(); // Internal and Arp only
        });
        return kResultOk;
    }
    if (attributes->getFloat("setpresonus", value) == kResultOk) {
        self.change([lanes](BrakmorSynth& synth) {
            runLanes(lanes, synth);
            synth.presonus = 1;
        });
        return kResultOk;
    }
    self.change([lanes](BrakmorSynth& synth) {
        runLanes(lanes, synth);
        synth.patternChanged = 1;
    });
    return lanes != 0 ? kResultOk : kResultFalse;
}

// The export's file name: the extension is added unless the path already ends in it.
std::string exportPath(const std::string& path, const std::string& extension)
{
    const auto dot = path.rfind('.');
    const std::string tail = dot == std::string::npos ? path : path.substr(dot + 1);
    return tail == extension ? path : path + "." + extension;
}

std::optional<tresult> intCommand(Brakmor& self, IAttributeList* attributes)
{
    int64 value = 0;
    auto has = [&](const char* name) { return attributes->getInt(name, value) == kResultOk; };

    if (has("SetRandomFlags")) {
        if (value >= INT32_MIN && value <= INT32_MAX)
            self.change([flags = static_cast<int32_t>(value)](BrakmorSynth& synth) { synth.randomFlags = flags; });
        return kResultOk;
    }
    if (has("GetRandomFlags")) {
        sendInt(self, "RandomFlags", self.readable().randomFlags);
        return kResultOk;
    }
    if (has("clear")) {
        if (const auto index = patternIndex(value)) {
            self.change([index = *index](BrakmorSynth& synth) {
                if (index == -1)
                    synth.clearPattern();
                else
                    synth.bank->getPattern(index)->clear();
            });
        }
        return kResultOk;
    }
    if (has("copy")) {
        if (const auto index = patternIndex(value)) {
            self.change([index = *index](BrakmorSynth& synth) { synth.copyPattern(index); });
        }
        return kResultOk;
    }
    if (has("paste")) {
        if (const auto index = patternIndex(value))
            self.change([index = *index](BrakmorSynth& synth) { synth.pastePattern(index); });
        return kResultOk;
    }
    if (has("random")) {
        if (const auto index = patternIndex(value)) {
            self.change([index = *index](BrakmorSynth& synth) {
                if (index == -1)
                    synth.randomizeRequest = 1; // served by the clock at its next block
                else if (!synth.randomizeRequest)
                    synth.randomizePattern(index);
            });
        }
        return kResultOk;
    }
    if (has("clearall")) {
        self.change([](BrakmorSynth& synth) { synth.clearAllPatterns(); });
        return kResultOk;
    }
    if (has("randomall")) {
        self.change([](BrakmorSynth& synth) { synth.randomizeAllPatterns(); });
        return kResultOk;
    }
    for (const bool up : {false, true}) {
        if (!has(up ? "transposeup" : "transposedown"))
            continue;
        self.change([up](BrakmorSynth& synth) {
            if (Pattern* p = synth.editPattern()) {
                if (up)
                    p->transposeUp();
                else
                    p->transposeDown();
                synth.patternChanged = 1;
            }
        });
        return kResultOk;
    }
    if (has("shiftleft")) {
        self.change([](BrakmorSynth& synth) { synth.shiftPatternLeft(); });
        return kResultOk;
    }
    if (has("shiftright")) {
        self.change([](BrakmorSynth& synth) { synth.shiftPatternRight(); });
        return kResultOk;
    }
    return std::nullopt;
}

// The on-screen keyboard plays the MIDI In voice; the engine's own ring takes the note to the
// audio thread.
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

// Writes the current pattern (or, for "b303", the whole state) to the chosen file, from
// the engine as the user-interface thread may read it.
tresult exportPattern(Brakmor& self, const PatternExportMessage& request)
{
    if (request.path.empty())
        return kResultOk;
    const std::string path = exportPath(request.path, request.extension);
    const std::string& ext = request.extension;
    if (ext == "b303")
        return self.exportBankFile(path) ? kResultOk : kResultFalse;
    if (ext != "303" && ext != "pat" && ext != "phptr" && ext != "mid")
        return kResultOk;
    // The writers read only; the own file's writer may also rename the pattern, which is
    // then passed on to the engine.
    BrakmorSynth& synth = const_cast<BrakmorSynth&>(self.readable());
    const Pattern* before = synth.editPattern();
    const std::string oldName = before ? before->name : std::string();
    bool written = true;
    if (ext == "303")
        written = synth.savePatternFile(path);
    else if (ext == "pat")
        written = synth.exportAbl3Pattern(path);
    else if (ext == "phptr")
        written = synth.exportPhoscyonPattern(path);
    else
        written = synth.exportMidiFile(path);
    if (self.isActive() && ext == "303") {
        const Pattern* after = synth.editPattern();
        if (after && after->name != oldName) {
            std::string name = after->name;
            self.change([name = std::move(name)](BrakmorSynth& engine) {
                if (Pattern* p = engine.editPattern()) {
                    p->name.assign(name, 0, Pattern::kNameCapacity);
                    engine.patternChanged = 1;
                }
            });
        }
    }
    return written ? kResultOk : kResultFalse;
}

// Builds the pattern here and hands it to the engine whole; the one it replaces comes back
// with the command and is freed here.
void importPattern(Brakmor& self, const PatternMessage& message)
{
    if (!self.isActive()) {
        self.getEngine().installPatternData(message);
        return;
    }
    auto pattern = std::shared_ptr<std::unique_ptr<Pattern>>(
        new std::unique_ptr<Pattern>(self.getEngine().buildPattern(message)));
    if (!*pattern)
        return;
    self.change([pattern, index = message.index](BrakmorSynth& synth) { synth.swapInPattern(index, *pattern); });
}

void fillPatternMessage(const BrakmorSynth& synth, PatternMessage& message)
{
    message.index = synth.currentIndex;
    message.playingStep = synth.stepIndex;
    message.length = 0;
    if (const Pattern* p = synth.bank->getPattern(synth.currentIndex)) {
        message.length = p->length;
        message.name.assign(p->name, 0, Pattern::kNameCapacity);
        for (int32_t i = 0; i < p->length && i < PatternMessage::kNumSteps; ++i) {
            const PatternStep& s = p->steps[i];
            message.steps[i] = {s.note, s.slide, s.accent, s.position, s.fineTime, s.fineTune, s.pan};
        }
    }
}

} // namespace

tresult Brakmor::notify(IMessage* message)
{
    try {
        return handleMessage(message);
    } catch (...) {
        return kResultFalse;
    }
}

tresult Brakmor::handleMessage(IMessage* message)
{
    if (!message)
        return kInvalidArgument;
    const FIDString id = message->getMessageID();
    IAttributeList* attributes = message->getAttributes();
    if (!attributes)
        return AudioEffect::notify(message);

    if (isId(id, "BinaryMessage")) {
        if (const auto result = stepEdit(*this, attributes))
            return *result;
        if (const auto b = binary(attributes, "midiFromUI")) {
            if (const auto key = decodeKeyboardNoteMessage(b->data, b->size))
                return playKeyboardNote(*engine, *key);
        }
        if (const auto b = binary(attributes, "PatternImport"); b && b->size > 0) {
            const auto pattern = decodePatternMessage(b->data, b->size);
            if (pattern && pattern->length >= 1)
                importPattern(*this, *pattern);
            return kResultOk;
        }
        if (const auto b = binary(attributes, "PatternExport"); b && b->size > 0) {
            if (const auto request = decodePatternExportMessage(b->data, b->size))
                return exportPattern(*this, *request);
            return kResultOk;
        }
        if (binary(attributes, "needUpdateDisplay")) {
            sendPatternData();
            return kResultOk;
        }
    } else if (isId(id, "ImportWavtable")) {
        // The table is published whole by the engine and the old one freed on this thread.
        if (const auto path = readPath(attributes, "ImportWavtable"))
            engine->importWavetable(*path);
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
        return floatCommand(*this, attributes);
    } else if (isId(id, "IntMessage")) {
        if (const auto result = intCommand(*this, attributes))
            return *result;
    }
    return AudioEffect::notify(message);
}

void Brakmor::onTimer(Timer*)
{
    try {
        tick();
    } catch (...) {
    }
}

void Brakmor::tick()
{
    commands.collect();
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
    if (!active)
        synth.freeRetiredPatterns();
}

namespace {

// The editor's copy of the current pattern, taken by the audio thread and sent from here.
class PatternDataCommand final : public EngineCommand {
public:
    explicit PatternDataCommand(std::function<void(const PatternMessage&)> send) : sendOut(std::move(send))
    {
        message.name.reserve(Pattern::kNameCapacity);
    }
    void apply(BrakmorSynth& synth) noexcept override { fillPatternMessage(synth, message); }
    void finish() override { sendOut(message); }

private:
    std::function<void(const PatternMessage&)> sendOut;
    PatternMessage message;
};

} // namespace

void Brakmor::sendPatternData()
{
    auto send = [this](const PatternMessage& message) {
        const auto bytes = encodePatternMessage(message);
        sendBinary(*this, "PatternData", bytes.data(), static_cast<uint32>(bytes.size()));
    };
    if (!active) {
        PatternMessage message;
        fillPatternMessage(*engine, message);
        send(message);
        return;
    }
    // One copy in flight at a time; a change meanwhile asks for another once it is back.
    if (patternDataPending) {
        patternDataAgain = true;
        return;
    }
    patternDataPending = true;
    commands.post(std::make_unique<PatternDataCommand>([this, send](const PatternMessage& message) {
        patternDataPending = false;
        send(message);
        if (std::exchange(patternDataAgain, false))
            sendPatternData();
    }));
}

void Brakmor::sendPlayStop(bool started)
{
    sendInt(*this, "PlayStop", started ? 1 : 0);
}

} // namespace Steinberg::Vst
