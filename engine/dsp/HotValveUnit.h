#pragma once
#include "OnePoleSmoother.h"
#include <limits>

// Asymmetric tube-like saturator; runs at four times the host rate. Has no second parameter.
class HotValveUnit {
public:
    HotValveUnit();

    // Rebuilds the drive smoother for the oversampled rate; every state as built.
    void prepare(int hostRate);
    void setParam1(double x); // drive
    void process(float* samples, int count);

    float outputLevel() const { return level; }

private:
    float driveTarget = 0.0f;
    OnePoleSmoother driveSmoother;
    float level = 1.0f;
    double driveDb = 0.0;                                         // follows 3 + 32 * drive decibels
    double knownDrive = std::numeric_limits<double>::quiet_NaN(); // level and knownGain are for it
    double knownGain = 1.0;
    int knownCount = 0; // the call length knownDecay = 0.99^knownCount is for
    double knownDecay = 1.0;
};
