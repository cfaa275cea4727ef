#pragma once
#include "OnePoleSmoother.h"

// Soft saturator with a dry/wet mix; runs at the host rate. Its smoothers are built for
// 44100 Hz once and step per chunk, so their glide is counted in chunks at every rate.
class OverdriveUnit {
public:
    OverdriveUnit();

    void setParam1(double x); // drive
    void setParam2(double x); // mix
    void process(float* samples, int count);

private:
    float driveTarget = 0.0f;
    float mixTarget = 0.0f;
    OnePoleSmoother driveSmoother;
    OnePoleSmoother mixSmoother;
    double gain = 0.0;
};
