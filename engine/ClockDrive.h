#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "BrakmorSynth.h"

// What the sequencer clock drives in the engine (SequencerClockRender.h lists it): the
// voice, with the note the engine keeps for it, the pattern slot, the display's flags and
// the pan gains. The per-sample calls inline in the clock's loop.
struct BrakmorSynth::ClockDrive {
    BrakmorSynth& s;

    static constexpr int kAnyForm = BassVoice::kBlockForm;
    static constexpr int kSquareForm = BassVoice::kSquareForm;
    static constexpr int kTableForm = BassVoice::kTableForm;
    static constexpr int32_t kSubBlock = Wavetables::kSubBlock;

    // The pattern slot and the display's flags.
    Pattern* pattern() const { return s.currentPattern; }
    bool patternRequested() const { return s.requestPending.load(std::memory_order_acquire) != 0; }
    Pattern* takePatternRequest()
    {
        const int32_t index = s.requestedIndex.load(std::memory_order_relaxed);
        s.currentIndex = index;
        s.currentPattern = s.bank->getPattern(index);
        s.stepPositionsDirty = 1;
        s.requestPending.store(0, std::memory_order_relaxed);
        s.patternChanged = 1;
        return s.currentPattern;
    }
    void dropPatternRequest() { s.requestPending.store(0, std::memory_order_relaxed); }
    void markPatternChanged() { s.patternChanged = 1; }
    void playStarted() { s.playFlag = 1; }
    void playStopped() { s.stopFlag = 1; }
    void recordStep() { s.recordHeldKeys(); }
    int32_t arpTranspose() const { return s.arpTranspose; }
    void clearArpTranspose() { s.arpTranspose = 0; }

    // The voice.
    void beginBlock(int32_t n, double sr);
    __attribute__((always_inline)) void sampleBegin(int32_t)
    {
        if (!s.renderingAt44k)
            s.voice.smoothResonance(s.param[kResonance]);
    }
    __attribute__((always_inline)) void advance(int32_t j, double)
    {
        s.voice.advance(j, s.voiceAccent, s.voiceOff, s.frequency);
    }
    __attribute__((always_inline)) void subBlockStart(int32_t j) { s.voice.subBlockStart(j, s.frequency); }
    template <bool gateShut, int form, class EachSample>
    __attribute__((always_inline)) void renderRun(float* out, int32_t from, int32_t to, double sr, double gain,
                                                  EachSample&& each)
    {
        if (gateShut && !s.voiceOff && from < to) {
            closingSample<form>(out, from, sr, gain);
            each();
            ++from;
        }
        // The knob is read once a run rather than once a sample.
        s.voice.renderRun<form, gateShut>(out, from, to, s.param[kResonance], s.voiceAccent != 0, s.voiceOff != 0,
                                          s.frequency, gain, each);
    }
    template <int form>
    __attribute__((always_inline)) float output(int32_t j, double sr, const double& gain)
    {
        return s.voice.output<form>(j, sr, s.frequency, gain);
    }
    // A quiet stretch's sample that finds the gate still open and closes it: rare, so out of line.
    template <int form>
    __attribute__((noinline)) void closingSample(float* out, int32_t j, double sr, double gain)
    {
        sampleBegin(j);
        s.voice.advanceInSubBlock(s.voiceAccent, s.voiceOff, s.frequency);
        gateOff();
        out[j] = output<form>(j, sr, gain);
    }
    int form() const { return s.voice.form(); }
    // The note the clock plays: the engine keeps its frequency and gate, the voice the rest.
    void retrigger(const PatternStep& step);
    void glide(const PatternStep& step);
    void setAccent(const PatternStep& step)
    {
        s.voiceAccent = step.accent;
        s.voice.setAccent(step.accent);
    }
    void gateOff()
    {
        s.voiceOff = 1;
        s.voice.gateOff();
    }
    bool sounding() const { return s.frequency != 0.0 && !s.voiceOff; }
    bool gateClosed() const { return s.voiceOff != 0; }
    void openGate() { s.voiceOff = 0; }
    void tie(bool on) { s.tieToNext = on ? 1 : 0; }
    bool tied() const { return s.tieToNext != 0; }
    bool accented() const { return s.voiceAccent != 0; }
    void clearState() { s.voice.clearState(); }
    void clearFilter() { s.voice.clearFilter(); }

    // The pan gains of host sample j, through the declick ramp while it runs.
    void startPanRamp()
    {
        s.panRamp.start(float(s.lastPanLeft), float(s.lastPanRight));
        s.panRamp.position = 0;
    }
    __attribute__((always_inline)) void pan(int32_t j, double l, double r)
    {
        s.lastPanLeft = l;
        s.lastPanRight = r;
        if (s.panRamp.isRunning())
            s.panRamp.apply(l, r);
        if (size_t(j) < s.panGainLeft.size()) {
            s.panGainLeft[size_t(j)] = l;
            s.panGainRight[size_t(j)] = r;
        }
    }
    void panStretch(int32_t from, int32_t to, double l, double r);
};
