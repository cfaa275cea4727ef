#pragma once

// Eight floats a step for the effects' loops: on processors with AVX one register, elsewhere
// the compiler splits each step in two. Only for functions inlined into a loop, so how such
// a vector would pass between functions of different targets never matters.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

typedef float Vec8 __attribute__((vector_size(32)));

__attribute__((always_inline)) inline Vec8 load8(const float* p)
{
    Vec8 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((always_inline)) inline void store8(float* p, Vec8 v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

__attribute__((always_inline)) inline Vec8 splat8(float x)
{
    return Vec8{x, x, x, x, x, x, x, x};
}

#pragma GCC diagnostic pop
