#pragma once
#include <array>
#include <cstdint>

namespace rspl {

// Polyphase windowed-sinc kernel used by ResamplerFlt to read a table at a fractional
// position. Coefficients of neighbouring phases are interpolated linearly, so the
// table stays small while the phase error stays far below the stop band.
class InterpPack {
public:
    static constexpr int kNbrTaps = 16;
    static constexpr int kTapsBefore = kNbrTaps / 2 - 1; // taps left of the read index
    static constexpr int kTapsAfter = kNbrTaps / 2;      // taps right of it
    static constexpr int kPhaseBits = 6;
    static constexpr int kNbrPhases = 1 << kPhaseBits;

    InterpPack();

    // data points at the sample at the integer read index; frac is the fraction in 0.32.
    float interpolate(const float* data, uint32_t frac) const
    {
        const uint32_t phase = frac >> (32 - kPhaseBits);
        const float q = float(frac & ((1u << (32 - kPhaseBits)) - 1)) * (1.0f / float(1u << (32 - kPhaseBits)));
        const Phase& ph = phases[phase];
        const float* x = data - kTapsBefore;
        float acc = 0.0f;
        for (int k = 0; k < kNbrTaps; ++k)
            acc += x[k] * (ph.coef[k] + q * ph.delta[k]);
        return acc;
    }

    // The same sum four taps at a time (it differs from interpolate only by float
    // rounding); for block reads that lie wholly inside a table.
    float interpolateVec(const float* data, uint32_t frac) const
    {
        typedef float Vec4 __attribute__((vector_size(16)));
        const uint32_t phase = frac >> (32 - kPhaseBits);
        const float q = float(frac & ((1u << (32 - kPhaseBits)) - 1)) * (1.0f / float(1u << (32 - kPhaseBits)));
        const Phase& ph = phases[phase];
        const float* x = data - kTapsBefore;
        Vec4 acc = {0.0f, 0.0f, 0.0f, 0.0f};
#pragma GCC unroll 4
        for (int k = 0; k < kNbrTaps; k += 4) {
            Vec4 xv, c, d;
            __builtin_memcpy(&xv, x + k, sizeof xv);
            __builtin_memcpy(&c, ph.coef + k, sizeof c);
            __builtin_memcpy(&d, ph.delta + k, sizeof d);
            acc += xv * (c + q * d);
        }
        return (acc[0] + acc[2]) + (acc[1] + acc[3]);
    }

private:
    struct Phase {
        alignas(32) float coef[kNbrTaps];
        alignas(32) float delta[kNbrTaps];
    };
    std::array<Phase, kNbrPhases> phases;
};

} // namespace rspl
