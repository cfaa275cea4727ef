#include <algorithm>
#include <cmath>
#include <limits>

#include "BrakmorSynth.h"
#include "HotLoop.h"
#include "VoiceSample.h"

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
    internalPlaying = 1;
    restartRequest = 1;
}

void BrakmorSynth::applyRestart()
{
    internalPlaying = 1;
    startStopGain = 1.0;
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
    restartRequest = 0;
    startStopRamp();
    internalPlaying = 0;
}

void BrakmorSynth::realign(double musicalPosition, double spb, double length)
{
    position = std::fmod(musicalPosition, length * kStepBeats);
    stepIndex = int32_t(position / kStepBeats);
    sampleCounter = musicalPosition * spb;
    playingStep = nextStep = previousStep = -1;
}

void BrakmorSynth::detectJump(double spb)
{
    const TransportInfo& t = transport;
    // The host's sample positions may be anything: the difference wraps instead of overflowing.
    int64_t delta = int64_t(uint64_t(t.projectTime) - uint64_t(lastProjectTime));
    const bool tempoChanged = double(lastHostTempo) != t.tempo;
    if (t.cycleActive) {
        if (t.projectTime == int64_t(t.cycleStart * spb))
            delta = lastBlockLength;
        double wrapped = t.cycleEnd * spb - double(lastProjectTime) + double(t.projectTime) - t.cycleStart * spb;
        if (std::fabs(std::trunc(wrapped) - lastBlockLength) <= 2.0)
            delta = lastBlockLength;
    }
    const int64_t jump = int64_t(uint64_t(delta) - uint64_t(int64_t(lastBlockLength)));
    if ((jump > 6 || jump < -6) && !tempoChanged && delta != 0 && !nobypassdetect && currentPattern)
        realign(t.musicalPosition, spb, currentPattern->length);
    if (presonus && tempoChanged && jump == 0)
        presonusRealignRequest = 1;
}

void BrakmorSynth::switchPattern()
{
    const int32_t index = requestedIndex.load(std::memory_order_relaxed);
    currentIndex = index;
    currentPattern = bank->getPattern(index);
    stepPositionsDirty = 1;
    position = 0.0;
    stepIndex = 0;
    playingStep = -1;
    requestPending.store(0, std::memory_order_relaxed);
    sampleCounter = 0.0;
    patternChanged = 1;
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

void BrakmorSynth::startStep(int32_t j, double spb, double spbClock, bool at44k)
{
    Pattern* p = currentPattern;
    const int32_t len = p->length;
    const PatternStep& s = p->steps[stepIndex];

    patternChanged = 1;
    if (voiceOff && allStepsSlide())
        voiceOff = 0;

    previousStep = playingStep;
    playingStep = stepIndex;
    ++stepIndex;
    samplesSinceStepStart = 0;
    stepPan = s.pan;

    if (param[kRecordPattern] != 0.0f)
        recordHeldKeys();

    int32_t key = s.note + 35;
    if (s.note != 0 && !at44k)
        key = std::clamp(key + int32_t(arpTranspose), 0, 95);
    if (lastMidiOutNote != -1 && lastMidiOutNote != key && lastMidiOutNote < MidiOutQueue::kNotes &&
        midiOut.noteIsOn[lastMidiOutNote])
        midiOut.deferNoteOff(lastMidiOutNote);
    const int32_t velocity = midiOutVelocity(s.accent);
    lastMidiOutNote = key;
    if (s.note != 0)
        midiOut.noteOn(key, velocity, midiOffset(j));

    nextStep = stepIndex < len ? stepIndex : 0;
    const PatternStep& next = p->steps[nextStep];

    const PatternStep* prev = previousStep >= 0 ? &p->steps[previousStep] : nullptr;
    const bool glide = prev && prev->slide && prev->note != 0 && s.note != 0 && frequency != 0.0 && !voiceOff;
    if (glide)
        voiceGlide(s);
    else
        voiceRetrigger(s);

    gateOffset = int32_t(float(int32_t(spb * -0.25 * 2.0 / 5.0)) * (2.0f * param[kGate] - 1.0f));
    tieToNext = s.slide && s.note != 0 && next.note != 0;

    voiceAccent = s.accent;
    voiceSetAccent(s);
    if (s.accent) {
        int32_t r = int32_t(samplesPerStep / 1.9 * 0.75);
        int32_t m = next.note == 0 ? int32_t(sampleRate * 0.015) : int32_t(sampleRate * 0.006);
        if (r + gateOffset < m)
            gateOffset = m - r;
    }

    if (glide)
        panRampStart();

    if (presonusRealignRequest && !at44k) {
        position = std::fmod(transport.musicalPosition, len * kStepBeats);
        sampleCounter = transport.musicalPosition * spbClock;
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
int64_t BrakmorSynth::gateCloseSample(int64_t k, bool accented, int32_t offset)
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

__attribute__((always_inline)) inline void BrakmorSynth::closeGateIfDue(int32_t j)
{
    if (tieToNext)
        return;
    const int64_t k = int64_t(samplesPerStep);
    const int32_t offset = gateOffset;
    if (k != gateKeySteps || voiceAccent != gateKeyAccent || offset != gateKeyOffset) {
        gateKeySteps = k;
        gateKeyAccent = voiceAccent;
        gateKeyOffset = offset;
        gateCloseAt = gateCloseSample(k, voiceAccent != 0, offset);
    }
    if (samplesSinceStepStart >= gateCloseAt) {
        voiceGateOff();
        if (lastMidiOutNote >= 0 && lastMidiOutNote < MidiOutQueue::kNotes && midiOut.noteIsOn[lastMidiOutNote]) {
            midiOut.noteIsOn[lastMidiOutNote] = 0;
            midiOut.noteOff(lastMidiOutNote, midiOffset(j));
        }
    }
}

__attribute__((always_inline)) inline void BrakmorSynth::writePanGains(int32_t j)
{
    double l = 1.0;
    double r = 1.0;
    if (playingStep >= 0) {
        if (stepPan < 0.5)
            r = 2.0 * stepPan;
        else if (stepPan > 0.5)
            l = 2.0 * (1.0 - stepPan);
    }
    lastPanLeft = l;
    lastPanRight = r;
    if (panRamp.isRunning())
        panRamp.apply(l, r);
    if (size_t(j) < panGainLeft.size()) {
        panGainLeft[size_t(j)] = l;
        panGainRight[size_t(j)] = r;
    }
}

// The HostSync entry waits for a playing host, then realigns to it.
void BrakmorSynth::serveHostSyncEntry(const Pattern* pat, double musicalPosition, double spb)
{
    if (!hostSyncEntry)
        return;
    stopping = 0;
    startStopGain = 1.0;
    stopped = 0;
    hostSyncEntry = 0;
    if (pat)
        realign(musicalPosition, spb, pat->length);
}

// HostSync: a stopped voice keeps the block silent; a stopped host starts the ramp. Either
// way a pending pattern request is dropped.
bool BrakmorSynth::hostSyncMayPlay(bool playingNow)
{
    if (stopped) {
        midiOut.allNotesOff = 1;
        requestPending.store(0, std::memory_order_relaxed);
        return false;
    }
    if (!playingNow) {
        startStopRamp();
        requestPending.store(0, std::memory_order_relaxed);
    }
    return true;
}

BRAKMOR_HOT_LOOP void BrakmorSynth::renderVoice(float* left, float* right, int32_t n)
{
    const TransportInfo& t = transport;
    // The samples rendered, the host's sample positions and every count the clock keeps are
    // at the set-up rate; a context rate that differs has no sample of ours to describe.
    const double sr = sampleRate;
    const double tempo = validTempo(t.tempo);
    const double spb = sr * 60.0 / tempo;

    followMidiOutTranspose();
    currentPattern = bank->getPattern(currentIndex);
    if (bank->changed) {
        bank->changed = false;
        patternChanged = 1;
    }
    if (jumpToStartRequest.exchange(0)) {
        position = 0.0;
        stepIndex = 0;
    }
    if (restartRequest.exchange(0))
        applyRestart();
    if (randomizeRequest) {
        randomizePattern(-1);
        randomizeRequest = 0;
    }
    if (stepPositionsDirty) {
        updateStepPositions();
        stepPositionsDirty = 0;
    }
    if (clearPlayingStepRequest) {
        playingStep = -1;
        clearPlayingStepRequest = 0;
    }

    // The direct voice plays its notes whatever the host's position.
    if (t.musicalPosition < 0.0 && !(syncType == kMidiIn && stopped)) {
        std::fill(left, left + n, 0.0f);
        if (right != left)
            std::fill(right, right + n, 0.0f);
        return;
    }

    samplesPerBeat = spb;
    samplesPerStep = spb / 4.0;
    int64_t a = int64_t(t.musicalPosition * spb);

    const bool playingNow = t.playing;
    const bool playChanged = bool(hostPlayingLast) != playingNow;
    const bool transportSeen = t.transportSeen || playChanged;

    midiOut.sendDeferredOffs(n / 2);

    const int32_t mode = syncType;
    if (mode == kMidiIn && stopped) {
        midiOut.allNotesOff = 1;
        renderMidiVoice(left, right, n);
        return;
    }

    std::fill(left, left + n, 0.0f);
    if (right != left)
        std::fill(right, right + n, 0.0f);

    if (mode == kArp && hostPlayingLast && !playingNow) {
        startStopRamp();
        internalPlaying = 0;
    }

    Pattern* pat = currentPattern;
    const double patLength = pat ? pat->length : 16;

    if (mode == kHostSync && transportSeen && playChanged) {
        if (playingNow) {
            if (pat)
                realign(t.musicalPosition, spb, patLength);
            stopping = 0;
            startStopGain = 1.0;
            stopped = 0;
            playFlag = 1;
        } else {
            stopFlag = 1;
            presonusRealignRequest = 0;
        }
    }
    if (mode == kHostSync && hostPlayingLast && playingNow)
        detectJump(spb);

    lastProjectTime = t.projectTime;
    lastBlockLength = n;
    hostPlayingLast = playingNow ? 1 : 0;

    if (mode == kHostSync && playingNow)
        serveHostSyncEntry(pat, t.musicalPosition, spb);

    double spbClock = spb;
    if (mode == kHostSync) {
        if (!hostSyncMayPlay(playingNow))
            return;
        arpTranspose = 0;
    } else if (mode == kInternal || mode == kArp) {
        spbClock = sr * 60.0 / (mode == kInternal ? double(internalTempo) : double(lastHostTempo));
        samplesPerStep = spbClock / 4.0;
        if (stopped) {
            midiOut.allNotesOff = 1;
            return;
        }
    }
    const double beatPerSample = 1.0 / spbClock;

    double q = 0.0;
    if (pat) {
        if (patternSync == kSyncAuto)
            q = double(int64_t(pat->length * samplesPerStep));
        else
            q = spbClock * quantum;
    }
    const int64_t quantumSamples = std::max<int64_t>(1, int64_t(q));

    voiceBeginBlock(n, sr);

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
        pat = currentPattern;
        if (!pat)
            break;
        voiceSampleBegin(j);

        if (requestPending.load(std::memory_order_acquire) &&
            (int64_t(sampleCounter) % quantumSamples == 0 || sampleCounter == 0.0 || patternSync == kSyncFree)) {
            switchPattern();
            pat = currentPattern;
            if (!pat)
                break;
        }

        if (stopping) {
            if (startStopGain <= 0.0) {
                stopping = 0;
                stopped = 1;
                voiceClearState();
                break;
            }
            startStopGain = std::max(0.0, startStopGain - startStopStep);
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
                startStep(j, spb, spbClock, false);
                s = pat->getStep(stepIndex);
            }
            stepCachePattern = nullptr;
        }

        writePanGains(j);
        voiceSampleAdvance(j, sr);
        closeGateIfDue(j);
        left[j] = voiceSampleOutput(j, sr);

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

void BrakmorSynth::renderVoiceAt44k(float* work, int32_t m)
{
    const TransportInfo& t = transport;
    const double tempo = validTempo(t.tempo);
    const double spb = 2646000.0 / tempo;
    const double c = 44100.0 / sampleRate;
    struct At44k {
        BrakmorSynth& synth;
        At44k(BrakmorSynth& s, double factor) : synth(s)
        {
            synth.renderingAt44k = true;
            synth.midiOffsetDivisor = factor;
        }
        ~At44k()
        {
            synth.renderingAt44k = false;
            synth.midiOffsetDivisor = 1.0;
        }
    } scope(*this, c);

    followMidiOutTranspose();
    currentPattern = bank->getPattern(currentIndex);
    if (bank->changed) {
        bank->changed = false;
        patternChanged = 1;
    }
    if (jumpToStartRequest.exchange(0)) {
        position = 0.0;
        stepIndex = 0;
    }
    if (restartRequest.exchange(0))
        applyRestart();
    if (randomizeRequest) {
        randomizePattern(-1);
        randomizeRequest = 0;
    }
    if (stepPositionsDirty) {
        updateStepPositions();
        stepPositionsDirty = 0;
    }
    clearPlayingStepRequest = 0;

    samplesPerBeat = spb;
    samplesPerStep = spb / 4.0;

    const bool playingNow = t.playing;
    const bool playChanged = bool(hostPlayingLast) != playingNow;

    midiOut.sendDeferredOffs(midiOffset(m) / 2);

    const int32_t mode = syncType;
    if (mode == kMidiIn && stopped) {
        midiOut.allNotesOff = 1;
        renderMidiVoiceAt44k(work, m);
        return;
    }
    std::fill(work, work + m, 0.0f);

    if (mode == kArp && hostPlayingLast && !playingNow) {
        startStopRamp();
        internalPlaying = 0;
    }
    Pattern* pat = currentPattern;
    const double patLength = pat ? pat->length : 16;
    if (mode == kHostSync && playChanged) {
        if (playingNow) {
            if (pat)
                realign(t.musicalPosition, spb, patLength);
            stopping = 0;
            startStopGain = 1.0;
            stopped = 0;
            playFlag = 1;
        } else {
            stopFlag = 1;
        }
    }
    lastProjectTime = t.projectTime;
    lastBlockLength = m;
    hostPlayingLast = playingNow ? 1 : 0;

    if (mode == kHostSync && playingNow)
        serveHostSyncEntry(pat, t.musicalPosition, spb);

    double spbClock = spb;
    if (mode == kHostSync) {
        if (!hostSyncMayPlay(playingNow))
            return;
    } else if (mode == kInternal || mode == kArp) {
        spbClock = 2646000.0 / (mode == kInternal ? double(internalTempo) : tempo);
        samplesPerStep = spbClock / 4.0;
        if (stopped) {
            midiOut.allNotesOff = 1;
            return;
        }
    }
    const double beatPerSample = 1.0 / spbClock;

    double q = 0.0;
    if (pat) {
        if (patternSync == kSyncAuto)
            q = double(int64_t(pat->length * samplesPerStep));
        else
            q = spbClock * quantum;
    }
    q = std::max(1.0, q);

    voiceBeginBlock(m, 44100.0);

    for (int32_t j = 0; j < m; ++j) {
        pat = currentPattern;
        if (!pat)
            break;
        voiceSampleBegin(j);

        bool quantumReached = false;
        if (sampleCounter >= q) {
            sampleCounter -= q;
            quantumReached = true;
        }
        if (requestPending.load(std::memory_order_acquire) &&
            (quantumReached || sampleCounter == 0.0 || patternSync == kSyncFree)) {
            switchPattern();
            pat = currentPattern;
            if (!pat)
                break;
        }

        if (stopping) {
            if (startStopGain <= 0.0) {
                stopping = 0;
                stopped = 1;
                voiceClearFilter();
                break;
            } else {
                startStopGain = std::max(0.0, startStopGain - startStopStep);
            }
        }

        const int32_t len = pat->length;
        const double patternBeats = len * kStepBeats;
        if (position >= patternBeats) {
            position = std::fmod(position, patternBeats);
            stepIndex = 0;
        }
        const PatternStep* s = pat->getStep(stepIndex);
        while (stepIndex < len && s && position >= s->position) {
            startStep(j, spb, spbClock, true);
            s = pat->getStep(stepIndex);
        }

        writePanGains(int32_t(j / c));
        voiceSampleAdvance(j, 44100.0);
        closeGateIfDue(j);
        work[j] = voiceSampleOutput(j, 44100.0);

        ++samplesSinceStepStart;
        position += beatPerSample;
        sampleCounter += 1.0;
    }
}
