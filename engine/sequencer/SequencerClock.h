#pragma once
#include <cstdint>

#include "rt/Relaxed.h"

struct MidiOutQueue;
struct TransportInfo;
class Pattern;
struct PatternStep;

// Which clock the pattern follows.
enum class ClockSync : int32_t { host, internal, keys, arp };

// The render at 44.1 kHz for a host rate below 22050 Hz differs from the one at the set-up
// rate on purpose, here and nowhere else. Every count is at 44100 Hz, and MIDI-out offsets
// and pan gains are divided back into the host block.
template <bool lowRate>
struct ClockPath {
    // A negative musical position silences the block.
    static constexpr bool kSilentBeforeZero = !lowRate;
    // A clear-playing-step request forgets the playing step (else it is only dropped).
    static constexpr bool kForgetsPlayingStep = !lowRate;
    // HostSync: jumps of the host's position realign the clock; a playing host clears the
    // arpeggio transpose.
    static constexpr bool kDetectsJumps = !lowRate;
    static constexpr bool kClearsArpTranspose = !lowRate;
    // Arp follows the last host tempo (else this block's).
    static constexpr bool kArpAtLastHostTempo = !lowRate;
    // The pattern quantum is a remainder of the sample count (else counted down).
    static constexpr bool kQuantumByRemainder = !lowRate;
    // Steps start at their fine time (else at their position).
    static constexpr bool kReadsFineTime = !lowRate;
    // The stop ramp's end clears the voice's whole state (else only its filter).
    static constexpr bool kStopClearsState = !lowRate;
    // The host's cycle is followed, and quiet stretches skip the per-sample tests.
    static constexpr bool kFollowsCycle = !lowRate;
    static constexpr bool kRendersStretches = !lowRate;
    // Steps send MIDI out with the arpeggio transpose; they serve the PreSonus realignment,
    // which a host stop drops.
    static constexpr bool kTransposesMidiOut = !lowRate;
    static constexpr bool kServesPresonus = !lowRate;
};

// What the engine hands the clock for one block besides the voice: fixed for the block.
// Every field starts from a block of the engine's defaults (120 BPM at 44.1 kHz), so a field
// that a maker leaves out is that value rather than whatever its stack held.
struct ClockBlock {
    const TransportInfo* transport = nullptr; // none: the block has nothing for the clock
    MidiOutQueue* midiOut = nullptr;
    ClockSync sync = ClockSync::host;
    double rate = 44100.0;     // the voice renders at
    double hostRate = 44100.0; // the set-up rate
    double hostSamples = 1.0;  // voice samples per host sample
    double spb = 22050.0;      // samples per beat at the transport's tempo
    double spbClock = 22050.0; // samples per beat of the clock (Internal and Arp: their own tempo)
    double lastHostTempo = 120.0;
    // The pattern-change quantum: the pattern's length, a number of beats, or none.
    bool quantumIsLength = false;
    bool switchesFreely = false;
    double quantumBeats = 1.0;
    float gate = 0.5f;
    int32_t velocity = 64;          // of a MIDI-out note
    int32_t accentedVelocity = 127; // of an accented one
    bool recordsSteps = false;
    bool presonus = false;
    bool noBypassDetect = false;
};

// The pattern sequencer's clock: where the pattern stands, which step plays, whether the
// clock runs, and when the gate closes. It runs on the audio thread inside the engine's
// voice render and drives what a Drive hands it: the voice, the pattern slot and the pan
// (SequencerClockRender.h lists it). The engine owns one and forwards its transport
// commands here. The relaxed flags are the ones the host side may write (commands) or
// read (the play state) while audio runs.
class SequencerClock {
public:
    // A step is a sixteenth: a quarter of a beat.
    static constexpr double kStepBeats = 0.25;

    // One block: n samples at b.rate into out (zeroed by the caller). The template's body is
    // in SequencerClockRender.h.
    template <bool lowRate, class Drive>
    void render(Drive d, const ClockBlock& b, float* out, int32_t n);
    // The block's commands, served before the engine decides who renders it.
    void serveCommands();
    void forgetPlayingStep() { playingStep = -1; }

    // Play state, for the engine's parameters and the host side.
    bool hostWasPlaying() const { return hostPlayingLast != 0; }
    bool internalClockPlaying() const { return internalPlaying != 0; }
    bool isStopping() const { return stopping != 0; }
    bool isStopped() const { return stopped != 0; }
    bool restartPending() const { return restartRequest != 0; }
    int32_t nextStepIndex() const { return stepIndex; }
    int32_t playingStepIndex() const { return playingStep; }

    // Commands. requestRestart and stopInternalClock may come from the user-interface
    // thread; the rest run where the engine runs.
    void requestRestart()
    {
        internalPlaying = 1;
        restartRequest = 1;
    }
    void stopInternalClock()
    {
        restartRequest = 0;
        startStopRamp();
        internalPlaying = 0;
    }
    void clearInternalPlaying() { internalPlaying = 0; }
    void startStopRamp() { stopping = 1; }
    void stopAtOnce()
    {
        stopping = 0;
        stopped = 1;
    }
    void requestHostSyncEntry() { hostSyncEntry = 1; }
    void requestJumpToStart() { jumpToStartRequest = 1; }
    // A new set-up follows the host's transport afresh.
    void forgetHostTransport()
    {
        hostPlayingLast = 0;
        lastProjectTime = 0;
        lastBlockLength = 0;
    }
    // After a host tempo change the pattern quantum counts from the host's position.
    void recountSamplesFrom(double sampleCount) { sampleCounter = sampleCount; }
    // The Gate knob moves the gate's closing, in samples, until the next step sets it afresh.
    void setGateOffset(int32_t samples) { gateOffset = samples; }

    // Where the gate closes: the first sample count c since the step start for which the
    // gate's threshold passes float(stepSamples - c).
    static int64_t gateCloseSample(int64_t stepSamples, bool accented, int32_t offset);
    // The gate offset a step sets, before the accent's minimum.
    static int32_t stepGateOffset(double spb, float gate);

private:
    template <bool lowRate, class Drive>
    bool startBlock(Drive d, const ClockBlock& b, int32_t n);
    template <bool lowRate, class Drive>
    void startStep(Drive d, const ClockBlock& b, int32_t j);
    template <class Drive>
    void closeGateIfDue(Drive d, const ClockBlock& b, int32_t j);
    template <class Drive>
    void switchPattern(Drive d);
    template <class Drive>
    int32_t quietSamples(Drive d, const ClockBlock& b, const Pattern& pat, double beatPerSample, int32_t limit,
                         bool& gateShut);
    template <bool gateShut, int form, class Drive>
    int32_t renderStretch(Drive d, float* out, int32_t from, int32_t to, double sr, double beatPerSample);
    template <class Drive>
    int32_t renderStretchOf(Drive d, bool gateShut, float* out, int32_t from, int32_t to, double sr,
                            double beatPerSample);
    void stepPanGains(double& l, double& r) const;
    void applyRestart();
    void realign(double musicalPosition, double spb, double length);
    void detectJump(const ClockBlock& b, const Pattern* pat);
    void serveHostSyncEntry(const Pattern* pat, double musicalPosition, double spb);
    bool stopRampEnded();
    int64_t gateCloseFor(bool accented);
    bool midiNoteSounding(const MidiOutQueue& midiOut) const;
    static bool allStepsSlide(const Pattern& p);

    double position = 0.0; // beats into the pattern
    int32_t stepIndex = 0; // the next step to start
    double sampleCounter = 0.0;
    int64_t samplesSinceStepStart = 0;
    int32_t playingStep = -1; // step indices into the current pattern, -1 = none
    int32_t nextStep = -1;
    int32_t previousStep = -1;
    Relaxed<uint8_t> hostPlayingLast{0};
    int64_t lastProjectTime = 0;
    int32_t lastBlockLength = 0;
    Relaxed<uint8_t> internalPlaying{0};
    Relaxed<uint8_t> stopping{0};
    Relaxed<uint8_t> stopped{1};
    double startStopStep = 1.0 / 441.0;
    // The voice's level through a stop ramp.
    double startStopGain = 1.0;
    Relaxed<uint8_t> hostSyncEntry{0};
    uint8_t presonusRealignRequest = 0;
    int32_t lastMidiOutNote = -1;
    // Transport commands from the user-interface thread, served at the next block start.
    Relaxed<uint8_t> restartRequest{0};
    Relaxed<uint8_t> jumpToStartRequest{0};
    double stepPan = 0.5;
    // Samples per step of this block.
    double stepSamples = 5512.5;
    Relaxed<int32_t> gateOffset{0};
    // The sample of the step at which the gate closes, for the step length, accent and gate
    // offset it was found for: kept by hand, as this is read every sample and a general
    // cache's validity test costs more there.
    int64_t gateCloseAt = 0;
    int64_t gateKeySteps = -1;
    uint8_t gateKeyAccent = 0;
    int32_t gateKeyOffset = 0;
};
