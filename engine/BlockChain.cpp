#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "BrakmorSynth.h"
#include "dsp/FloatVec8.h"
#include "rt/HotLoop.h"

#pragma GCC diagnostic ignored "-Wpsabi" // see FloatVec8.h
namespace {
// The Volume smoother counts samples: its coefficient is the one for 4 ms at 44.1 kHz at
// every rate.
const float kOutputGainCoef = float(std::exp(-2.0 * M_PI / (44100.0 * 0.004)));

typedef double Vec8d __attribute__((vector_size(64)));

// x[i] = float(x[i] * pan[i]) * gain: the pan in double precision, as its gains are kept;
// a gain of 1 leaves the panned sample as it is. Eight at a time: four would go through
// two halves at each conversion.
__attribute__((always_inline)) inline void panned(float* x, const double* pan, int32_t n, float gain)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        Vec8d p;
        __builtin_memcpy(&p, pan + i, sizeof p);
        store8(x + i, __builtin_convertvector(__builtin_convertvector(load8(x + i), Vec8d) * p, Vec8) * gain);
    }
    for (; i < n; ++i)
        x[i] = float(x[i] * pan[i]) * gain;
}

__attribute__((always_inline)) inline void scaled(float* x, int32_t n, float gain)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        store8(x + i, load8(x + i) * gain);
    for (; i < n; ++i)
        x[i] *= gain;
}
} // namespace

void BrakmorSynth::beginBlock()
{
    blocksStarted.fetch_add(1, std::memory_order_seq_cst);
}

void BrakmorSynth::endBlock()
{
    midiInEndBlock();
    blocksFinished.fetch_add(1, std::memory_order_release);
}

void BrakmorSynth::processBlock(float* left, float* right, int32_t n)
{
    beginBlock();
    boundTransport();
    if (!left || n <= 0) {
        endBlock();
        return;
    }
    if (!right || numChannels < 2)
        right = left;
    if (n > maxBlock) {
        // Nothing is rendered, but the host must not play back whatever its buffers held.
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
        endBlock();
        return;
    }

    const bool distorted = param[kDisto] != 0.0f; // read once: the host may move it meanwhile
    if (sampleRate >= 22050.0) {
        renderVoice(left, right, n);
        if (right != left && !distorted) // the distortion copies its own result across
            std::copy(left, left + n, right);
    } else {
        const double c = 44100.0 / sampleRate;
        const int32_t m = std::min(int32_t(std::ceil(n * c)), int32_t(workBuffer.size()));
        if (m <= 0) {
            std::fill(left, left + n, 0.0f);
            std::fill(right, right + n, 0.0f);
            lastHostTempo = validTempo(transport.tempo);
            endBlock();
            return;
        }
        float* w = workBuffer.data();
        std::fill(workBuffer.begin(), workBuffer.end(), 0.0f);
        renderVoiceAt44k(w, m);
        for (int32_t i = 0; i < n; ++i) {
            const double p = i * c;
            const int32_t k = std::min(int32_t(p), m - 1);
            const float v = k + 1 < m ? float(w[k] + (w[k + 1] - w[k]) * (p - k)) : w[k];
            left[i] = v;
            right[i] = v;
        }
    }

    const double tempo = validTempo(transport.tempo);
    if (tempo != lastHostTempo && syncType == kHostSync) {
        delayTempo(tempo);
        clock.recountSamplesFrom(transport.musicalPosition * (sampleRate * 60.0 / tempo));
    }
    lastHostTempo = tempo;

    if (distorted)
        processDistortion(left, right, n);

    if (unitSwitchFlag && !distoSwitchFlag) {
        distoTypeRamp.start(float(lastOutLeft), float(lastOutRight));
        distoTypeRamp.position = 0;
        unitSwitchFlag = 0;
    }
    if (distoSwitchFlag) {
        distoOnOffRamp.start(float(lastOutLeft), float(lastOutRight));
        distoOnOffRamp.position = 0;
        distoSwitchFlag = 0;
        unitSwitchFlag = 0;
    }

    if (delay.passesThrough() && panApplies(left, right, n)) {
        applyPanAndOutputGain(left, right, n); // the same steps in one pass
    } else {
        applyPan(left, right, n);
        delay.process(left, right, n, right != left ? 2 : 1);
        applyOutputGain(left, right, n);
    }

    for (int32_t i = 0; i < n && (distoTypeRamp.isRunning() || distoOnOffRamp.isRunning()); ++i) {
        float l = left[i];
        float r = right[i];
        distoTypeRamp.apply(l, r);
        distoOnOffRamp.apply(l, r);
        left[i] = l;
        if (right != left)
            right[i] = r;
    }
    lastOutLeft = left[n - 1];
    lastOutRight = right[n - 1];
    endBlock();
}

// A stereo block outside MIDI In, with a pan gain ready for each of its samples.
bool BrakmorSynth::panApplies(const float* left, const float* right, int32_t n) const
{
    return right != left && numChannels >= 2 && syncType != kMidiIn && panGainLeft.size() >= size_t(n) &&
           panGainRight.size() >= size_t(n);
}

// True once the output gain's smoother rests: every step gives the gain again, so each
// sample is the one multiply by it.
bool BrakmorSynth::outputGainRests() const
{
    const float d = kOutputGainCoef;
    const float g = outputGain;
    return std::bit_cast<uint32_t>(g * d + param[kVolume] * (1.0f - d)) == std::bit_cast<uint32_t>(g);
}

BRAKMOR_HOT_LOOP void BrakmorSynth::applyPan(float* left, float* right, int32_t n)
{
    if (!panApplies(left, right, n))
        return;
    panned(left, panGainLeft.data(), n, 1.0f);
    panned(right, panGainRight.data(), n, 1.0f);
}

BRAKMOR_HOT_LOOP void BrakmorSynth::applyPanAndOutputGain(float* left, float* right, int32_t n)
{
    if (outputGainRests()) {
        panned(left, panGainLeft.data(), n, outputGain);
        panned(right, panGainRight.data(), n, outputGain);
        return;
    }
    const float d = kOutputGainCoef;
    const float volume = param[kVolume];
    float g = outputGain;
    for (int32_t i = 0; i < n; ++i) {
        const float l = float(left[i] * panGainLeft[size_t(i)]);
        const float r = float(right[i] * panGainRight[size_t(i)]);
        g = g * d + volume * (1.0f - d);
        left[i] = l * g;
        g = g * d + volume * (1.0f - d);
        right[i] = r * g;
    }
    outputGain = g;
}

BRAKMOR_HOT_LOOP void BrakmorSynth::applyOutputGain(float* left, float* right, int32_t n)
{
    if (outputGainRests()) {
        scaled(left, n, outputGain);
        if (right != left)
            scaled(right, n, outputGain);
        return;
    }
    const float d = kOutputGainCoef;
    const float volume = param[kVolume];
    float g = outputGain;
    if (right != left) {
        for (int32_t i = 0; i < n; ++i) {
            g = g * d + volume * (1.0f - d);
            left[i] *= g;
            g = g * d + volume * (1.0f - d);
            right[i] *= g;
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            g = g * d + volume * (1.0f - d);
            left[i] *= g;
        }
    }
    outputGain = g;
}
