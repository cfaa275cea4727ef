#include <algorithm>
#include <cmath>
#include <limits>

#include "BrakmorSynth.h"
#include "rt/HotLoop.h"
#include "dsp/VoiceSample.h"

namespace {
constexpr double kStepBeats = 0.25;
}

// Bounded so that every sample count the clock derives from them fits its integers.
double BrakmorSynth::validTempo(double tempo) const
{
    if (!(std::isfinite(tempo) && tempo > 0.0))
        return double(lastHostTempo);
    return std::clamp(tempo, kLowestTempo, kHighestTempo);
}

// Positions beyond some two thousand million beats mean nothing to a pattern; bounded, they
// stay exact sample counts at every tempo and rate.
void BrakmorSynth::boundTransport()
{
    static constexpr double kFarthest = 2147483648.0;
    auto bound = [](double& beats) { beats = std::isfinite(beats) ? std::clamp(beats, -kFarthest, kFarthest) : 0.0; };
    bound(transport.musicalPosition);
    bound(transport.barPosition);
    bound(transport.cycleStart);
    bound(transport.cycleEnd);
}

void BrakmorSynth::updateStepPositions()
{
    Pattern* p = currentPattern;
    if (!p)
        return;
    for (int32_t i = 0; i < p->length && i < Pattern::kMaxSteps; ++i)
        p->steps[i].position = i * kStepBeats + ((i & 1) ? grooveOffset : 0.0);
}

void BrakmorSynth::restartTransport()
{
    if (syncType != kInternal && syncType != kArp)
        return;
    clock.requestRestart();
}

void SequencerClock::applyRestart(BrakmorSynth& e)
{
    internalPlaying = 1;
    e.startStopGain = 1.0;
    sampleCounter = 0.0;
    position = 0.0;
    stepIndex = 0;
    playingStep = nextStep = previousStep = -1;
    stopping = 0;
    stopped = 0;
}

void BrakmorSynth::stopTransport()
{
    if (syncType != kInternal && syncType != kArp)
        return;
    clock.stopInternalClock();
}

void SequencerClock::realign(double musicalPosition, double spb, double length)
{
    position = std::fmod(musicalPosition, length * kStepBeats);
    stepIndex = int32_t(position / kStepBeats);
    sampleCounter = musicalPosition * spb;
    playingStep = nextStep = previousStep = -1;
}

void SequencerClock::detectJump(BrakmorSynth& e, double spb)
{
    const TransportInfo& t = e.transport;
    // The host's sample positions may be anything: the difference wraps instead of overflowing.
    int64_t delta = int64_t(uint64_t(t.projectTime) - uint64_t(lastProjectTime));
    const bool tempoChanged = double(e.lastHostTempo) != t.tempo;
    if (t.cycleActive) {
        if (t.projectTime == int64_t(t.cycleStart * spb))
            delta = lastBlockLength;
        double wrapped = t.cycleEnd * spb - double(lastProjectTime) + double(t.projectTime) - t.cycleStart * spb;
        if (std::fabs(std::trunc(wrapped) - lastBlockLength) <= 2.0)
            delta = lastBlockLength;
    }
    const int64_t jump = int64_t(uint64_t(delta) - uint64_t(int64_t(lastBlockLength)));
    if ((jump > 6 || jump < -6) && !tempoChanged && delta != 0 && !e.nobypassdetect && e.currentPattern)
        realign(t.musicalPosition, spb, e.currentPattern->length);
    if (e.presonus && tempoChanged && jump == 0)
        presonusRealignRequest = 1;
}

void SequencerClock::switchPattern(BrakmorSynth& e)
{
    const int32_t index = e.requestedIndex.load(std::memory_order_relaxed);
    e.currentIndex = index;
    e.currentPattern = e.bank->getPattern(index);
    e.stepPositionsDirty = 1;
    position = 0.0;
    stepIndex = 0;
    playingStep = -1;
    e.requestPending.store(0, std::memory_order_relaxed);
    sampleCounter = 0.0;
    e.patternChanged = 1;
}

bool BrakmorSynth::allStepsSlide() const
{
    const Pattern* p = currentPattern;
    for (int32_t i = 0; i < p->length; ++i)
        if (!p->steps[i].slide)
            return false;
    return true;
}

int32_t BrakmorSynth::midiOutVelocity(bool accented) const
{
    float v = accented ? param[kVelocityAccent] : param[kVelocityNoAccent];
    return int32_t(std::ceil(v * 127.0f));
}

void SequencerClock::startStep(BrakmorSynth& e, int32_t j, double spb, double spbClock, bool at44k)
{
    Pattern* p = e.currentPattern;
    const int32_t len = p->length;
    const PatternStep& s = p->steps[stepIndex];

    e.patternChanged = 1;
    if (e.voiceOff && e.allStepsSlide())
        e.voiceOff = 0;

    previousStep = playingStep;
    playingStep = stepIndex;
    ++stepIndex;
    samplesSinceStepStart = 0;
    stepPan = s.pan;

    if (e.param[kRecordPattern] != 0.0f)
        e.recordHeldKeys();

    MidiOutQueue& midiOut = e.midiOut;
    int32_t key = s.note + 35;
    if (s.note != 0 && !at44k)
        key = std::clamp(key + int32_t(e.arpTranspose), 0, 95);
    if (lastMidiOutNote != -1 && lastMidiOutNote != key && lastMidiOutNote < MidiOutQueue::kNotes &&
        midiOut.noteIsOn[lastMidiOutNote])
        midiOut.deferNoteOff(lastMidiOutNote);
    const int32_t velocity = e.midiOutVelocity(s.accent);
    lastMidiOutNote = key;
    if (s.note != 0)
        midiOut.noteOn(key, velocity, midiOffset(j));

    nextStep = stepIndex < len ? stepIndex : 0;
    const PatternStep& next = p->steps[nextStep];

    const PatternStep* prev = previousStep >= 0 ? &p->steps[previousStep] : nullptr;
    const bool glide = prev && prev->slide && prev->note != 0 && s.note != 0 && e.frequency != 0.0 && !e.voiceOff;
    if (glide)
        e.voiceGlide(s);
    else
        e.voiceRetrigger(s);

    e.gateOffset = int32_t(float(int32_t(spb * -0.25 * 2.0 / 5.0)) * (2.0f * e.param[kGate] - 1.0f));
    e.tieToNext = s.slide && s.note != 0 && next.note != 0;

    e.voiceAccent = s.accent;
    e.voiceSetAccent(s);
    if (s.accent) {
        int32_t r = int32_t(e.samplesPerStep / 1.9 * 0.75);
        int32_t m = next.note == 0 ? int32_t(e.sampleRate * 0.015) : int32_t(e.sampleRate * 0.006);
        if (r + e.gateOffset < m)
            e.gateOffset = m - r;
    }

    if (glide)
        e.panRampStart();

    if (presonusRealignRequest && !at44k) {
        position = std::fmod(e.transport.musicalPosition, len * kStepBeats);
        sampleCounter = e.transport.musicalPosition * spbClock;
        stepIndex = int32_t(position / kStepBeats) + 1;
        if (stepIndex >= len)
            stepIndex = 0;
        nextStep = stepIndex;
        presonusRealignRequest = 0;
    }
}

// The gate closes once T > float(k - c) for the c samples since the step start; both
// sides are monotonic in c, so the first such c is found once per change of k, accent or
// gate offset and each sample compares one count.
int64_t SequencerClock::gateCloseSample(int64_t k, bool accented, int32_t offset)
{
    const double threshold = double(float(offset)) + k * 0.52631581 * (1.0 - 0.25 * (accented ? 1.0 : 0.0));
    auto closes = [&](int64_t c) { return threshold > double(float(k - c)); };
    int64_t lo = 0;
    int64_t hi = int64_t(1) << 52;
    if (closes(lo))
        return lo;
    if (!closes(hi))
        return std::numeric_limits<int64_t>::max();
    while (hi - lo > 1) { // closes(hi) and not closes(lo)
        const int64_t mid = lo + (hi - lo) / 2;
        if (closes(mid))
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

__attribute__((always_inline)) inline int64_t SequencerClock::gateCloseFor(const BrakmorSynth& e)
{
    const int64_t k = int64_t(e.samplesPerStep);
    const int32_t offset = e.gateOffset;
    const uint8_t accent = e.voiceAccent;
    if (k != gateKeySteps || accent != gateKeyAccent || offset != gateKeyOffset) {
        gateKeySteps = k;
        gateKeyAccent = accent;
        gateKeyOffset = offset;
        gateCloseAt = gateCloseSample(k, accent != 0, offset);
    }
    return gateCloseAt;
}

__attribute__((always_inline)) inline void SequencerClock::closeGateIfDue(BrakmorSynth& e, int32_t j)
{
    if (e.tieToNext)
        return;
    if (samplesSinceStepStart >= gateCloseFor(e)) {
        e.voiceGateOff();
        MidiOutQueue& midiOut = e.midiOut;
        if (lastMidiOutNote >= 0 && lastMidiOutNote < MidiOutQueue::kNotes && midiOut.noteIsOn[lastMidiOutNote]) {
            midiOut.noteIsOn[lastMidiOutNote] = 0;
            midiOut.noteOff(lastMidiOutNote, midiOffset(j));
        }
    }
}

// One sample of the stop ramp; true when it has just ended and the clock stands stopped.
__attribute__((always_inline)) inline bool SequencerClock::stopRampEnded(BrakmorSynth& e)
{
    if (!stopping)
        return false;
    if (e.startStopGain <= 0.0) {
        stopping = 0;
        stopped = 1;
        return true;
    }
    e.startStopGain = std::max(0.0, e.startStopGain - startStopStep);
    return false;
}

// The playing step's pan as left and right gains, kept as the engine's last ones.
__attribute__((always_inline)) inline void SequencerClock::stepPanGains(BrakmorSynth& e, double& l, double& r)
{
    l = 1.0;
    r = 1.0;
    if (playingStep >= 0) {
        if (stepPan < 0.5)
            r = 2.0 * stepPan;
        else if (stepPan > 0.5)
            l = 2.0 * (1.0 - stepPan);
    }
    e.lastPanLeft = l;
    e.lastPanRight = r;
}

__attribute__((always_inline)) inline void SequencerClock::writePanGains(BrakmorSynth& e, int32_t j)
{
    double l;
    double r;
    stepPanGains(e, l, r);
    if (e.panRamp.isRunning())
        e.panRamp.apply(l, r);
    if (size_t(j) < e.panGainLeft.size()) {
        e.panGainLeft[size_t(j)] = l;
        e.panGainRight[size_t(j)] = r;
    }
}

// How many samples from here on the clock may render as a quiet stretch: no pattern request
// or stop ramp, no pattern wrap or step start (the position is kept clear of both by two
// samples, far more than its rounding drifts), no first closing of the gate. At most
// limit; 0 when the next sample needs the full test. gateShut tells whether the gate,
// closed before, is to step the amplifier on every sample of the stretch.
int32_t SequencerClock::quietSamples(BrakmorSynth& e, const Pattern& pat, double beatPerSample, int32_t limit,
                                     bool& gateShut)
{
    if (stopping || e.requestPending.load(std::memory_order_acquire))
        return 0;
    const int32_t len = pat.length;
    const PatternStep* s = pat.getStep(stepIndex);
    const double stepAt = stepIndex < len && s ? s->position + (s->fineTime - 0.5) * kStepBeats
                                               : std::numeric_limits<double>::infinity();
    const double until = std::min(stepAt, len * kStepBeats);
    const double d = (until - position) / beatPerSample - 2.0;
    if (!(d >= 1.0))
        return 0;
    int64_t quiet = d >= double(limit) ? limit : int64_t(d);
    gateShut = false;
    if (!e.tieToNext) {
        const int64_t closeAt = gateCloseFor(e);
        if (samplesSinceStepStart < closeAt) {
            quiet = std::min(quiet, closeAt - samplesSinceStepStart);
        } else {
            // The note-off goes out on the closing sample itself.
            const MidiOutQueue& midiOut = e.midiOut;
            if (lastMidiOutNote >= 0 && lastMidiOutNote < MidiOutQueue::kNotes && midiOut.noteIsOn[lastMidiOutNote])
                return 0;
            gateShut = true;
        }
    }
    return int32_t(quiet);
}

// Samples from..to-1 of a quiet stretch, as the full per-sample test would render them; it
// ends early at a sub-block where a pattern request or a stop turned up, and returns where it ended.
template <bool gateShut, int form>
__attribute__((always_inline)) inline int32_t SequencerClock::renderStretch(BrakmorSynth& e, float* out, int32_t from,
                                                                            int32_t to, double sr, double beatPerSample)
{
    double pos = position;
    double counter = sampleCounter;
    int32_t j = from;
    // In the table's sub-blocks; a request or a stop from the user-interface thread is seen
    // at the next one.
    while (j < to) {
        if (e.requestPending.load(std::memory_order_acquire) || stopping)
            break;
        const int32_t end = std::min(to, (j / Wavetables::kSubBlock + 1) * Wavetables::kSubBlock);
        e.voiceSubBlockStart(j);
        for (; j < end; ++j) {
            e.voiceSampleBegin(j);
            e.voiceSampleAdvanceInSubBlock();
            if constexpr (gateShut)
                e.voiceGateOff();
            out[j] = e.voiceSampleOutput<form>(j, sr);
            pos += beatPerSample;
            counter += 1.0;
        }
    }
    position = pos;
    sampleCounter = counter;
    samplesSinceStepStart += j - from;
    writeStretchPanGains(e, from, j);
    return j;
}

// The stretch for the gate's state and the voice's waveform choice of this block.
__attribute__((always_inline)) inline int32_t SequencerClock::renderStretchOf(BrakmorSynth& e, bool gateShut,
                                                                              float* out, int32_t from, int32_t to,
                                                                              double sr, double beatPerSample)
{
    constexpr int kSquare = BassVoice::kSquareForm;
    constexpr int kTable = BassVoice::kTableForm;
    constexpr int kShut = 4;
    switch (e.voice.form() | (gateShut ? kShut : 0)) {
    case 0:
        return renderStretch<false, 0>(e, out, from, to, sr, beatPerSample);
    case kSquare:
        return renderStretch<false, kSquare>(e, out, from, to, sr, beatPerSample);
    case kTable:
        return renderStretch<false, kTable>(e, out, from, to, sr, beatPerSample);
    case kSquare | kTable:
        return renderStretch<false, kSquare | kTable>(e, out, from, to, sr, beatPerSample);
    case kShut:
        return renderStretch<true, 0>(e, out, from, to, sr, beatPerSample);
    case kShut | kSquare:
        return renderStretch<true, kSquare>(e, out, from, to, sr, beatPerSample);
    case kShut | kTable:
        return renderStretch<true, kTable>(e, out, from, to, sr, beatPerSample);
    default:
        return renderStretch<true, kSquare | kTable>(e, out, from, to, sr, beatPerSample);
    }
}

// The pan gains of a quiet stretch: the step's, through the declick ramp while it runs.
void SequencerClock::writeStretchPanGains(BrakmorSynth& e, int32_t from, int32_t to)
{
    double l;
    double r;
    stepPanGains(e, l, r);
    to = int32_t(std::min(size_t(to), e.panGainLeft.size()));
    int32_t j = from;
    for (; j < to && e.panRamp.isRunning(); ++j) {
        double rl = l;
        double rr = r;
        e.panRamp.apply(rl, rr);
        e.panGainLeft[size_t(j)] = rl;
        e.panGainRight[size_t(j)] = rr;
    }
    double* gl = e.panGainLeft.data();
    double* gr = e.panGainRight.data();
    for (; j < to; ++j) {
        gl[j] = l;
        gr[j] = r;
    }
}

// The HostSync entry waits for a playing host, then realigns to it.
void SequencerClock::serveHostSyncEntry(BrakmorSynth& e, const Pattern* pat, double musicalPosition, double spb)
{
    if (!hostSyncEntry)
        return;
    stopping = 0;
    e.startStopGain = 1.0;
    stopped = 0;
    hostSyncEntry = 0;
    if (pat)
        realign(musicalPosition, spb, pat->length);
}

// HostSync: a stopped voice keeps the block silent; a stopped host starts the ramp. Either
// way a pending pattern request is dropped.
bool SequencerClock::hostSyncMayPlay(BrakmorSynth& e, bool playingNow)
{
    if (stopped) {
        e.midiOut.allNotesOff = 1;
        e.requestPending.store(0, std::memory_order_relaxed);
        return false;
    }
    if (!playingNow) {
        startStopRamp();
        e.requestPending.store(0, std::memory_order_relaxed);
    }
    return true;
}

// What a block start hands to the sample loop.
struct SequencerClock::BlockStart {
    double sr;       // the rate the voice renders at
    double spb;      // samples per beat at the transport's tempo
    double spbClock; // samples per beat of the clock (Internal and Arp: their own tempo)
    double quantum;  // the pattern-change quantum in samples, before either loop bounds it
};

// The block start of both renders. Where the one at 44.1 kHz (at44k) differs, on purpose:
// every count is at 44100 Hz and MIDI-out offsets are divided back into the host block; a
// negative musical position does not silence the block; a clear-playing-step request is
// dropped without forgetting the step; there is no jump detection, a host stop keeps the
// PreSonus realign request, HostSync leaves the arpeggio transpose alone, and Arp runs at
// this block's tempo rather than the last host tempo. In the sample loop it counts the
// quantum down instead of testing a remainder, reads no fine time, clears only the filter
// when the stop ramp ends, writes the pan gains at the host sample, does not follow the
// host's cycle, and its steps send MIDI out without the arpeggio transpose and never
// serve the PreSonus realignment.
// False when the block ends here: silent, or rendered by the MIDI In voice.
bool SequencerClock::startBlock(BrakmorSynth& e, float* left, float* right, int32_t n, bool at44k, BlockStart& b)
{
    const TransportInfo& t = e.transport;
    // The samples rendered, the host's sample positions and every count the clock keeps are
    // at the set-up rate; a context rate that differs has no sample of ours to describe.
    const double sr = at44k ? 44100.0 : e.sampleRate;
    const double tempo = e.validTempo(t.tempo);
    const double spb = sr * 60.0 / tempo;

    e.followMidiOutTranspose();
    e.currentPattern = e.bank->getPattern(e.currentIndex);
    if (e.bank->changed) {
        e.bank->changed = false;
        e.patternChanged = 1;
    }
    if (jumpToStartRequest.exchange(0)) {
        position = 0.0;
        stepIndex = 0;
    }
    if (restartRequest.exchange(0))
        applyRestart(e);
    if (e.randomizeRequest) {
        e.randomizePattern(-1);
        e.randomizeRequest = 0;
    }
    if (e.stepPositionsDirty) {
        e.updateStepPositions();
        e.stepPositionsDirty = 0;
    }
    if (e.clearPlayingStepRequest) {
        if (!at44k)
            playingStep = -1;
        e.clearPlayingStepRequest = 0;
    }

    const int32_t mode = e.syncType;
    // The direct voice plays its notes whatever the host's position.
    if (!at44k && t.musicalPosition < 0.0 && !(mode == kMidiIn && stopped)) {
        std::fill(left, left + n, 0.0f);
        if (right != left)
            std::fill(right, right + n, 0.0f);
        return false;
    }

    e.samplesPerBeat = spb;
    e.samplesPerStep = spb / 4.0;

    const bool playingNow = t.playing;
    const bool playChanged = bool(hostPlayingLast) != playingNow;

    e.midiOut.sendDeferredOffs(midiOffset(n) / 2);

    if (mode == kMidiIn && stopped) {
        e.midiOut.allNotesOff = 1;
        if (at44k)
            e.renderMidiVoiceAt44k(left, n);
        else
            e.renderMidiVoice(left, right, n);
        return false;
    }

    std::fill(left, left + n, 0.0f);
    if (right != left)
        std::fill(right, right + n, 0.0f);

    if (mode == kArp && hostPlayingLast && !playingNow) {
        startStopRamp();
        internalPlaying = 0;
    }

    const Pattern* pat = e.currentPattern;
    const double patLength = pat ? pat->length : 16;

    if (mode == kHostSync && playChanged) {
        if (playingNow) {
            if (pat)
                realign(t.musicalPosition, spb, patLength);
            stopping = 0;
            e.startStopGain = 1.0;
            stopped = 0;
            e.playFlag = 1;
        } else {
            e.stopFlag = 1;
            if (!at44k)
                presonusRealignRequest = 0;
        }
    }
    if (!at44k && mode == kHostSync && hostPlayingLast && playingNow)
        detectJump(e, spb);

    lastProjectTime = t.projectTime;
    lastBlockLength = n;
    hostPlayingLast = playingNow ? 1 : 0;

    if (mode == kHostSync && playingNow)
        serveHostSyncEntry(e, pat, t.musicalPosition, spb);

    double spbClock = spb;
    if (mode == kHostSync) {
        if (!hostSyncMayPlay(e, playingNow))
            return false;
        if (!at44k)
            e.arpTranspose = 0;
    } else if (mode == kInternal || mode == kArp) {
        const double arpTempo = at44k ? tempo : double(e.lastHostTempo);
        spbClock = sr * 60.0 / (mode == kInternal ? double(e.internalTempo) : arpTempo);
        e.samplesPerStep = spbClock / 4.0;
        if (stopped) {
            e.midiOut.allNotesOff = 1;
            return false;
        }
    }

    double q = 0.0;
    if (pat) {
        if (e.patternSync == kSyncAuto)
            q = double(int64_t(pat->length * e.samplesPerStep));
        else
            q = spbClock * e.quantum;
    }

    e.voiceBeginBlock(n, sr);

    b.sr = sr;
    b.spb = spb;
    b.spbClock = spbClock;
    b.quantum = q;
    return true;
}

void BrakmorSynth::renderVoice(float* left, float* right, int32_t n)
{
    clock.renderVoice(*this, left, right, n);
}

void BrakmorSynth::renderVoiceAt44k(float* work, int32_t m)
{
    clock.renderVoiceAt44k(*this, work, m);
}

BRAKMOR_HOT_LOOP void SequencerClock::renderVoice(BrakmorSynth& e, float* left, float* right, int32_t n)
{
    BlockStart b;
    if (!startBlock(e, left, right, n, false, b))
        return;
    const TransportInfo& t = e.transport;
    const double sr = b.sr;
    const double spb = b.spb;
    const double spbClock = b.spbClock;
    const double beatPerSample = 1.0 / spbClock;
    const int64_t quantumSamples = std::max<int64_t>(1, int64_t(b.quantum));
    int64_t a = int64_t(t.musicalPosition * spb);

    const bool cycle = t.cycleActive && t.cycleEnd > t.cycleStart && t.cycleStart <= t.musicalPosition &&
                       t.musicalPosition < t.cycleEnd;
    const int64_t cycleS = cycle ? int64_t(t.cycleStart * spb) : 0;
    const int64_t cycleE = cycle ? int64_t(t.cycleEnd * spb) : 0;

    // Where the clock's next step starts (its position plus fine time), for the pattern and
    // step index it was read from; dropped at every step start.
    const Pattern* stepCachePattern = nullptr;
    int32_t stepCacheIndex = -1;
    double stepCacheAt = 0.0;
    double stepCacheFineTime = 0.0;
    for (int32_t j = 0; j < n; ++j) {
        const Pattern* pat = e.currentPattern;
        if (!pat)
            break;
        // Between the clock's events the samples go as stretches; the sample of an event,
        // and every sample of a host cycle, takes the full test below.
        bool gateShut = false;
        const int32_t quiet = cycle ? 0 : quietSamples(e, *pat, beatPerSample, n - j, gateShut);
        if (quiet > 0) {
            const int32_t end = renderStretchOf(e, gateShut, left, j, j + quiet, sr, beatPerSample);
            if (end > j) {
                j = end - 1;
                continue;
            }
        }
        e.voiceSampleBegin(j);

        if (e.requestPending.load(std::memory_order_acquire) &&
            (int64_t(sampleCounter) % quantumSamples == 0 || sampleCounter == 0.0 || e.patternSync == kSyncFree)) {
            switchPattern(e);
            pat = e.currentPattern;
            if (!pat)
                break;
        }

        if (stopRampEnded(e)) {
            e.voiceClearState();
            break;
        }

        const int32_t len = pat->length;
        const double patternBeats = len * kStepBeats;
        if (position >= patternBeats) {
            position = std::fmod(position, patternBeats);
            stepIndex = 0;
        }

        if (pat != stepCachePattern || stepIndex != stepCacheIndex) {
            const PatternStep* s = pat->getStep(stepIndex);
            stepCachePattern = pat;
            stepCacheIndex = stepIndex;
            stepCacheFineTime = s ? (s->fineTime - 0.5) * kStepBeats : 0.0;
            stepCacheAt = stepIndex < len && s ? s->position + stepCacheFineTime
                                               : std::numeric_limits<double>::infinity();
        }
        if (position >= stepCacheAt) {
            const PatternStep* s = pat->getStep(stepIndex);
            const double ft = stepCacheFineTime; // the first step's fine time holds for the rest
            while (stepIndex < len && s && position >= s->position + ft) {
                startStep(e, j, spb, spbClock, false);
                s = pat->getStep(stepIndex);
            }
            stepCachePattern = nullptr;
        }

        writePanGains(e, j);
        e.voiceSampleAdvance(j, sr);
        closeGateIfDue(e, j);
        left[j] = e.voiceSampleOutput(j, sr);

        ++samplesSinceStepStart;
        position += beatPerSample;
        sampleCounter += 1.0;
        ++a;

        if (cycle) {
            if (a >= cycleE) {
                a = cycleS;
                position = std::fmod(t.cycleStart, patternBeats);
                stepIndex = int32_t(position / kStepBeats);
            }
            if (sampleCounter >= double(cycleE))
                sampleCounter = double(cycleS);
        }
    }
}

void SequencerClock::renderVoiceAt44k(BrakmorSynth& e, float* work, int32_t m)
{
    const double c = 44100.0 / e.sampleRate;
    struct At44k {
        BrakmorSynth& synth;
        double& divisor;
        At44k(BrakmorSynth& s, double& d, double factor) : synth(s), divisor(d)
        {
            synth.renderingAt44k = true;
            divisor = factor;
        }
        ~At44k()
        {
            synth.renderingAt44k = false;
            divisor = 1.0;
        }
    } scope(e, midiOffsetDivisor, c);

    BlockStart b;
    if (!startBlock(e, work, work, m, true, b))
        return;
    const double spb = b.spb;
    const double spbClock = b.spbClock;
    const double beatPerSample = 1.0 / spbClock;
    const double q = std::max(1.0, b.quantum);

    for (int32_t j = 0; j < m; ++j) {
        const Pattern* pat = e.currentPattern;
        if (!pat)
            break;
        e.voiceSampleBegin(j);

        bool quantumReached = false;
        if (sampleCounter >= q) {
            sampleCounter -= q;
            quantumReached = true;
        }
        if (e.requestPending.load(std::memory_order_acquire) &&
            (quantumReached || sampleCounter == 0.0 || e.patternSync == kSyncFree)) {
            switchPattern(e);
            pat = e.currentPattern;
            if (!pat)
                break;
        }

        if (stopRampEnded(e)) {
            e.voiceClearFilter();
            break;
        }

        const int32_t len = pat->length;
        const double patternBeats = len * kStepBeats;
        if (position >= patternBeats) {
            position = std::fmod(position, patternBeats);
            stepIndex = 0;
        }
        const PatternStep* s = pat->getStep(stepIndex);
        while (stepIndex < len && s && position >= s->position) {
            startStep(e, j, spb, spbClock, true);
            s = pat->getStep(stepIndex);
        }

        writePanGains(e, int32_t(j / c));
        e.voiceSampleAdvance(j, 44100.0);
        closeGateIfDue(e, j);
        work[j] = e.voiceSampleOutput(j, 44100.0);

        ++samplesSinceStepStart;
        position += beatPerSample;
        sampleCounter += 1.0;
    }
}
