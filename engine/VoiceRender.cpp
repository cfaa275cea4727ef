#include <algorithm>
#include <cmath>

#include "BrakmorSynth.h"
#include "ClockDrive.h"
#include "rt/HotLoop.h"
#include "sequencer/SequencerClockRender.h"

// The voice's part of a block: the facade's housekeeping, then the MIDI In voice or the
// sequencer clock.

namespace {
static_assert(int32_t(ClockSync::host) == kHostSync && int32_t(ClockSync::internal) == kInternal &&
              int32_t(ClockSync::keys) == kMidiIn && int32_t(ClockSync::arp) == kArp);
} // namespace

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
        p->steps[i].position = i * SequencerClock::kStepBeats + ((i & 1) ? grooveOffset : 0.0);
}

void BrakmorSynth::servePatternRequests() noexcept
{
    if (bank->changed) {
        bank->changed = false;
        patternChanged = 1;
    }
    if (randomizeRequest) {
        randomizePattern(-1);
        randomizeRequest = 0;
    }
}

void BrakmorSynth::restartTransport()
{
    if (syncType != kInternal && syncType != kArp)
        return;
    clock.requestRestart();
}

void BrakmorSynth::stopTransport()
{
    if (syncType != kInternal && syncType != kArp)
        return;
    clock.stopInternalClock();
}

int32_t BrakmorSynth::midiOutVelocity(bool accented) const
{
    float v = accented ? param[kVelocityAccent] : param[kVelocityNoAccent];
    return int32_t(std::ceil(v * 127.0f));
}

// The block start of both renders, up to the clock's: the pattern to play and the requests
// served; then what the clock reads for the block, or a block without a transport when the
// block ends here (silent, or rendered by the MIDI In voice). Out of line, so that the
// clock's loop has the registers; the block is made in its caller's frame.
template <bool lowRate>
__attribute__((noinline)) ClockBlock BrakmorSynth::startVoiceBlock(float* left, float* right, int32_t n)
{
    using Path = ClockPath<lowRate>;
    const TransportInfo& t = transport;
    // The samples rendered, the host's sample positions and every count the clock keeps are
    // at the set-up rate; a context rate that differs has no sample of ours to describe.
    const double sr = lowRate ? 44100.0 : sampleRate;
    const double tempo = validTempo(t.tempo);
    const double spb = sr * 60.0 / tempo;

    followMidiOutTranspose();
    currentPattern = bank->getPattern(currentIndex);
    servePatternRequests();
    clock.serveCommands();
    if (stepPositionsDirty) {
        updateStepPositions();
        stepPositionsDirty = 0;
    }
    if (clearPlayingStepRequest) {
        if (Path::kForgetsPlayingStep)
            clock.forgetPlayingStep();
        clearPlayingStepRequest = 0;
    }

    const int32_t mode = syncType;
    // The MIDI In voice plays its notes whatever the host's position.
    const bool midiInVoice = mode == kMidiIn && clock.isStopped();
    if (Path::kSilentBeforeZero && t.musicalPosition < 0.0 && !midiInVoice) {
        std::fill(left, left + n, 0.0f);
        if (right != left)
            std::fill(right, right + n, 0.0f);
        return ClockBlock{};
    }

    double spbClock = spb;
    if (mode == kInternal || mode == kArp) {
        const double arpTempo = Path::kArpAtLastHostTempo ? double(lastHostTempo) : tempo;
        spbClock = sr * 60.0 / (mode == kInternal ? double(internalTempo) : arpTempo);
    }
    samplesPerBeat = spb;
    samplesPerStep = spbClock / 4.0;

    const double hostSamples = lowRate ? 44100.0 / sampleRate : 1.0;
    midiOut.sendDeferredOffs(int32_t(n / hostSamples) / 2);

    if (midiInVoice) {
        midiOut.allNotesOff = 1;
        if (lowRate)
            renderMidiVoiceAt44k(left, n);
        else
            renderMidiVoice(left, right, n);
        return ClockBlock{};
    }

    std::fill(left, left + n, 0.0f);
    if (right != left)
        std::fill(right, right + n, 0.0f);

    return ClockBlock{
        .transport = &transport,
        .midiOut = &midiOut,
        .sync = ClockSync(mode),
        .rate = sr,
        .hostRate = sampleRate,
        .hostSamples = hostSamples,
        .spb = spb,
        .spbClock = spbClock,
        .lastHostTempo = lastHostTempo,
        .quantumIsLength = patternSync == kSyncAuto,
        .switchesFreely = patternSync == kSyncFree,
        .quantumBeats = quantum,
        .gate = param[kGate],
        .velocity = midiOutVelocity(false),
        .accentedVelocity = midiOutVelocity(true),
        .recordsSteps = param[kRecordPattern] != 0.0f,
        .presonus = presonus != 0,
        .noBypassDetect = nobypassdetect != 0,
    };
}

BRAKMOR_HOT_LOOP void BrakmorSynth::renderVoice(float* left, float* right, int32_t n)
{
    const ClockBlock b = startVoiceBlock<false>(left, right, n);
    if (b.transport)
        clock.render<false>(ClockDrive{*this}, b, left, n);
}

// At 44100 Hz for a host rate below 22050 Hz, into the work buffer of m samples.
void BrakmorSynth::renderVoiceAt44k(float* work, int32_t m)
{
    renderingAt44k = true;
    const ClockBlock b = startVoiceBlock<true>(work, work, m);
    if (b.transport)
        clock.render<true>(ClockDrive{*this}, b, work, m);
    renderingAt44k = false;
}
