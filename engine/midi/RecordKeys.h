#pragma once
#include <cstdint>

// The keys held while a pattern is recorded, in press order, and what the pitch-bend
// wheel and the velocity ask of the recorded steps.
struct RecordKeys {
    static constexpr int32_t kKeys = 128;

    int32_t order[kKeys] = {}; // 0 = not held, else 1 for the first key pressed, ...
    int32_t held = 0;          // keys with an order number
    int32_t lastVelocity = 0;
    int32_t stepCounter = 0;
    uint8_t bendUp = 0;
    uint8_t bendDown = 0;
    int32_t list[kKeys] = {}; // held keys in press order, rebuilt at every recorded step

    // A key pressed again while held keeps its place; only the velocity follows.
    void press(int32_t key, int32_t velocity)
    {
        if (order[key] == 0)
            order[key] = ++held;
        lastVelocity = velocity;
    }

    void release(int32_t key)
    {
        const int32_t removed = order[key];
        if (removed == 0)
            return;
        order[key] = 0;
        for (int32_t& r : order)
            if (r > removed)
                --r;
        --held;
    }

    // Returns the number of keys in the list.
    int32_t rebuild()
    {
        int32_t count = 0;
        for (int32_t k = 0; k < kKeys; ++k)
            if (order[k] > 0 && order[k] <= kKeys) {
                list[order[k] - 1] = k;
                ++count;
            }
        return count;
    }
};
