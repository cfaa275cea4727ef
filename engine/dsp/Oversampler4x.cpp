#include "Oversampler4x.h"
#include "rt/HotLoop.h"
#include <algorithm>

namespace oversampling {
namespace {

inline Vec4 runRow(SectionRow& row, Vec4 x)
{
    const Vec4 y = row.coef * (x - row.prevOut) + row.prevIn;
    row.prevIn = x;
    row.prevOut = y;
    return y;
}

// One call of a 2x stage: lanes 0 and 1 take the new samples a and b (branch 1 and
// branch 0), lanes 2 and 3 the last row's lane 0 and 1 results of the previous call.
template <int Rows>
inline Vec4 runStage(SectionRow* rows, float a, float b)
{
    const Vec4 last = rows[Rows - 1].prevOut;
    Vec4 x = {a, b, last[0], last[1]};
    for (int r = 0; r < Rows; ++r)
        x = runRow(rows[r], x);
    return x; // lane 3: branch 0, lane 2: branch 1
}

// One output sample's stages from four input samples; the output is the mean of lanes 2
// and 3 of the result.
__attribute__((always_inline)) inline Vec4 downStep(ChannelState& st, const float* x)
{
    Vec4 in;
    __builtin_memcpy(&in, x, sizeof in);
    const Vec4 d0 = runRow(st.wide, __builtin_shufflevector(in, st.wide.prevOut, 0, 1, 4, 5));
    const Vec4 d1 = runRow(st.wide, __builtin_shufflevector(in, d0, 2, 3, 4, 5));
    const Vec4 high = __builtin_shufflevector(d0, d1, 2, 6, 3, 7);
    const Vec4 mean = 0.5f * (high + __builtin_shufflevector(high, high, 2, 3, 0, 1)); // lanes 0, 1
    const Vec4 e = runRow(st.narrow[0], __builtin_shufflevector(mean, st.narrow[1].prevOut, 0, 1, 4, 5));
    return runRow(st.narrow[1], e);
}

} // namespace

void initChannel(ChannelState& st)
{
    const Vec4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    for (SectionRow& row : st.narrow)
        row = {zero, zero, zero};
    st.wide = {zero, zero, zero};
    st.wide.coef[2] = 1.0f; // spare section: passes its input through
}

void setChannelCoefs(ChannelState& st, const double* n, const double* w)
{
    for (int r = 0; r < 2; ++r) {
        const double* c = n + 4 * r;
        st.narrow[r].coef = Vec4{float(c[1]), float(c[0]), float(c[3]), float(c[2])};
    }
    st.wide.coef = Vec4{float(w[1]), float(w[0]), 1.0f, float(w[2])};
}

void clearChannel(ChannelState& st)
{
    const Vec4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    for (SectionRow& row : st.narrow)
        row.prevIn = row.prevOut = zero;
    st.wide.prevIn = st.wide.prevOut = zero;
}

void resizeStates(std::unique_ptr<ChannelState[]>& states, int& channels, int count)
{
    count = std::max(count, 0);
    auto fresh = std::make_unique<ChannelState[]>(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        if (c < channels)
            fresh[c] = states[c];
        else
            initChannel(fresh[c]);
    }
    states = std::move(fresh);
    channels = count;
}

} // namespace oversampling

using namespace oversampling;

void Upsampler4x::setChannelCount(int count)
{
    resizeStates(states, channels, count);
}

void Upsampler4x::setCoefs(int channel, const double* narrowCoefs, const double* wideCoefs)
{
    if (channel >= 0 && channel < channels)
        setChannelCoefs(states[channel], narrowCoefs, wideCoefs);
}

void Upsampler4x::clearBuffers()
{
    for (int c = 0; c < channels; ++c)
        clearChannel(states[c]);
}

BRAKMOR_HOT_LOOP void Upsampler4x::process(int channel, float* out, const float* in, int count)
{
    // A local copy: the output stores cannot then be taken to change the memories, which
    // stay in registers through the loop.
    ChannelState st = states[channel];
#pragma GCC unroll 2 // one loop test for two samples
    for (int i = 0; i < count; ++i) {
        const Vec4 e = runStage<2>(st.narrow, in[i], in[i]);
        const Vec4 y0 = runStage<1>(&st.wide, e[3], e[3]);
        const Vec4 y1 = runStage<1>(&st.wide, e[2], e[2]);
        out[4 * i] = y0[3];
        out[4 * i + 1] = y0[2];
        out[4 * i + 2] = y1[3];
        out[4 * i + 3] = y1[2];
    }
    states[channel] = st;
}

void Downsampler4x::setChannelCount(int count)
{
    resizeStates(states, channels, count);
}

void Downsampler4x::setCoefs(int channel, const double* narrowCoefs, const double* wideCoefs)
{
    if (channel >= 0 && channel < channels)
        setChannelCoefs(states[channel], narrowCoefs, wideCoefs);
}

void Downsampler4x::clearBuffers()
{
    for (int c = 0; c < channels; ++c)
        clearChannel(states[c]);
}

BRAKMOR_HOT_LOOP void Downsampler4x::process(int channel, float* out, const float* in, int count)
{
    ChannelState st = states[channel]; // kept in registers, as above
    int i = 0;
    for (; i + 4 <= count; i += 4) { // the last means of four outputs in one step
        const Vec4 y0 = downStep(st, in + 4 * i), y1 = downStep(st, in + 4 * i + 4);
        const Vec4 y2 = downStep(st, in + 4 * i + 8), y3 = downStep(st, in + 4 * i + 12);
        const Vec4 first = __builtin_shufflevector(y0, y1, 2, 3, 6, 7);
        const Vec4 second = __builtin_shufflevector(y2, y3, 2, 3, 6, 7);
        const Vec4 sum = __builtin_shufflevector(first, second, 0, 2, 4, 6) +
                         __builtin_shufflevector(first, second, 1, 3, 5, 7);
        const Vec4 y = 0.5f * sum;
        __builtin_memcpy(out + i, &y, sizeof y);
    }
    for (; i < count; ++i) {
        const Vec4 y = downStep(st, in + 4 * i);
        out[i] = 0.5f * (y[2] + y[3]);
    }
    states[channel] = st;
}
