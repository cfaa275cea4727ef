#include <algorithm>
#include <cmath>

#include "BrakmorSynth.h"
#include "ClockDrive.h"

namespace {
typedef double Vec4d __attribute__((vector_size(32)));
} // namespace

// The facade's side of the voice: its set-up, and what the clock's drive does around it.

void BrakmorSynth::voicePrepare()
{
    // The transport carries the rate the engine renders at, whatever a host's context says.
    transport.sampleRate = sampleRate;
    transport.samplesPerBeat = sampleRate * 60.0 / validTempo(transport.tempo);
    voice.prepare(sampleRate, maxBlock);
    distoTypeRamp.setSampleRate(sampleRate);
    distoOnOffRamp.setSampleRate(sampleRate);
    panRamp.setSampleRate(sampleRate);
}

// Out of line, as the clock's loop keeps its registers for the samples.
void BrakmorSynth::ClockDrive::beginBlock(int32_t n, double sr)
{
    s.voice.beginBlock(s.voiceKnobs(), n, sr, s.frequency, s.renderingAt44k);
}

void BrakmorSynth::ClockDrive::retrigger(const PatternStep& step)
{
    const int32_t note = step.note == 0 ? 0 : std::clamp(step.note + int32_t(s.arpTranspose), 1, 60);
    s.frequency = noteFrequency[note] * double(fineTuneTable[fineTuneIndex(step.fineTune)]);
    s.voiceOff = s.frequency == 0.0 ? 1 : 0;
    s.voice.retrigger();
}

void BrakmorSynth::ClockDrive::glide(const PatternStep& step)
{
    const int32_t note = std::clamp(step.note + int32_t(s.arpTranspose), 1, 60);
    const double target = double(fineTuneTable[fineTuneIndex(step.fineTune)]) * noteFrequency[note];
    s.voice.glide(s.frequency, target, s.param[kTuning], int32_t(s.samplesPerStep));
}

void BrakmorSynth::ClockDrive::panStretch(int32_t from, int32_t to, double l, double r)
{
    s.lastPanLeft = l;
    s.lastPanRight = r;
    to = int32_t(std::min(size_t(to), s.panGainLeft.size()));
    int32_t j = from;
    for (; j < to && s.panRamp.isRunning(); ++j) {
        double rl = l;
        double rr = r;
        s.panRamp.apply(rl, rr);
        s.panGainLeft[size_t(j)] = rl;
        s.panGainRight[size_t(j)] = rr;
    }
    double* gl = s.panGainLeft.data();
    double* gr = s.panGainRight.data();
    const Vec4d left = {l, l, l, l}, right = {r, r, r, r};
    for (; j + 4 <= to; j += 4) { // whole vectors: for all the compiler knows, the arrays overlap
        __builtin_memcpy(gl + j, &left, sizeof left);
        __builtin_memcpy(gr + j, &right, sizeof right);
    }
    for (; j < to; ++j) {
        gl[j] = l;
        gr[j] = r;
    }
}
