/*
 * Holds the engine's set-up and parameter handling: the shared note and fine-tune tables, the
 * factory defaults and pattern, rate and block preparation, and the mapping of each normalised
 * parameter value onto engine state. The constructor applies defaults, builds the bank and pattern
 * 0, fills the static tables once per process, then resets voice and effects; prepare later sizes
 * buffers and clears signal state. setParameter bounds every value, stores it in the param mirror
 * and derives the state the block code reads. Pattern switches go through requestedIndex and
 * requestPending: published immediately when no clock runs, otherwise left pending for the audio
 * side.
 */
#include "BrakmorSynth.h"

#include <algorithm>
#include <cmath>
#include <mutex>

// clang-format off
const double BrakmorSynth::noteFrequency[kNumNotes] = {
    0.000,    130.813,  138.591,  146.832,  155.563,  164.814,  174.614,  184.997,  195.998,  207.652,
    220.000,  233.082,  246.942,  261.626,  277.183,  293.665,  311.127,  329.628,  349.228,  369.994,
    391.995,  415.305,  440.000,  466.164,  493.883,  523.251,  554.365,  587.330,  622.254,  659.255,
    698.456,  739.989,  783.991,  830.609,  880.000,  932.328,  987.767,  1046.502, 1108.731, 1174.659,
    1244.508, 1318.510, 1396.913, 1479.978, 1567.982, 1661.219, 1760.000, 1864.655, 1975.533, 2093.005,
    2217.461, 2349.318, 2489.016, 2637.020, 2793.826, 2959.955, 3135.963, 3322.438, 3520.000, 3729.310,
    3951.066};
// clang-format on

float BrakmorSynth::fineTuneTable[201];

namespace {

// Fills the 201-entry table as a geometric series: each entry is the previous one times the same
// factor, starting from a fixed value, so the index fineTuneIndex returns picks the multiplier.
void fillStaticTables()
{
    float ft = 0.9438743126819565f;
    for (int i = 0; i < 201; ++i) {
        BrakmorSynth::fineTuneTable[i] = ft;
        // The product is taken in double and only then narrowed, so each step rounds once rather
        // than compounding float error in the factor.
        ft = float(ft * 1.0005777895065548);
    }
}

// Shared by every instance, so the static tables are written by whichever constructor runs first
// and never again.
std::once_flag tablesFilled;

struct ParamDefault {
    uint32_t id;
    float value;
};

// Applied over an all-zero param array by setDefaults and searched by startValue; any id not
// listed starts at 0.
constexpr ParamDefault kParamDefaults[] = {
    {kVolume, 1.0f},
    {kWaveform, 0.0f},
    {kTuning, 0.5f},
    {kCutOff, 0.09375f},
    {kResonance, 0.919375f},
    {kEnvMod, 0.170625f},
    {kDecay, 0.9f},
    {kAccent, 0.304375f},
    {kGate, 0.5f},
    {kGroove, 0.0f},
    {kPatternSync, 1.0f},
    {kSlideTime, 0.0f},
    {kDelay, 0.0f},
    {kDelaySync, 1.0f},
    {kDelayPingPong, 0.0f},
    {kDelayTime, 0.5f},
    {kDelayVolume, 0.3f},
    {kDelayFeedback, 0.3f},
    {kDelayTune, 0.5f},
    {kDisto, 0.0f},
    {kDistoSelect, 0.0f},
    {kDistoParam1, 0.0f},
    {kDistoParam2, 0.5f},
    {kSyncType, 0.0f},
    {kLegacy, 0.0f},
    {kVelocityThreshold, 0.6725f},
    {kMidiOutTranspose, 0.5f},
    {kVelocityAccent, 1.0f},
    {kVelocityNoAccent, 0.5f},
    {kCutoffRaise, 1.0f},
    {kMidiAssign, 0.0f},
    {kPitchbendRange, 1.0f},
};

// The factory pattern written into pattern 0.
constexpr int32_t kDefaultNotes[16] = {13, 15, 15, 14, 12, 16, 15, 14, 16, 13, 8, 16, 12, 16, 18, 12};
// Slides and accents line up with kDefaultNotes by step index; writeDefaultPattern writes all
// three for steps 0 to 15.
constexpr bool kDefaultSlides[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
constexpr bool kDefaultAccents[16] = {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1};

} // namespace

// Maps 0..1 onto a fineTuneTable index: 0.5 gives 100, 1.0 gives 200, and 2.0 gives 400, capped at
// 200.
int32_t BrakmorSynth::fineTuneIndex(double fineTune)
{
    // NaN fails this test and is not below zero, so it lands on 100, the table's middle; negatives
    // give 0.
    if (!(fineTune >= 0.0))
        return fineTune < 0.0 ? 0 : 100;
    return std::min(int32_t(fineTune * 200.0), int32_t(200));
}

BrakmorSynth::BrakmorSynth()
{
    // Defaults come first so that sentTranspose, set at the end, is derived from the default Midi
    // Out Transpose.
    setDefaults();

    bank = std::make_unique<PatternBank>();
    currentIndex = 0;
    currentPattern = bank->getPattern(0);
    grooveOffset = 0.0;
    stepPositionsDirty = 1;
    // Needs the bank made just above; pattern 0 is also the one currentPattern points at.
    writeDefaultPattern();

    // Placed after the pattern set-up and before voiceReset and effectsInit, which run with the
    // tables already filled.
    std::call_once(tablesFilled, fillStaticTables);

    voiceReset();
    wavetableFlag = 1.0f;

    effectsInit();
    pitchBendFactor = 1.0;
    randomFlags = kFactoryRandomFlags;

    // Matching the stored transpose means the first followMidiOutTranspose sees no change and
    // sends no note-offs.
    sentTranspose = MidiOutQueue::transposeOf(param[kMidiOutTranspose]);
}

BrakmorSynth::~BrakmorSynth()
{
    // Releases every pattern still waiting to be freed, whatever block count it was waiting for.
    retiredPatterns.clear();
}

void BrakmorSynth::setDefaults()
{
    numChannels = 2;
    sampleRate = 44100.0;
    maxBlock = 256;
    for (auto& p : param)
        p = 0.0f;
    for (const auto& d : kParamDefaults)
        param[d.id] = d.value;
    transport = TransportInfo{};
    syncType = kHostSync;
    patternSync = kSyncAuto;
    quantum = 1.0;
    samplesPerBeat = 22050.0;
    samplesPerStep = 5512.5;
    glideLength = 5512;
    internalTempo = 120.0;
    lastHostTempo = 120.0;
    midiOut.clear();
}

void BrakmorSynth::writeDefaultPattern()
{
    Pattern* p = bank->getPattern(0);
    for (int32_t i = 0; i < 16; ++i) {
        p->setNote(i, kDefaultNotes[i]);
        p->setSlide(i, kDefaultSlides[i]);
        p->setAccent(i, kDefaultAccents[i]);
    }
}

// Refused rates return before anything is touched; a block of zero or less keeps the previous
// maxBlock but the rest still runs.
void BrakmorSynth::prepare(double rate, int32_t block)
{
    // A rate no audio interface runs at is refused, and changes nothing: every sample count
    // and buffer size the engine derives from it must stay within its integers.
    if (!acceptsRate(rate))
        return;
    sampleRate = rate;
    if (block > 0)
        maxBlock = block;

    if (sampleRate < 22050.0) {
        // Room for the voice rendering at 44100 Hz: at 11025 Hz and 256 frames this is ceil(4) *
        // 256 = 1024 floats. The buffer only grows.
        size_t need = size_t(std::ceil(44100.0 / sampleRate)) * size_t(maxBlock);
        if (workBuffer.size() < need)
            workBuffer.assign(need, 0.0f);
    }
    // Pan gains are sized exactly to maxBlock, and only reallocated when it changed.
    if (panGainLeft.size() != size_t(maxBlock)) {
        panGainLeft.assign(size_t(maxBlock), 0.0);
        panGainRight.assign(size_t(maxBlock), 0.0);
    }
    effectsPrepare();
    voicePrepare();
    // Runs after the effects and voice are prepared so their fresh state is what gets cleared.
    clearSignalState();
}

// A new set-up starts the sound afresh: nothing that an earlier rate or block left in the
// voice, the effects or the following of the host transport carries over.
void BrakmorSynth::clearSignalState()
{
    voiceReset();
    if (Wavetables* tables = voice.tables())
        tables->reset();
    midiVoice.declickOffset = 0.0f;
    midiVoice.lastOutput = 0.0f;
    outputGain = 0.0f;
    lastOutLeft = lastOutRight = 0.0;
    bitReducer.clear();
    clock.forgetHostTransport();
}

int32_t BrakmorSynth::glideSamples(float slideTime) const
{
    // NaN counts as no slide time. The cube gives fine control near zero: 0.5 gives 0.125 * 60000
    // + 5512.5 = 13012 samples, 0 gives one step of 5512.
    const float f = std::isnan(slideTime) ? 0.0f : std::clamp(slideTime, 0.0f, 1.0f);
    return int32_t(f * f * f * 60000.0f + samplesPerStep);
}

namespace {
// The highest value each parameter takes: 1, except where a larger one still means
// something (a scaled distortion model, a trigger or request past the last one: none).
double parameterCeiling(uint32_t id)
{
    switch (id) {
    case kDistoSelect:
        return 1.25;
    case kPatternTrigger:
    case kRandomCustom:
        return 2.0;
    default:
        return 1.0;
    }
}

// Inclusive, so a value exactly at the threshold is on.
bool isOn(double x, double threshold)
{
    return x >= threshold;
}
} // namespace

void BrakmorSynth::setParameter(uint32_t id, double x)
{
    // A value that is not a number means nothing for any parameter and would reach the
    // voice's table lookups.
    if (id >= kNumParams || !std::isfinite(x))
        return;
    // Files may carry values outside 0..1 (a scaled distortion model, an old sound line);
    // bounded here, none can drive the voice or the effects out of range.
    x = std::clamp(x, -1.0, parameterCeiling(id));
    // Only the pattern trigger keeps a negative value, and its case below drops it.
    if (id != kPatternTrigger)
        x = std::max(x, 0.0);
    const float f = float(x);
    const bool on = isOn(x, onThreshold);

    switch (id) {
    case kVolume:
    case kTuning:
    case kCutOff:
    case kResonance:
    case kEnvMod:
    case kDecay:
    case kAccent:
    case kLegacy:
    case kVelocityThreshold:
    case kVelocityAccent:
    case kVelocityNoAccent:
    case kCutoffRaise:
    case kMidiAssign:
    case kPitchbendRange:
        param[id] = f;
        break;
    // The waveform is bound to the voice only when the on/off state actually changes.
    case kWaveform: {
        float v = on ? 1.0f : 0.0f;
        if (v != param[id]) {
            param[id] = v;
            voiceBindWaveform(on ? 1 : 0);
        }
        break;
    }
    case kGate: {
        param[id] = f;
        // At 22050 samples per beat: 5512 * -2 / 5 = -2204 with integer division; f = 1 gives
        // -2204, f = 0 gives +2204, f = 0.5 gives 0.
        int32_t base = int32_t(samplesPerBeat * 0.25) * -2 / 5;
        clock.setGateOffset(int32_t(float(base) * (2.0f * f - 1.0f)));
        break;
    }
    case kGroove:
        param[id] = f;
        grooveOffset = x * 0.09375;
        stepPositionsDirty = 1;
        break;
    // Length is 1..64 steps: x = 15/63 gives int(15.2) = 15, so 16 steps. The change flag is
    // raised even when there is no edit pattern.
    case kNbStep:
        if (Pattern* p = editPattern()) {
            double v = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
            p->setLength(std::min(int32_t(v * 64.0), int32_t(63)) + 1);
            stepPositionsDirty = 1;
        }
        patternChanged = 1;
        break;
    case kPatternSync: {
        param[id] = f;
        // f * 4 truncated to 0..4; quantum changes only for step, beat or bar, otherwise the last
        // one stays.
        int32_t s = std::isnan(f) ? kSyncFree : std::clamp(int32_t(std::clamp(f * 4.0f, 0.0f, 4.0f)), 0, 4);
        patternSync = s;
        if (s == kSyncStep)
            quantum = 0.25;
        else if (s == kSyncBeat)
            quantum = 1.0;
        else if (s == kSyncBar)
            quantum = 4.0;
        break;
    }
    case kSlideTime:
        param[id] = f;
        glideLength = glideSamples(f);
        break;
    case kPatternTrigger: {
        if (!(f >= 0.0f) || f > 2.0f)
            break;
        // f = 0.5 selects pattern 15; indexes past the bank's selectable count are ignored.
        int32_t k = int32_t(f * 31.0f);
        if (k >= PatternBank::kSelectable)
            break;
        bool hostRunning = syncType == kHostSync && clock.hostWasPlaying();
        bool clockRunning = (syncType == kInternal || syncType == kArp) && clock.internalClockPlaying();
        // While a clock runs the switch waits for the audio side: index first, then the pending
        // flag with release order, so a reader that sees the flag sees the index.
        if (hostRunning || clockRunning) {
            requestedIndex.store(k, std::memory_order_relaxed);
            requestPending.store(1, std::memory_order_release);
        } else {
            selectPattern(k);
        }
        break;
    }
    case kDelay:
    case kDelayPingPong:
        // Stored as a 0/1 switch, but delayParam still receives the raw value.
        param[id] = on ? 1.0f : 0.0f;
        delayParam(id, x, f);
        break;
    case kDelaySync:
    case kDelayTime:
    case kDelayVolume:
    case kDelayFeedback:
    case kDelayTune:
        param[id] = f;
        delayParam(id, x, f);
        break;
    case kDisto: {
        float v = on ? 1.0f : 0.0f;
        if (v != param[id])
            distoSwitchFlag = 1;
        param[id] = v;
        break;
    }
    case kDistoSelect: {
        param[id] = f;
        // Ceiling 1.25 lets f * 4 reach 5, then capped at kBitReducer; f = 0.5 gives type 2.
        int32_t t = std::isnan(f) ? 0 : int32_t(std::clamp(f * 4.0f, 0.0f, 5.0f));
        t = std::min(t, int32_t(kBitReducer));
        if (t != distoType) {
            distortionChanged = 1;
            // Unit switching is only flagged when distortion is heard; the type is stored either
            // way.
            if (param[kDisto] != 0.0f)
                unitSwitchFlag = 1;
        }
        distoType = t;
        distortionParam(id, x, f);
        break;
    }
    case kDistoParam1:
    case kDistoParam2:
        param[id] = f;
        distortionParam(id, x, f);
        break;
    case kSyncType:
        // Only a change runs changeSyncType, so resending the same value restarts nothing.
        if (f != param[id]) {
            param[id] = f;
            changeSyncType(f);
        }
        break;
    case kInternalTempo: {
        // x is already 0..1 here, so this spans 40..300: x = 80/260 gives 120. The delay follows
        // only while the internal clock is the source.
        double t = x * 260.0 + 40.0;
        if (std::isfinite(t) && t > 0.0) {
            t = std::clamp(t, kLowestTempo, kHighestTempo);
            internalTempo = t;
            if (syncType == kInternal)
                delayTempo(t);
        }
        break;
    }
    case kRecordPattern:
        param[id] = on ? 1.0f : 0.0f;
        break;
    case kRandomCustom: {
        if (std::isnan(x))
            break;
        // x reaches 2, so c spans 0..10: 0 and 5 ask for a full randomise at the next block, 1 to
        // 3 randomise part c-1 now (x = 0.5 gives part 1), others do nothing.
        int32_t c = int32_t(x * 5.0);
        if (c == 0 || c == 5)
            randomizeRequest = 1;
        else if (c >= 1 && c <= 3)
            randomizePatternPart(c - 1);
        break;
    }
    case kMidiOutTranspose:
        setMidiOutTranspose(f);
        break;
    default:
        break;
    }
}

float BrakmorSynth::startValue(uint32_t id)
{
    switch (id) {
    case kNbStep:
        return 15.0f / 63.0f; // the factory pattern's 16 steps
    // Id 13 reports wavetableFlag in getParameter, which starts at 1.
    case 13:
        return 1.0f;
    case kInternalTempo:
        // Inverse of setParameter's tempo mapping, for 120.
        return float((120.0 - 40.0) / 260.0);
    case kHostTempo:
        return float(120.0 / 2000.0);
    default:
        for (const auto& d : kParamDefaults)
            if (d.id == id)
                return d.value;
        return 0.0f;
    }
}

float BrakmorSynth::getParameter(uint32_t id) const
{
    switch (id) {
    case kNbStep: {
        const Pattern* p = bank->getPattern(currentIndex);
        // Inverse of the kNbStep mapping: 16 steps report 15/63. No pattern reports 0.
        return p ? float(p->length - 1) / 63.0f : 0.0f;
    }
    case 13:
        return wavetableFlag;
    case kPatternTrigger:
        return float(requestedIndex.load(std::memory_order_relaxed)) / 31.0f;
    case kInternalTempo:
        return float((internalTempo - 40.0) / 260.0);
    case kRecordPattern:
        return param[kRecordPattern] != 0.0f ? 1.0f : 0.0f;
    case kHostPlaying:
        return clock.hostWasPlaying() ? 1.0f : 0.0f;
    case kInternalPlaying:
        return clock.internalClockPlaying() ? 1.0f : 0.0f;
    case kHostTempo:
        return float(lastHostTempo / 2000.0);
    // Both are momentary, so reading always gives 0.
    case kRandomCustom:
    case kPitchBend:
        return 0.0f;
    default:
        return id < kNumParams ? param[id].load() : 0.0f;
    }
}

void BrakmorSynth::changeSyncType(float f)
{
    // f * 3 truncated to 0..3; returning on no change also leaves arpTranspose as it was.
    int32_t t = std::isnan(f) ? 0 : std::clamp(int32_t(std::clamp(f * 3.0f, 0.0f, 3.0f)), 0, 3);
    const int32_t old = syncType;
    if (t == old)
        return;
    switch (t) {
    case kHostSync:
        syncType = kHostSync;
        clock.requestHostSyncEntry();
        break;
    case kInternal:
        // Leaving a playing host clock fades out rather than cutting; otherwise the clock stops at
        // once.
        if (old == kHostSync && clock.hostWasPlaying())
            startStopRamp();
        else
            clock.stopAtOnce();
        clock.clearInternalPlaying();
        syncType = kInternal;
        break;
    case kMidiIn:
        if (!clock.isStopped())
            startStopRamp();
        syncType = kMidiIn;
        midiInReset();
        break;
    case kArp:
        if (!clock.isStopped())
            startStopRamp();
        syncType = kArp;
        arpHeldKeys.clear();
        break;
    }
    arpTranspose = 0;
    // The delay's tempo follows the new source only on a host/internal swap with differing tempi;
    // MIDI In and Arp leave it.
    bool hostInternalSwap = (old == kHostSync && t == kInternal) || (old == kInternal && t == kHostSync);
    if (hostInternalSwap && internalTempo != lastHostTempo)
        delayTempo(t == kInternal ? internalTempo : lastHostTempo);
}

void BrakmorSynth::selectPattern(int32_t k)
{
    // The index is stored before the pending flag is cleared with release order, matching the
    // publishing order in setParameter.
    requestedIndex.store(k, std::memory_order_relaxed);
    currentIndex = k;
    requestPending.store(0, std::memory_order_release);
    // A new pattern always plays from its start, with step positions rebuilt and the display told.
    clock.requestJumpToStart();
    stepPositionsDirty = 1;
    clearPlayingStepRequest = 1;
    patternChanged = 1;
}

void BrakmorSynth::startStopRamp()
{
    clock.startStopRamp();
}

// The note-off pass runs on the audio thread at the next block start, where the queue is
// filled: a note that sounds gets its note-off for the very note that was sent, which the
// host side passes on untransposed.
void BrakmorSynth::setMidiOutTranspose(float x)
{
    // Only stored; followMidiOutTranspose compares it with sentTranspose at the next block start.
    param[kMidiOutTranspose] = x;
}

void BrakmorSynth::followMidiOutTranspose()
{
    const int32_t oldT = sentTranspose;
    const int32_t newT = MidiOutQueue::transposeOf(param[kMidiOutTranspose]);
    if (oldT == newT)
        return;
    sentTranspose = newT;
    // Each note that is on or waiting for a deferred off gets one note-off at the old transpose,
    // then both marks clear so it cannot be sent twice.
    for (int32_t k = 0; k < MidiOutQueue::kNotes; ++k) {
        // A slide's note waiting for its deferred note-off ends here too, and only once.
        if (midiOut.noteIsOn[k] || midiOut.deferredOff[k]) {
            midiOut.noteOffAsSent(k + oldT, 0);
            midiOut.noteIsOn[k] = 0;
            midiOut.deferredOff[k] = 0;
        }
    }
}

Pattern* BrakmorSynth::editPattern()
{
    // May be null when the bank holds no pattern at the current index, so callers check it.
    return bank->getPattern(currentIndex);
}

Pattern* BrakmorSynth::patternAt(int32_t index)
{
    return index == -1 ? editPattern() : bank->getPattern(index);
}
