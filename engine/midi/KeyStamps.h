#pragma once
#include <cstdint>

// Which keys are held and in which order: each pressed key gets a stamp above every other
// held key's stamp, so the newest held key is the one with the largest stamp.
struct KeyStamps {
    static constexpr int32_t kKeys = 128;

    int32_t stamp[kKeys] = {};

    static bool valid(int32_t key) { return key >= 0 && key < kKeys; }

    bool anyHeld() const
    {
        for (int32_t s : stamp)
            if (s != 0)
                return true;
        return false;
    }

    // Max + 1 keeps the press order without the overflow of a running sum.
    void press(int32_t key)
    {
        int32_t top = 0;
        for (int32_t s : stamp)
            top = s > top ? s : top;
        stamp[key] = top + 1;
    }

    void release(int32_t key) { stamp[key] = 0; }

    // The most recently pressed held key (the lowest key on equal stamps), or -1.
    int32_t newest() const
    {
        int32_t key = -1;
        int32_t top = 0;
        for (int32_t k = 0; k < kKeys; ++k)
            if (stamp[k] > top) {
                top = stamp[k];
                key = k;
            }
        return key;
    }

    void clear()
    {
        for (int32_t& s : stamp)
            s = 0;
    }
};
