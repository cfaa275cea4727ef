#pragma once
#include <cstdint>

#include "rt/Relaxed.h"

class BrakmorSynth;
class Pattern;

// The pattern sequencer's clock: where the pattern stands, which step plays, whether the
// clock runs, and when the gate closes. It runs inside the engine's voice render on the
// audio thread and drives the engine's voice and MIDI output; the engine owns one and
// forwards its transport commands here. The relaxed flags are the ones the host side may
// write (commands) or read (the play state) while audio runs.
class SequencerClock {
public:
    // The two voice renders: at the set-up rate, and at 44100 Hz for a host rate below
    // 22050 Hz (work is then the 44.1 kHz buffer of m samples).
    void renderVoice(BrakmorSynth& e, float* left, float* right, int32_t n);
    void renderVoiceAt44k(BrakmorSynth& e, float* work, int32_t m);

    // Play state, for the engine's parameters and the host side.
    bool hostWasPlaying() const { return hostPlayingLast != 0; }
    bool internalClockPlaying() const { return internalPlaying != 0; }
    bool isStopping() const { return stopping != 0; }
    bool isStopped() const { return stopped != 0; }
    bool restartPending() const { return restartRequest != 0; }
    int32_t nextStepIndex() const { return stepIndex; }
    int32_t playingStepIndex() const { return playingStep; }
    int32_t lastMidiOutNoteSent() const { return lastMidiOutNote; }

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

private:
    struct BlockStart;
    bool startBlock(BrakmorSynth& e, float* left, float* right, int32_t n, bool at44k, BlockStart& b);
    void applyRestart(BrakmorSynth& e);
    void realign(double musicalPosition, double spb, double length);
    void detectJump(BrakmorSynth& e, double spb);
    void switchPattern(BrakmorSynth& e);
    void serveHostSyncEntry(BrakmorSynth& e, const Pattern* pat, double musicalPosition, double spb);
    bool hostSyncMayPlay(BrakmorSynth& e, bool playingNow);
    void startStep(BrakmorSynth& e, int32_t j, double spb, double spbClock, bool at44k);
    void closeGateIfDue(BrakmorSynth& e, int32_t j);
    int64_t gateCloseFor(const BrakmorSynth& e);
    int32_t quietSamples(BrakmorSynth& e, const Pattern& pat, double beatPerSample, int32_t limit, bool& gateShut);
    template <bool gateShut, int form>
    int32_t renderStretch(BrakmorSynth& e, float* out, int32_t from, int32_t to, double sr, double beatPerSample);
    int32_t renderStretchOf(BrakmorSynth& e, bool gateShut, float* out, int32_t from, int32_t to, double sr,
                            double beatPerSample);
    void writeStretchPanGains(BrakmorSynth& e, int32_t from, int32_t to);
    void writePanGains(BrakmorSynth& e, int32_t j);
    void stepPanGains(BrakmorSynth& e, double& l, double& r);
    bool stopRampEnded(BrakmorSynth& e);
    static int64_t gateCloseSample(int64_t stepSamples, bool accented, int32_t offset);
    int32_t midiOffset(int32_t j) const { return int32_t(j / midiOffsetDivisor); }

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
    Relaxed<uint8_t> hostSyncEntry{0};
    uint8_t presonusRealignRequest = 0;
    int32_t lastMidiOutNote = -1;
    // Transport commands from the user-interface thread, served at the next block start.
    Relaxed<uint8_t> restartRequest{0};
    Relaxed<uint8_t> jumpToStartRequest{0};
    double stepPan = 0.5;
    // At 44.1 kHz for a low host rate, MIDI-out offsets are divided back into the host block.
    double midiOffsetDivisor = 1.0;
    // The sample of the step at which the gate closes, for the step length, accent and gate
    // offset it was found for: kept by hand, as this is read every sample and a general
    // cache's validity test costs more there.
    int64_t gateCloseAt = 0;
    int64_t gateKeySteps = -1;
    uint8_t gateKeyAccent = 0;
    int32_t gateKeyOffset = 0;
};
