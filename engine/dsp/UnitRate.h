#pragma once

// A factor that scales a per-sample coefficient by the sample rate. At the rate the
// coefficients were written for it is exactly 1, where multiplying or dividing by it
// changes no bit: Unit leaves those operations out of the inner loop. Plain double is
// the general form.
struct UnitRate {
    friend double operator*(double x, UnitRate) { return x; }
    friend double operator*(UnitRate, double x) { return x; }
    friend double operator/(double x, UnitRate) { return x; }
};
