#pragma once
#include <algorithm>
#include <cmath>
#include <limits>

#include "midi/MidiOutQueue.h"
#include "sequencer/Pattern.h"
#include "sequencer/SequencerClock.h"
#include "sequencer/TransportInfo.h"

// The clock's render, a template on what it drives so that its per-sample calls inline: the
// engine's drive (ClockDrive.h) or a test's recording one. A Drive is a small handle,
// copied into each render, with:
// - the pattern slot: pattern() the current one; patternRequested(); takePatternRequest()
//   makes the requested one current; dropPatternRequest(); markPatternChanged(),
//   playStarted(), playStopped() for the display; recordStep() writes the held keys into
//   the step starting; arpTranspose(), clearArpTranspose();
// - the voice: beginBlock(n, rate) per block, then per sample in this order sampleBegin(j),
//   [retrigger(step) or glide(step), then setAccent(step)], advance(j, rate), [gateOff()],
//   output<form>(j, rate, gain); in a quiet stretch subBlockStart(j) at each kSubBlock, then
//   renderRun<gateShut, form>(out, from, to, rate, gain, each) for the sub-block's samples
//   (each() after every one), with form() (kSquareForm | kTableForm) held fixed, else
//   kAnyForm; the note's gate: sounding(), gateClosed(), openGate(), tie(on),
//   tied(), accented(); at the stop ramp's end clearState() or clearFilter();
// - the pan: startPanRamp() at a glide; pan(j, l, r) for host sample j, panStretch(from,
//   to, l, r) for a quiet stretch.
// Below: the sample loop, the block start, what the loop does at its events (a step starts,
// the gate closes, the pattern switches), the quiet stretches between them, small helpers.

// The sample loop of both renders: a quiet stretch where one may go, else the full test of
// one sample (pattern request, stop ramp, pattern wrap, step start, gate). Inline in the
// caller, which chooses how it is compiled.
template <bool lowRate, class Drive>
__attribute__((always_inline)) inline void SequencerClock::render(Drive d, const ClockBlock& b, float* out, int32_t n)
{
    using Path = ClockPath<lowRate>;
    if (!startBlock<lowRate>(d, b, n))
        return;
    const TransportInfo& t = *b.transport;
    const double sr = b.rate;
    const double beatPerSample = 1.0 / b.spbClock;

    double quantum = 0.0;
    if (const Pattern* pat = d.pattern())
        quantum = b.quantumIsLength ? double(int64_t(pat->length * stepSamples)) : b.spbClock * b.quantumBeats;
    const int64_t quantumSamples = std::max<int64_t>(1, int64_t(quantum));
    quantum = std::max(1.0, quantum);

    int64_t a = int64_t(t.musicalPosition * b.spb);
    const bool cycle = Path::kFollowsCycle && t.cycleActive && t.cycleEnd > t.cycleStart &&
                       t.cycleStart <= t.musicalPosition && t.musicalPosition < t.cycleEnd;
    const int64_t cycleS = cycle ? int64_t(t.cycleStart * b.spb) : 0;
    const int64_t cycleE = cycle ? int64_t(t.cycleEnd * b.spb) : 0;

    // Where the clock's next step starts (its position plus fine time), for the pattern and
    // step index it was read from; dropped at every step start.
    const Pattern* stepCachePattern = nullptr;
    int32_t stepCacheIndex = -1;
    double stepCacheAt = 0.0;
    double stepCacheFineTime = 0.0;
    for (int32_t j = 0; j < n; ++j) {
        const Pattern* pat = d.pattern();
        if (!pat)
            break;
        if constexpr (Path::kRendersStretches) {
            // Between the clock's events the samples go as stretches; the sample of an event,
            // and every sample of a host cycle, takes the full test below.
            bool gateShut = false;
            const int32_t quiet = cycle ? 0 : quietSamples(d, b, *pat, beatPerSample, n - j, gateShut);
            if (quiet > 0) {
                const int32_t end = renderStretchOf(d, gateShut, out, j, j + quiet, sr, beatPerSample);
                if (end > j) {
                    j = end - 1;
                    continue;
                }
            }
        }
        d.sampleBegin(j);

        bool quantumReached = false;
        if constexpr (!Path::kQuantumByRemainder) {
            if (sampleCounter >= quantum) {
                sampleCounter -= quantum;
                quantumReached = true;
            }
        }
        auto onQuantum = [&] {
            if constexpr (Path::kQuantumByRemainder)
                return int64_t(sampleCounter) % quantumSamples == 0;
            return quantumReached;
        };
        if (d.patternRequested() && (onQuantum() || sampleCounter == 0.0 || b.switchesFreely)) {
            switchPattern(d);
            pat = d.pattern();
            if (!pat)
                break;
        }

        if (stopRampEnded()) {
            if (Path::kStopClearsState)
                d.clearState();
            else
                d.clearFilter();
            break;
        }

        const int32_t len = pat->length;
        const double patternBeats = len * kStepBeats;
        if (position >= patternBeats) {
            position = std::fmod(position, patternBeats);
            stepIndex = 0;
        }

        if constexpr (Path::kReadsFineTime) {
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
                    startStep<lowRate>(d, b, j);
                    s = pat->getStep(stepIndex);
                }
                stepCachePattern = nullptr;
            }
        } else {
            const PatternStep* s = pat->getStep(stepIndex);
            while (stepIndex < len && s && position >= s->position) {
                startStep<lowRate>(d, b, j);
                s = pat->getStep(stepIndex);
            }
        }

        double l;
        double r;
        stepPanGains(l, r);
        d.pan(lowRate ? int32_t(j / b.hostSamples) : j, l, r);
        d.advance(j, sr);
        closeGateIfDue(d, b, j);
        out[j] = d.template output<Drive::kAnyForm>(j, sr, startStopGain);

        ++samplesSinceStepStart;
        position += beatPerSample;
        sampleCounter += 1.0;

        if (cycle) {
            if (++a >= cycleE) {
                a = cycleS;
                position = std::fmod(t.cycleStart, patternBeats);
                stepIndex = int32_t(position / kStepBeats);
            }
            if (sampleCounter >= double(cycleE))
                sampleCounter = double(cycleS);
        }
    }
}

// The clock's block start: following the host's or its own transport. False when the block
// stays silent.
template <bool lowRate, class Drive>
bool SequencerClock::startBlock(Drive d, const ClockBlock& b, int32_t n)
{
    using Path = ClockPath<lowRate>;
    const TransportInfo& t = *b.transport;
    const ClockSync mode = b.sync;
    const bool playingNow = t.playing;
    const bool playChanged = bool(hostPlayingLast) != playingNow;

    if (mode == ClockSync::arp && hostPlayingLast && !playingNow) {
        startStopRamp();
        internalPlaying = 0;
    }

    const Pattern* pat = d.pattern();
    const double patLength = pat ? pat->length : 16;

    if (mode == ClockSync::host && playChanged) {
        if (playingNow) {
            if (pat)
                realign(t.musicalPosition, b.spb, patLength);
            stopping = 0;
            startStopGain = 1.0;
            stopped = 0;
            d.playStarted();
        } else {
            d.playStopped();
            if (Path::kServesPresonus)
                presonusRealignRequest = 0;
        }
    }
    if (Path::kDetectsJumps && mode == ClockSync::host && hostPlayingLast && playingNow)
        detectJump(b, pat);

    lastProjectTime = t.projectTime;
    lastBlockLength = n;
    hostPlayingLast = playingNow ? 1 : 0;

    if (mode == ClockSync::host && playingNow)
        serveHostSyncEntry(pat, t.musicalPosition, b.spb);

    if (mode == ClockSync::host) {
        // A stopped voice keeps the block silent; a stopped host starts the ramp. Either way
        // a pending pattern request is dropped.
        if (stopped) {
            b.midiOut->allNotesOff = 1;
            d.dropPatternRequest();
            return false;
        }
        if (!playingNow) {
            startStopRamp();
            d.dropPatternRequest();
        }
        if (Path::kClearsArpTranspose)
            d.clearArpTranspose();
    } else if ((mode == ClockSync::internal || mode == ClockSync::arp) && stopped) {
        b.midiOut->allNotesOff = 1;
        return false;
    }
    stepSamples = b.spbClock / 4.0;
    d.beginBlock(n, b.rate);
    return true;
}

template <bool lowRate, class Drive>
void SequencerClock::startStep(Drive d, const ClockBlock& b, int32_t j)
{
    using Path = ClockPath<lowRate>;
    Pattern* p = d.pattern();
    const int32_t len = p->length;
    const PatternStep& s = p->steps[stepIndex];

    d.markPatternChanged();
    if (d.gateClosed() && allStepsSlide(*p))
        d.openGate();

    previousStep = playingStep;
    playingStep = stepIndex;
    ++stepIndex;
    samplesSinceStepStart = 0;
    stepPan = s.pan;

    if (b.recordsSteps)
        d.recordStep();

    MidiOutQueue& midiOut = *b.midiOut;
    int32_t key = s.note + 35;
    if (Path::kTransposesMidiOut && s.note != 0)
        key = std::clamp(key + d.arpTranspose(), 0, 95);
    if (lastMidiOutNote != -1 && lastMidiOutNote != key && midiNoteSounding(midiOut))
        midiOut.deferNoteOff(lastMidiOutNote);
    const int32_t velocity = s.accent ? b.accentedVelocity : b.velocity;
    lastMidiOutNote = key;
    if (s.note != 0)
        midiOut.noteOn(key, velocity, int32_t(j / b.hostSamples));

    nextStep = stepIndex < len ? stepIndex : 0;
    const PatternStep& next = p->steps[nextStep];

    const PatternStep* prev = previousStep >= 0 ? &p->steps[previousStep] : nullptr;
    const bool glide = prev && prev->slide && prev->note != 0 && s.note != 0 && d.sounding();
    if (glide)
        d.glide(s);
    else
        d.retrigger(s);

    gateOffset = stepGateOffset(b.spb, b.gate);
    d.tie(s.slide && s.note != 0 && next.note != 0);

    d.setAccent(s);
    if (s.accent) {
        int32_t r = int32_t(stepSamples / 1.9 * 0.75);
        int32_t m = next.note == 0 ? int32_t(b.hostRate * 0.015) : int32_t(b.hostRate * 0.006);
        if (r + gateOffset < m)
            gateOffset = m - r;
    }

    if (glide)
        d.startPanRamp();

    if (Path::kServesPresonus && presonusRealignRequest) {
        const double musicalPosition = b.transport->musicalPosition;
        position = std::fmod(musicalPosition, len * kStepBeats);
        sampleCounter = musicalPosition * b.spbClock;
        stepIndex = int32_t(position / kStepBeats) + 1;
        if (stepIndex >= len)
            stepIndex = 0;
        nextStep = stepIndex;
        presonusRealignRequest = 0;
    }
}

template <class Drive>
__attribute__((always_inline)) inline void SequencerClock::closeGateIfDue(Drive d, const ClockBlock& b, int32_t j)
{
    if (d.tied())
        return;
    if (samplesSinceStepStart >= gateCloseFor(d.accented())) {
        d.gateOff();
        MidiOutQueue& midiOut = *b.midiOut;
        if (midiNoteSounding(midiOut)) {
            midiOut.noteIsOn[lastMidiOutNote] = 0;
            midiOut.noteOff(lastMidiOutNote, int32_t(j / b.hostSamples));
        }
    }
}

template <class Drive>
void SequencerClock::switchPattern(Drive d)
{
    d.takePatternRequest();
    position = 0.0;
    stepIndex = 0;
    playingStep = -1;
    sampleCounter = 0.0;
}

// How many samples from here on the clock may render as a quiet stretch: no pattern request
// or stop ramp, no pattern wrap or step start (the position is kept clear of both by two
// samples, far more than its rounding drifts), no first closing of the gate. At most
// limit; 0 when the next sample needs the full test. gateShut tells whether the gate,
// closed before, is to step the amplifier on every sample of the stretch.
template <class Drive>
int32_t SequencerClock::quietSamples(Drive d, const ClockBlock& b, const Pattern& pat, double beatPerSample,
                                     int32_t limit, bool& gateShut)
{
    if (stopping || d.patternRequested())
        return 0;
    const int32_t len = pat.length;
    const PatternStep* s = pat.getStep(stepIndex);
    const double stepAt = stepIndex < len && s ? s->position + (s->fineTime - 0.5) * kStepBeats
                                               : std::numeric_limits<double>::infinity();
    const double until = std::min(stepAt, len * kStepBeats);
    const double dist = (until - position) / beatPerSample - 2.0;
    if (!(dist >= 1.0))
        return 0;
    int64_t quiet = dist >= double(limit) ? limit : int64_t(dist);
    gateShut = false;
    if (!d.tied()) {
        const int64_t closeAt = gateCloseFor(d.accented());
        if (samplesSinceStepStart < closeAt) {
            quiet = std::min(quiet, closeAt - samplesSinceStepStart);
        } else {
            // The note-off goes out on the closing sample itself.
            if (midiNoteSounding(*b.midiOut))
                return 0;
            gateShut = true;
        }
    }
    return int32_t(quiet);
}

// The stretch for the gate's state and the voice's waveform choice of this block.
template <class Drive>
__attribute__((always_inline)) inline int32_t SequencerClock::renderStretchOf(Drive d, bool gateShut, float* out,
                                                                              int32_t from, int32_t to, double sr,
                                                                              double beatPerSample)
{
    constexpr int kSquare = Drive::kSquareForm;
    constexpr int kTable = Drive::kTableForm;
    constexpr int kShut = 4;
    static_assert(((kSquare | kTable) & kShut) == 0);
    switch (d.form() | (gateShut ? kShut : 0)) {
    case 0:
        return renderStretch<false, 0>(d, out, from, to, sr, beatPerSample);
    case kSquare:
        return renderStretch<false, kSquare>(d, out, from, to, sr, beatPerSample);
    case kTable:
        return renderStretch<false, kTable>(d, out, from, to, sr, beatPerSample);
    case kSquare | kTable:
        return renderStretch<false, kSquare | kTable>(d, out, from, to, sr, beatPerSample);
    case kShut:
        return renderStretch<true, 0>(d, out, from, to, sr, beatPerSample);
    case kShut | kSquare:
        return renderStretch<true, kSquare>(d, out, from, to, sr, beatPerSample);
    case kShut | kTable:
        return renderStretch<true, kTable>(d, out, from, to, sr, beatPerSample);
    default:
        return renderStretch<true, kSquare | kTable>(d, out, from, to, sr, beatPerSample);
    }
}

// Samples from..to-1 of a quiet stretch, as the full per-sample test would render them; it
// ends early at a sub-block where a pattern request or a stop turned up, and returns where it ended.
template <bool gateShut, int form, class Drive>
__attribute__((always_inline)) inline int32_t SequencerClock::renderStretch(Drive d, float* out, int32_t from,
                                                                            int32_t to, double sr, double beatPerSample)
{
    double pos = position;
    double counter = sampleCounter;
    int32_t j = from;
    // In the table's sub-blocks; a request or a stop from the user-interface thread is seen
    // at the next one.
    while (j < to) {
        if (d.patternRequested() || stopping)
            break;
        const int32_t end = std::min(to, (j / Drive::kSubBlock + 1) * Drive::kSubBlock);
        d.subBlockStart(j);
        d.template renderRun<gateShut, form>(out, j, end, sr, startStopGain, [&] {
            pos += beatPerSample;
            counter += 1.0;
        });
        j = end;
    }
    position = pos;
    sampleCounter = counter;
    samplesSinceStepStart += j - from;
    double l;
    double r;
    stepPanGains(l, r);
    d.panStretch(from, j, l, r);
    return j;
}

// The playing step's pan as left and right gains.
inline void SequencerClock::stepPanGains(double& l, double& r) const
{
    l = 1.0;
    r = 1.0;
    if (playingStep >= 0) {
        if (stepPan < 0.5)
            r = 2.0 * stepPan;
        else if (stepPan > 0.5)
            l = 2.0 * (1.0 - stepPan);
    }
}

// One sample of the stop ramp; true when it has just ended and the clock stands stopped.
__attribute__((always_inline)) inline bool SequencerClock::stopRampEnded()
{
    if (!stopping)
        return false;
    if (startStopGain <= 0.0) {
        stopping = 0;
        stopped = 1;
        return true;
    }
    startStopGain = std::max(0.0, startStopGain - startStopStep);
    return false;
}

__attribute__((always_inline)) inline int64_t SequencerClock::gateCloseFor(bool accented)
{
    const int64_t k = int64_t(stepSamples);
    const int32_t offset = gateOffset;
    const uint8_t accent = accented ? 1 : 0;
    if (k != gateKeySteps || accent != gateKeyAccent || offset != gateKeyOffset) {
        gateKeySteps = k;
        gateKeyAccent = accent;
        gateKeyOffset = offset;
        gateCloseAt = gateCloseSample(k, accent != 0, offset);
    }
    return gateCloseAt;
}

inline bool SequencerClock::midiNoteSounding(const MidiOutQueue& midiOut) const
{
    return lastMidiOutNote >= 0 && lastMidiOutNote < MidiOutQueue::kNotes && midiOut.noteIsOn[lastMidiOutNote];
}
