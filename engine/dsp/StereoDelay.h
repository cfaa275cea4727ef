#pragma once
#include "DelayLine.h"
#include "FadeRamp.h"
#include "LadderLowpass4.h"
#include "OnePoleSmoother.h"
#include <array>

// The last effect of the chain: a stereo feedback delay with free or tempo-synced time,
// a tone filter in the feedback path, ping-pong, a switch-off fade and length catch-up.
// Setters only store values and flags; process applies them on the audio thread.
class StereoDelay {
public:
    static constexpr int kMinLength = 176;
    static constexpr int kSwitchOffFade = 882;
    static constexpr double kSlowestTempo = 40.0; // slowest tempo a parameter can set

    StereoDelay();

    // Sizes the lines for the longest time at this rate, takes the tempo (when not 0),
    // rebuilds the smoothers (8 ms, state 0) and applies the time again. Allocates.
    void prepare(double sampleRate, double tempo);

    void setEnabled(bool on);
    void setSynced(bool on);
    void setTime(float x);
    void setTempo(double tempo, double sampleRate);
    void setTone(float x);
    void setPingPong(bool on);
    void setWet(float x);
    void setFeedback(float x);
    void setLineLength(int n);

    // L and R are the same buffer for a mono block (channels 1).
    void process(float* L, float* R, int count, int channels);
    // True when process would leave this block as it is (the changes waiting for the
    // block are taken first, as process takes them).
    bool passesThrough()
    {
        applyPending();
        return !on && !fadeActive;
    }

    int length() const { return lineLength; }
    float timeValue() const { return time; }
    float feedbackTarget() const { return feedback; }
    double samplesPerBeat() const { return beatSamples; }
    int toneMode() const { return tone; }
    bool enabled() const { return on; }
    bool fading() const { return fadeActive; }
    const DelayLine& leftLine() const { return lines[0]; }

private:
    enum ToneMode { kToneNone = 0, kToneLowPass = 1, kToneHighPass = 2 };

    int lengthFor(double samples) const;
    void applyPending();
    float toneFilter(int ch, float v);
    int steadyRun(int n, bool stereo) const;
    template <int Tone>
    void processSteady(float* L, float* R, int n, bool stereo);
    bool settledFor(int n) const;
    template <int Mode>
    void processSettled(float* L, float* R, int n);
    void endSteady(int n, bool pong);
    bool processSample(float* L, float* R, bool stereo, double blendStep);

    int lineLength = 22050;
    float feedback = 0.3f;
    float wet = 0.3f;
    int sampleRate = 44100;
    double tempo = 120.0;
    bool on = false;
    bool synced = false;
    int tone = kToneNone;
    double beatSamples = 22050.0;
    float time = 0.5f;
    float timeInput = 0.5f; // as given, so a re-applied sync never re-quantises a quantised value
    bool pingPong = false;
    bool side = false;
    double blend = 0.0;
    int sideCounter = 0;
    float hpCoef = 0.0068027f;
    float lowPass = 1.0f;
    double hp[2][3] = {};
    LadderLowpass4 ladder[2];
    DelayLine lines[2];
    OnePoleSmoother wetSmoother{4.0, 44100.0};
    OnePoleSmoother feedbackSmoother{4.0, 44100.0};

    bool fadeActive = false;
    int fadePos = 0;
    std::array<double, kSwitchOffFade> fadeTable{};

    FadeRamp outRamp{44100.0, 10.0, 1};
    float lastL = 0.0f, lastR = 0.0f;

    // Work handed from the setters to the audio thread.
    int appliedLength = 22050;
    bool clearPending = false;
    bool writeFadePending = false;
    bool declickPending = false;
};
