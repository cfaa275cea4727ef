#pragma once
#include <cstdint>

// The keys that play notes, 36..95 as notes 1..60, and the velocity above which a key accents.
namespace playable_keys {

constexpr int32_t kLowestKey = 36;
constexpr int32_t kHighestKey = 95;
constexpr int32_t kAccentVelocity = 82;

constexpr bool playable(int32_t key)
{
    return key >= kLowestKey && key <= kHighestKey;
}

// The note a key plays: 1..60 for the playable keys.
constexpr int32_t noteOfKey(int32_t key)
{
    return key - (kLowestKey - 1);
}

} // namespace playable_keys
