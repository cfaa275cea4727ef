#pragma once
// The current user's defaults for every new instance: the key, its value names and the
// factory values. One table for the engine's reader, the controller's reader and the
// settings page's writer, so a name cannot drift between them.
#include <array>
#include <cstdint>
#include <optional>

#include "EngineTypes.h"
#include "WinRegistry.h"

inline constexpr const char* kUserSettingsKey = "Software\\Veldrinax\\Brakmor\\settings";
// Whether the stored values are read at all; the random flags; the bypass-detection switch.
inline constexpr const char* kStoredActiveName = "active";
inline constexpr const char* kStoredRandomFlagsName = "randomflags";
inline constexpr const char* kStoredNoBypassDetectName = "nobypassdetect";

struct StoredSetting {
    const char* name;
    uint32_t id;
    double factory;
};

// In the order the settings page writes them.
inline constexpr std::array<StoredSetting, 9> kStoredSettings = {{
    {"legacy", kLegacy, 0.0},
    {"velthrshld", kVelocityThreshold, 0.6725},
    {"slidetime", kSlideTime, 0.0},
    {"cutoffraise", kCutoffRaise, 1.0},
    {"transpose", kMidiOutTranspose, 0.5},
    {"accentvel", kVelocityAccent, 1.0},
    {"noaccentvel", kVelocityNoAccent, 0.5},
    {"midiassign", kMidiAssign, 0.0},
    {"pitchbendrange", kPitchbendRange, 1.0},
}};

// The editor's three hidden settings, by their index.
inline constexpr std::array<const char*, 3> kStoredHiddenNames = {"size", "darkmode", "alwaysimportwithparam"};

// An 8-byte binary double; nothing when missing, of another size, or no usable number.
std::optional<double> readStoredDouble(win::HKEY key, const char* name);
// A 4-byte binary integer; nothing when missing or of another size.
std::optional<int32_t> readStoredInt32(win::HKEY key, const char* name);
