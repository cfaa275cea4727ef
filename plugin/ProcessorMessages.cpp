// The processor's side of the messages with the controller and the editor: commands in
// notify, and the 10 ms poll that turns the engine's flags into messages.
#include "Brakmor.h"

#include "BrakmorSynth.h"
#include "MemoryStream.h"
#include "EditorCommands.h"
#include "EngineFiles.h"
#include "MessagePayloads.h"
#include "ParameterTable.h"
#include "ProcessorStateStream.h"
#include "StringConvert.h"

#include <algorithm>
#include <cerrno>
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

// The step edits. Nothing when none is present with its size.
std::optional<tresult> stepEdit(Brakmor& self, IAttributeList* attributes)
{
    for (size_t i = 0; i < EditorCommands::kStepCommandCount; ++i) {
        const char* name = EditorCommands::stepCommandName(i);
        const auto b = binary(attributes, name);
        if (b && EditorCommands::runStepCommand(self.getOwner(), name, b->data, b->size))
            return kResultOk;
    }
    return std::nullopt;
}

tresult floatCommand(Brakmor& self, IAttributeList* attributes)
{
    using EditorCommands::FloatAction;
    double value = 0.0;
    uint32_t lanes = 0;
    for (size_t i = 0; i < EditorCommands::kLaneCount; ++i) {
        if (attributes->getFloat(EditorCommands::laneName(i), value) == kResultOk)
            lanes |= 1u << i;
    }
    FloatAction action = FloatAction::kNone;
    if (attributes->getFloat("play", value) == kResultOk)
        action = FloatAction::kPlay;
    else if (attributes->getFloat("stop", value) == kResultOk)
        action = FloatAction::kStop;
    else if (attributes->getFloat("setpresonus", value) == kResultOk)
        action = FloatAction::kPreSonus;
    EditorCommands::runFloatCommand(self.getOwner(), lanes, action);
    return lanes != 0 || action != FloatAction::kNone ? kResultOk : kResultFalse;
}

std::optional<tresult> intCommand(Brakmor& self, IAttributeList* attributes)
{
    int64 value = 0;
    for (const char* name : EditorCommands::kIntCommands) {
        if (attributes->getInt(name, value) != kResultOk)
            continue;
        if (std::strcmp(name, "GetRandomFlags") == 0) {
            // The flags are one atomic word: only the changes asked before must have landed.
            self.getOwner().settle();
            sendInt(self, "RandomFlags", self.getEngine().getRandomFlags());
        } else
            EditorCommands::runIntCommand(self.getOwner(), name, value);
        return kResultOk;
    }
    return std::nullopt;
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
        if (const auto b = binary(attributes, "midiFromUI"); b && b->size == Payload::kKeyboardNoteSize) {
            // A key no keyboard has is refused, and answered as any key.
            if (const auto key = decodeKeyboardNoteMessage(b->data, b->size))
                EditorCommands::playKeyboardNote(owner, *key);
            return kResultOk;
        }
        if (const auto b = binary(attributes, "PatternImport"); b && b->size > 0) {
            const auto pattern = decodePatternMessage(b->data, b->size);
            if (pattern && pattern->length >= 1)
                EditorCommands::importPattern(owner, *pattern);
            return kResultOk;
        }
        if (const auto b = binary(attributes, "PatternExport"); b && b->size > 0) {
            if (const auto request = decodePatternExportMessage(b->data, b->size)) {
                errno = 0;
                const bool written = EditorCommands::exportPattern(owner, *request,
                                                                   [](const std::string& path,
                                                                      const SavedState& state) {
                                                                       return saveBankFile(path, state);
                                                                   });
                // Why, for the editor that asked: the writers leave their errno.
                if (!written)
                    attributes->setInt(Payload::kRefusalErrno, errno);
                return written ? kResultOk : kResultFalse;
            }
            return kResultOk;
        }
        if (binary(attributes, "needUpdateDisplay")) {
            sendPatternData();
            return kResultOk;
        }
    } else if (isId(id, "ImportWavtable")) {
        // The table is published whole by the engine and the old one freed on this thread.
        if (const auto path = readPath(attributes, "ImportWavtable"))
            importWavetable(*engine, *path);
        return kResultOk;
    } else if (isId(id, "ImportBank")) {
        // The answer says whether the bank loaded: the editor then brings the controller's
        // side up to date, and a dropped file is reported as taken.
        const auto path = readPath(attributes, "ImportBank");
        return path && importBankFile(*path) ? kResultOk : kResultFalse;
    } else if (isId(id, "StringMessage")) {
        if (const auto path = readPath(attributes, "importnksf"))
            return readNksfFile(*path) ? kResultOk : kResultFalse;
    } else if (isId(id, "FloatMessage")) {
        return floatCommand(*this, attributes);
    } else if (isId(id, "IntMessage")) {
        if (const auto result = intCommand(*this, attributes))
            return *result;
    }
    return AudioEffect::notify(message);
}

void Brakmor::onTimer(Timer* t)
{
    try {
        tick(t && t->resumed());
    } catch (...) {
    }
}

void Brakmor::tick(bool afterGap)
{
    owner.collect();
    if (afterGap)
        sendCurrentState();
    else
        sendNews();
    if (startValuesPending && getPeer()) {
        startValuesPending = false;
        sendStartValues();
    }
    if (noOutputChanges)
        sendHostTransport();
    // Asked once, once a peer is there to answer.
    if (askPreSonusPending && getPeer()) {
        askPreSonusPending = false;
        sendInt(*this, "askpresonus", 1);
    }
    if (!owner.isActive())
        engine->freeRetiredPatterns();
}

void Brakmor::sendNews()
{
    BrakmorSynth& synth = *engine;
    // Each flag is consumed whether or not its message could be sent.
    if (synth.takePatternChanged())
        sendPatternData();
    if (synth.takePlayStarted())
        sendPlayStop(true);
    if (synth.takePlayStopped())
        sendPlayStop(false);
    if (synth.takeKeyboardNotes()) {
        constexpr int32_t kMaxNotes = 64;
        MidiInEvent events[kMaxNotes];
        const int32_t count = synth.takeKeyboardNotes(events, kMaxNotes);
        MidiNoteRecord notes[kMaxNotes];
        for (int32_t i = 0; i < count; ++i)
            notes[i] = {events[i].type, events[i].note, events[i].offset, events[i].velocity};
        if (count == kMaxNotes)
            synth.keepKeyboardNotes(); // the rest go with the next tick
        const auto bytes = encodeMidiNotes(notes, count);
        sendBinary(*this, "MidiNote", bytes.data(), static_cast<uint32>(bytes.size()));
    }
    if (const int32_t note = synth.takePatternTriggerNote(); note != -1)
        sendScalar(*this, "DoubleMessage", "PatternTrigger", 0, note / 31.0, false);
    if (synth.takeDistortionChanged())
        sendDistortion();
}

// What the engine raised while no tick came is stale: a pattern trigger sent now as the
// host's edit would undo what the host chose since. The state as it is now goes instead,
// and nothing of it is an edit.
void Brakmor::sendCurrentState()
{
    BrakmorSynth& synth = *engine;
    synth.takePatternTriggerNote();
    synth.takePatternChanged();
    const bool started = synth.takePlayStarted();
    const bool stopped = synth.takePlayStopped();
    synth.takeDistortionChanged();
    synth.takeKeyboardNotes();
    MidiInEvent stale[128]; // the ring's size: what arrives meanwhile is news for the next tick
    synth.takeKeyboardNotes(stale, 128);

    sendScalar(*this, "DoubleMessage", "CurrentPattern", 0,
               std::clamp(double(synth.getParameter(kPatternTrigger)), 0.0, 1.0), false);
    sendPatternData();
    if (started || stopped)
        sendPlayStop(synth.hostPlaying());
    sendDistortion();
    // Every key, as down or up: the display may show any of them from before.
    constexpr int32_t kKeysPerMessage = 64;
    for (int32_t first = 0; first < 128; first += kKeysPerMessage) {
        MidiNoteRecord keys[kKeysPerMessage];
        for (int32_t i = 0; i < kKeysPerMessage; ++i) {
            const int32_t note = first + i;
            keys[i] = {synth.keyboardKeyDown(note) ? MidiInEvent::kNoteOn : MidiInEvent::kNoteOff, note, 0, 0};
        }
        const auto bytes = encodeMidiNotes(keys, kKeysPerMessage);
        sendBinary(*this, "MidiNote", bytes.data(), static_cast<uint32>(bytes.size()));
    }
    std::fill(std::begin(sentTransport), std::end(sentTransport), std::nan(""));
}

void Brakmor::sendDistortion()
{
    sendInt(*this, "DistoChanged", static_cast<int64>(engine->getParameter(kDistoSelect) * 4.0f));
}

void Brakmor::sendPatternData()
{
    patternData.request(owner);
}

void Brakmor::deliverPatternData(const PatternMessage& message)
{
    const auto bytes = encodePatternMessage(message);
    sendBinary(*this, "PatternData", bytes.data(), static_cast<uint32>(bytes.size()));
}

void Brakmor::sendHostTransport()
{
    const BrakmorSynth& synth = *engine;
    const double values[3] = {synth.hostPlaying() ? 1.0 : 0.0, synth.internalClockPlaying() ? 1.0 : 0.0,
                              synth.hostTempo() / 2000.0};
    static constexpr const char* kNames[3] = {"HostPlaying", "InternalPlaying", "HostTempo"};
    if (!getPeer())
        return;
    // One value a message, as every other message carries.
    for (int i = 0; i < 3; ++i) {
        if (values[i] == sentTransport[i])
            continue;
        sendScalar(*this, "DoubleMessage", kNames[i], 0, values[i], false);
        sentTransport[i] = values[i];
    }
}

void Brakmor::sendStartValues()
{
    // The per-user settings and the default pattern move the engine away from its own start.
    const SavedState& state = readable();
    ControllerParamsMessage values;
    values.parameters.fill(std::nan(""));
    values.hidden.fill(std::nan(""));
    for (const ParameterSpec& spec : parameterTable()) {
        // The wheel and the output parameters are not the sound's settings.
        if (spec.id == ::kPitchBend || spec.id == kRandomCustom || (spec.id >= kHostPlaying && spec.id <= kHostTempo))
            continue;
        if (spec.id < values.parameters.size())
            values.parameters[spec.id] = std::clamp(double(state.getParameter(spec.id)), 0.0, 1.0);
    }
    const auto bytes = encodeControllerParamsMessage(values);
    sendBinary(*this, "StartValues", bytes.data(), static_cast<uint32>(bytes.size()));
}

void Brakmor::sendPlayStop(bool started)
{
    sendInt(*this, "PlayStop", started ? 1 : 0);
}

} // namespace Steinberg::Vst
