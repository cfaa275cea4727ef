/*
 * Implements the standalone program's VST 2 plug-in object. The constructor builds the parameter
 * table and registers the instance in a process-wide table; resume, suspend and the rate and block
 * setters prepare the engine only while the owner is deactivated, and processReplacing runs each
 * block between owner.beginBlock and endBlock. MIDI arrives through processEvents, is buffered,
 * and is applied at the start of the next block that gets the engine. Host parameter writes go
 * straight into the engine when no block is processing, otherwise into shownParams with a pending
 * bit, and each change sets a dirty bit the editor reads at idle.
 */
#include "BrakmorVst2.h"

#include "BrakmorPatternReader.h"
#include "StringHelpers.h"
#include "ProductIdentity.h"
#include "UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The program's instances, by the order they were made. Only the window thread makes and
// deletes them.
Brakmor* gInstances[Brakmor::kInstanceSlots] = {};
// gCreated only grows and gives each new object its slot index; gAlive falls again in the
// destructor, so the two differ once any object has been deleted.
int32_t gCreated = 0;
int32_t gAlive = 0;

// Copies at most maxBytes bytes and then a terminator, so out must hold maxBytes + 1 bytes; a
// longer string is cut at maxBytes.
void copyText(const std::string& s, char* out, size_t maxBytes)
{
    const size_t n = std::min(s.size(), maxBytes);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

// Longest text a parameter string may take: the table's texts are written whole.
constexpr size_t kParamTextBytes = 23;

} // namespace

Brakmor::Brakmor(audioMasterCallback master) : AudioEffectX(master, 1, kNumParamSlots)
{
    buildParamTable(paramTable);
    // The owner runs applyPendingParams before its queued commands, so values a host set during a
    // block reach the engine first.
    owner.setBeforeCommands([this](BrakmorSynth& synth) { applyPendingParams(synth); });

    setNumInputs(0);
    setUniqueID(static_cast<int32_t>(BrakmorIdentity::kVst2UniqueId));
    isSynth();
    canProcessReplacing();
    programsAreChunks();
    setNumOutputs(2);
    cEffect.version = 1301;

    engine->setOutputChannels(2);

    // The outgoing events are set up once here; flushMidiOut fills only their delta and data
    // bytes, and the list's pointers never change.
    for (int32_t i = 0; i < kMaxMidiOut; ++i) {
        VstMidiEvent& e = midiOutEvents[size_t(i)];
        e = VstMidiEvent{};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.flags = kVstMidiEventIsRealtime;
        midiOutList.events[i] = reinterpret_cast<VstEvent*>(&e);
    }

    readUserSettings();
    readHostQuirks();

    // An object made past kInstanceSlots is counted but not registered, so instanceAt never
    // returns it.
    instanceIndex = gCreated;
    if (instanceIndex < kInstanceSlots)
        gInstances[instanceIndex] = this;
    ++gCreated;
    ++gAlive;
}

Brakmor::~Brakmor()
{
    --gAlive;
    if (instanceIndex >= 0 && instanceIndex < kInstanceSlots && gInstances[instanceIndex] == this)
        gInstances[instanceIndex] = nullptr;
    // stopNksTimer reads gAlive, already decremented above, so only the last object stops the
    // shared timer.
    stopNksTimer();
}

Brakmor* Brakmor::instanceAt(int32_t index)
{
    return index >= 0 && index < kInstanceSlots ? gInstances[index] : nullptr;
}

int32_t Brakmor::instancesCreated()
{
    return gCreated;
}

int32_t Brakmor::instancesAlive()
{
    return gAlive;
}

void Brakmor::readUserSettings()
{
    loadHiddenDefaults(hidden);
}

void Brakmor::readHostQuirks()
{
    char text[256] = {};
    // Each quirk is set only on an exact match of the whole string, and only here at construction.
    if (getHostVendorString(text) && std::strcmp(text, "PreSonus") == 0)
        engine->setPresonus(true);
    std::memset(text, 0, sizeof(text));
    if (getHostProductString(text) && std::strcmp(text, "TunaFish") == 0)
        engine->setNoBypassDetect(true);
}

void Brakmor::suspend()
{
    owner.deactivate();
    engine->cancelRandomize();
}

void Brakmor::resume()
{
    startNksTimer();
    if (audioMaster)
        callHost(audioMasterWantMidi, 0, 1);
    // The engine is prepared only while deactivated; the max keeps a zero block size from reaching
    // prepare.
    owner.deactivate();
    engine->prepare(sampleRate, std::max(blockSize, int32_t(1)));
    activateEngine();
}

void Brakmor::activateEngine()
{
    // stepsShown is taken before activation, so getParameter(kNbStep) has a value once blocks run.
    stepsShown = engine->getParameter(kNbStep);
    owner.activate();
}

// The engine's buffers are rebuilt only while the audio thread keeps off it.
void Brakmor::prepareEngine(double rate, int32_t block)
{
    // Keeps the previous state: an engine that was inactive stays inactive after the rebuild.
    const bool wasActive = owner.isActive();
    owner.deactivate();
    engine->prepare(rate, block);
    if (wasActive)
        activateEngine();
}

void Brakmor::setSampleRate(float rate)
{
    // A rate the engine rejects is ignored entirely, so the base class keeps the old rate too.
    if (!BrakmorSynth::acceptsRate(rate))
        return;
    AudioEffectX::setSampleRate(rate);
    // Rebuilds only on a real change, keeping the prepared block size.
    if (double(rate) != engine->preparedRate())
        prepareEngine(rate, engine->preparedBlock());
}

void Brakmor::setBlockSize(int32_t size)
{
    if (size <= 0)
        return;
    AudioEffectX::setBlockSize(size);
    if (size != engine->preparedBlock())
        prepareEngine(engine->preparedRate(), size);
}

void Brakmor::readHostTimeInfo()
{
    const VstTimeInfo* info = getTimeInfo(0x3E07);
    if (!info)
        return;
    TransportInfo& t = engine->hostTransport();
    const int32_t f = info->flags;
    t.playing = (f & kVstTransportPlaying) != 0;
    t.transportSeen = (f & kVstTransportChanged) != 0;
    t.cycleActive = (f & kVstTransportCycleActive) != 0;
    t.musicalPositionValid = (f & kVstPpqPosValid) != 0;
    t.barPositionValid = (f & kVstBarsValid) != 0;
    t.tempoValid = (f & kVstTempoValid) != 0;
    // A missing, non-finite or non-positive tempo falls back to 120 BPM and a bad rate to 44100,
    // keeping samplesPerBeat from a division by zero: 120 BPM at 44100 Hz gives 22050 samples per
    // beat.
    double tempo = t.tempoValid ? info->tempo : 120.0;
    if (!(std::isfinite(tempo) && tempo > 0.0))
        tempo = 120.0;
    double rate = info->sampleRate;
    if (!(std::isfinite(rate) && rate > 0.0))
        rate = 44100.0;
    t.tempo = tempo;
    t.timeSigNumerator = info->timeSigNumerator;
    t.timeSigDenominator = info->timeSigDenominator;
    // A position beyond what the sample counters hold means nothing.
    constexpr double kFarthest = 9223372036854775808.0; // 2^63
    t.projectTime = std::isfinite(info->samplePos) && std::fabs(info->samplePos) < kFarthest
                        ? static_cast<int64_t>(info->samplePos)
                        : 0;
    t.barPosition = t.barPositionValid ? info->barStartPos : 0.0;
    t.musicalPosition = t.musicalPositionValid ? info->ppqPos : 0.0;
    t.sampleRate = rate;
    t.cycleStart = info->cycleStartPos;
    t.cycleEnd = info->cycleEndPos;
    t.samplesPerBeat = rate * 60.0 / tempo;
}

void Brakmor::processReplacing(float** /*inputs*/, float** outputs, int32_t sampleFrames)
{
    if (!outputs || !outputs[0] || !outputs[1] || sampleFrames <= 0)
        return;
    if (!owner.beginBlock()) { // not resumed, or the window thread holds the engine
        // A held engine keeps this block's events (note-offs above all) for the next block.
        if (!owner.isProcessing())
            inputEventCount = 0;
        std::fill(outputs[0], outputs[0] + sampleFrames, 0.0f);
        std::fill(outputs[1], outputs[1] + sampleFrames, 0.0f);
        return;
    }
    applyInputEvents();
    readHostTimeInfo();
    // An engine not yet prepared outputs silence, but its input events are still applied and its
    // transport still read.
    if (!engine->isPrepared()) {
        std::fill(outputs[0], outputs[0] + sampleFrames, 0.0f);
        std::fill(outputs[1], outputs[1] + sampleFrames, 0.0f);
    } else {
        // A block longer than announced is rendered in parts, the transport moving on with each.
        const int32_t part = std::max(engine->preparedBlock(), int32_t(1));
        TransportInfo& t = engine->hostTransport();
        // A prepared block of 512 and a host block of 1300 render 512, 512 and 276 frames, the
        // transport moving 512 samples before the second and third parts.
        for (int32_t done = 0; done < sampleFrames; done += part) {
            const int32_t n = std::min(part, sampleFrames - done);
            if (done > 0) {
                // The host's positions may be anything: they wrap as the engine's differences do.
                t.projectTime = int64_t(uint64_t(t.projectTime) + uint64_t(part));
                if (t.samplesPerBeat > 0.0)
                    t.musicalPosition += part / t.samplesPerBeat;
            }
            engine->processBlock(outputs[0] + done, outputs[1] + done, n);
        }
    }
    // MIDI out is gathered while this block still holds the engine, but sent to the host only
    // after endBlock.
    flushMidiOut();
    // Refreshed each block so that getParameter can answer the step count without reading the
    // engine while blocks are processing.
    stepsShown = engine->getParameter(kNbStep);
    owner.endBlock();
    if (midiOutList.numEvents > 0)
        sendVstEventsToHost(reinterpret_cast<VstEvents*>(&midiOutList));
}

void Brakmor::flushMidiOut()
{
    // The list starts empty each block; events past kMaxMidiOut are dropped, negative offsets
    // become 0, and note and velocity are clamped to 0..127.
    midiOutList.numEvents = 0;
    engine->flushMidiOut([this](uint8_t status, int32_t note, int32_t velocity, int32_t offset) {
        if (midiOutList.numEvents >= kMaxMidiOut)
            return;
        VstMidiEvent& e = midiOutEvents[size_t(midiOutList.numEvents++)];
        e.deltaFrames = std::max(offset, int32_t(0));
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(std::clamp(note, 0, 127));
        e.midiData[2] = static_cast<char>(std::clamp(velocity, 0, 127));
        e.midiData[3] = 0;
    });
}

// Only buffers the events, up to kMaxInputEvents in all, dropping the rest and skipping non-MIDI
// ones; applyInputEvents consumes them in the next block that holds the engine.
int32_t Brakmor::processEvents(VstEvents* events)
{
    if (!events)
        return 1;
    // A negative count is taken as none.
    const int32_t n = std::max(events->numEvents, int32_t(0));
    for (int32_t i = 0; i < n && inputEventCount < kMaxInputEvents; ++i) {
        const VstEvent* raw = events->events[i];
        if (!raw || raw->type != kVstMidiType)
            continue;
        const auto* m = reinterpret_cast<const VstMidiEvent*>(raw);
        inputEvents[size_t(inputEventCount++)] = {static_cast<unsigned char>(m->midiData[0]),
                                                  static_cast<unsigned char>(m->midiData[1]) & 0x7F,
                                                  static_cast<unsigned char>(m->midiData[2]) & 0x7F, m->deltaFrames};
    }
    return 1;
}

void Brakmor::applyInputEvents()
{
    for (int32_t i = 0; i < inputEventCount; ++i) {
        const auto [s, d1, d2, delta] = inputEvents[size_t(i)];
        // Status is matched on its high nibble, so any channel: a note-on with velocity 0 counts
        // as a note-off, and pitch bend and CC are applied at once, ignoring their delta.
        if ((s & 0xF0) == 0xE0)
            applyPitchBend(d1, d2);
        else if ((s & 0xF0) == 0x90 && d2 != 0)
            engine->noteOn(d1, d2, delta);
        else if ((s & 0xF0) == 0x80 || (s & 0xF0) == 0x90)
            engine->noteOff(d1, d2, delta);
        else if ((s & 0xF0) == 0xB0)
            applyMidiCC(d1, d2);
    }
    inputEventCount = 0;
}

void Brakmor::applyPitchBend(int32_t d1, int32_t d2)
{
    // The 14-bit bend, LSB d1 and MSB d2, normalised to 0..1: the centre 0x2000 gives 8192 / 16384
    // = 0.5.
    engine->applyPitchBend((d1 + d2 * 128) / 16384.0);
}

void Brakmor::applyMidiCC(int32_t controller, int32_t value)
{
    // CCs are ignored while the kMidiAssign parameter is exactly 0.
    if (engine->getParameter(kMidiAssign) == 0.0f)
        return;
    int32_t id = -1;
    // CCs 20..27 map to the eight slots from kTuning on: CC 22 gives kTuning + 2.
    if (controller >= 20 && controller <= 27)
        id = kTuning + (controller - 20);
    // clang-format off
    switch (controller) {
    case 7: id = kVolume; break;
    case 28: id = kWaveform; break;
    case 29: id = kDisto; break;
    case 30: id = kDistoParam1; break;
    case 31: id = kDistoParam2; break;
    case 102: id = kDelay; break;
    case 103: id = kDelayVolume; break;
    case 104: id = kDelayTime; break;
    case 105: id = kDelayFeedback; break;
    case 106: id = kDelayTune; break;
    case 107: id = kDelayPingPong; break;
    case 108: id = kDelaySync; break;
    default: break;
    }
    // clang-format on
    if (id >= 0) {
        // The audio thread holds the engine here: the value goes in at once, and the host
        // hears of it as of an edit of the plug-in's own.
        const float v = float(value) / 127.0f;
        // A value of 127 gives 1.0 and 64 about 0.504.
        applyParameterInBlock(id, v);
        callHost(audioMasterAutomate, id, 0, nullptr, v);
    }
}

void Brakmor::applyParameterInBlock(int32_t index, float value)
{
    engine->setParameter(uint32_t(index), value);
    markEditorParameter(index);
}

void Brakmor::markEditorParameter(int32_t index)
{
    // One bit per slot in a 64-bit word, which all 42 slots fit; index must lie within 0..41.
    editorParamsDirty.fetch_or(uint64_t(1) << index, std::memory_order_relaxed);
}

void Brakmor::setParameter(int32_t index, float value)
{
    // Values outside 0..1, and NaN, are dropped with no trace.
    if (index < 0 || index >= kNumParamSlots || !(value >= 0.0f && value <= 1.0f))
        return;
    // The release here pairs with the acquire in applyPendingParams and getParameter, so
    // shownParams holds the new value whenever its bit is seen.
    if (!owner.isProcessing()) {
        engine->setParameter(uint32_t(index), value);
    } else {
        shownParams[size_t(index)] = value;
        pendingParams.fetch_or(uint64_t(1) << index, std::memory_order_release);
    }
    // The editor shows it at its next idle, on the window thread.
    markEditorParameter(index);
}

void Brakmor::applyPendingParams(BrakmorSynth& synth)
{
    // All pending bits are taken and cleared at once; a bit set after the exchange waits for the
    // next call.
    const uint64_t pending = pendingParams.exchange(0, std::memory_order_acquire);
    for (int32_t i = 0; i < kNumParamSlots; ++i)
        if (pending & (uint64_t(1) << i))
            synth.setParameter(uint32_t(i), shownParams[size_t(i)]);
}

float Brakmor::getParameter(int32_t index)
{
    if (index < 0 || index >= kNumParamSlots)
        return 0.0f;
    // A value still pending is what the host last set, so it wins over the engine's older one.
    if (pendingParams.load(std::memory_order_acquire) & (uint64_t(1) << index))
        return shownParams[size_t(index)];
    // During a block the step count comes from stepsShown, copied at activation and after each
    // block.
    if (index == kNbStep && owner.isProcessing())
        return stepsShown;
    return engine->getParameter(uint32_t(index));
}

// There is only one program, so switching does nothing.
void Brakmor::setProgram(int32_t) {}

void Brakmor::getProgramName(char* name)
{
    *name = 0;
    // The name is the edited pattern's, cut by cutUtf8 to kVstMaxProgNameLen bytes; with no
    // pattern it stays empty.
    if (const Pattern* p = owner.readable().editPattern())
        copyText(cutUtf8(p->name, size_t(kVstMaxProgNameLen)), name, size_t(kVstMaxProgNameLen));
}

bool Brakmor::getProgramNameIndexed(int32_t, int32_t index, char* text)
{
    // Only program 0 has a name; the category argument is ignored.
    if (index != 0 || !text)
        return false;
    getProgramName(text);
    return true;
}

void Brakmor::getParameterLabel(int32_t index, char* label)
{
    if (const ParamDescriptor* d = getParamDescriptor(paramTable, index))
        copyText(d->unit, label, kParamTextBytes);
}

void Brakmor::getParameterDisplay(int32_t index, char* text)
{
    if (const ParamDescriptor* d = getParamDescriptor(paramTable, index))
        copyText(d->getDisplayText(getParameter(index)), text, kParamTextBytes);
}

void Brakmor::getParameterName(int32_t index, char* text)
{
    const ParamDescriptor* d = getParamDescriptor(paramTable, index);
    copyText(d ? d->name : "Err out of range", text, kParamTextBytes);
}

bool Brakmor::canParameterBeAutomated(int32_t index)
{
    const ParamDescriptor* d = getParamDescriptor(paramTable, index);
    return d && d->automatable;
}

bool Brakmor::getOutputProperties(int32_t index, VstPinProperties* properties)
{
    // Two pins, 0 and 1, each labelled with its 1-based number.
    if (index < 0 || index > 1)
        return false;
    std::snprintf(properties->label, sizeof(properties->label), "brkm out %1d", index + 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool Brakmor::getEffectName(char* name)
{
    std::strcpy(name, "Brakmor");
    return true;
}

bool Brakmor::getVendorString(char* text)
{
    std::strcpy(text, "Veldrinax");
    return true;
}

bool Brakmor::getProductString(char* text)
{
    std::strcpy(text, "Brakmor VST");
    return true;
}

int32_t Brakmor::getVendorVersion()
{
    return 1301;
}

int32_t Brakmor::canDo(char* text)
{
    // Any other capability is answered -1, a firm no rather than the undecided 0.
    for (const char* yes :
         {"NKSCallbacks", "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent"})
        if (std::strcmp(text, yes) == 0)
            return 1;
    return -1;
}

bool Brakmor::setHiddenParam(int32_t index, double value)
{
    // Values outside 0..1, and NaN, are refused; the editor's false answer while closed does not
    // change the result.
    if (index < 0 || index >= hidden.count || !(value >= 0.0 && value <= 1.0))
        return false;
    hidden.values[index] = value;
    if (editorPort)
        editorPort->onHiddenParamChanged(index, value);
    return true;
}

double Brakmor::getHiddenParam(int32_t index) const
{
    return index >= 0 && index < hidden.count ? hidden.values[index] : 0.0;
}

bool Brakmor::openCommandLinePattern(const std::string& path)
{
    // The pattern goes in by the same path as an editor import, then each parameter it carries is
    // set as a host would set it, so during a block they wait as pending values.
    const auto imported = importBrakmorPattern(path, 0);
    if (!imported)
        return false;
    EditorCommands::importPattern(owner, imported->message);
    for (const ParamSetting& p : imported->params)
        setParameter(int32_t(p.id), float(p.value));
    return true;
}
