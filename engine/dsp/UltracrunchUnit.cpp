/*
 * A hard clipper: it multiplies nothing by the gain, using it only to decide when a sample is
 * clipped to the threshold, and halves every output sample.
 */
#include "UltracrunchUnit.h"
#include "DistortionParam.h"

void UltracrunchUnit::setParam1(double x)
{
    base = 0.11f + 0.3f * unitParam(x);
}
void UltracrunchUnit::setParam2(double x)
{
    limit = 0.2f + 0.4f * unitParam(x);
}

void UltracrunchUnit::process(float* samples, int count)
{
    // Cube of the base: the default base 0.11 gives 0.11³·1000 = 1.331, so with a limit of 0.25 a
    // sample clips once its magnitude passes about 0.188.
    const double gain = static_cast<double>(base) * base * base * 1000.0;
    const double th = limit;
    for (int i = 0; i < count; ++i) {
        const double v = samples[i];
        double y = v;
        if (v * gain > th)
            y = th;
        else if (v * gain < -th)
            y = -th;
        samples[i] = static_cast<float>(y * outputLevel);
    }
}
