#pragma once

// The result of a costly pure function for the last argument it was given: a knob that
// does not move then costs a compare per block instead of a pow or a log.
template <class Arg, class Result>
class LastResult {
public:
    template <class F>
    Result operator()(const Arg& a, F&& f)
    {
        if (!valid || !(a == arg)) {
            arg = a;
            result = f(a);
            valid = true;
        }
        return result;
    }

private:
    Arg arg{};
    Result result{};
    bool valid = false;
};
