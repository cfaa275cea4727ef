#include <algorithm>
#include <cmath>
#include <cstring>

#include "BrakmorSynth.h"
#include "SettingValue.h"
#include "WinRegistry.h"

namespace {

const char* const kSettingsKey = "Software\\Veldrinax\\Brakmor\\settings";

// Reads an 8-byte double; anything else (missing, other size, not a usable number) keeps value.
void readDouble(win::HKEY key, const char* name, double& value)
{
    unsigned char bytes[8];
    win::DWORD size = sizeof bytes;
    win::DWORD type = 0;
    if (win::RegQueryValueExA(key, name, nullptr, &type, bytes, &size) != win::ERROR_SUCCESS || size != sizeof bytes)
        return;
    double v;
    std::memcpy(&v, bytes, sizeof v);
    if (usableSetting(v))
        value = v;
}

struct SettingValue {
    const char* name;
    uint32_t id;
};

constexpr SettingValue kSettings[] = {
    {"legacy", kLegacy},           {"velthrshld", kVelocityThreshold}, {"slidetime", kSlideTime},
    {"cutoffraise", kCutoffRaise}, {"transpose", kMidiOutTranspose},   {"accentvel", kVelocityAccent},
    {"noaccentvel", kVelocityNoAccent}, {"midiassign", kMidiAssign},   {"pitchbendrange", kPitchbendRange},
};

} // namespace

void BrakmorSynth::loadUserSettings()
{
    win::HKEY key = nullptr;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kSettingsKey, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return;

    double active = 0.0;
    readDouble(key, "active", active);
    if (active != 0.0) {
        for (const auto& s : kSettings) {
            double v = param[s.id];
            readDouble(key, s.name, v);
            // Normalised values like every parameter's; a larger one reaches integer conversions.
            param[s.id] = float(std::clamp(v, 0.0, 1.0));
        }
        glideLength = glideSamples(param[kSlideTime]);

        unsigned char bytes[4];
        win::DWORD size = sizeof bytes;
        win::DWORD type = 0;
        if (win::RegQueryValueExA(key, "randomflags", nullptr, &type, bytes, &size) == win::ERROR_SUCCESS &&
            size == sizeof bytes) {
            int32_t flags;
            std::memcpy(&flags, bytes, sizeof flags);
            randomFlags = flags;
        }
    }

    double noBypass = 0.0;
    readDouble(key, "nobypassdetect", noBypass);
    nobypassdetect = noBypass != 0.0 ? 1 : 0;
    win::RegCloseKey(key);
}
