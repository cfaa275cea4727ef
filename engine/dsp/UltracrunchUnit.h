#pragma once

// Hard clipper whose gain only decides when a sample clips; runs at four times the host rate.
class UltracrunchUnit {
public:
    void setParam1(double x); // gain base
    void setParam2(double x); // threshold
    void process(float* samples, int count);

    float gainBase() const { return base; }
    float threshold() const { return limit; }

private:
    float base = 0.11f;
    float limit = 0.25f;
    float outputLevel = 0.5f;
};
