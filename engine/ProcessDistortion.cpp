/*
 * Runs the selected distortion over the left channel in chunks of at most kDistortionChunk
 * samples, then copies the result to the right channel. Overdrive and the bit reducer work at the
 * host rate. The other models run on a four-times upsampled copy in distortionWork and are then
 * brought back down.
 */
#include "BrakmorSynth.h"
#include <algorithm>

void BrakmorSynth::processDistortion(float* left, float* right, int32_t n)
{
    if (!left || n <= 0)
        return;
    // Parameter-derived values are computed once per chunk, so chunks stay short.
    for (int32_t i = 0; i < n; i += kDistortionChunk)
        distortChunk(left + i, std::min(kDistortionChunk, n - i));
    // The right channel gets the distorted left only when there are two channels and it is a
    // separate buffer.
    if (numChannels >= 2 && right && right != left)
        std::copy(left, left + n, right);
}

void BrakmorSynth::distortChunk(float* chunk, int32_t count)
{
    switch (distoType.load()) {
    case kOverdrive:
        overdrive.process(chunk, count);
        return;
    case kBitReducer:
        bitReducer.process(chunk, count);
        return;
    default:
        break;
    }
    float* work = distortionWork;
    // Four work samples per input sample: a 32-sample chunk becomes 128.
    const int32_t wide = 4 * count;
    upsampler.process(0, work, chunk, count);
    switch (distoType.load()) {
    case kClipInferno:
        clipInferno.process(work, wide);
        break;
    case kHotValve:
        hotValve.process(work, wide);
        break;
    default:
        // Any remaining value, kUltracrunch included, goes to ultracrunch.
        ultracrunch.process(work, wide);
        break;
    }
    downsampler.process(0, chunk, work, count);
}
