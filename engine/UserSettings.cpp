/*
 * Reads the user's stored settings from the HKEY_CURRENT_USER registry hive into the engine. If
 * the key can't be opened, nothing changes.
 */
#include <algorithm>

#include "BrakmorSynth.h"
#include "UserSettingsKey.h"

void BrakmorSynth::loadUserSettings()
{
    win::HKEY key = nullptr;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kUserSettingsKey, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return;

    // Stored parameters and random flags apply only when the active value reads non-zero; the
    // bypass-detect value is read either way.
    if (readStoredDouble(key, kStoredActiveName).value_or(0.0) != 0.0) {
        for (const StoredSetting& s : kStoredSettings) {
            // A missing or unusable value keeps the current parameter.
            const double v = readStoredDouble(key, s.name).value_or(param[s.id]);
            // Normalised values like every parameter's; a larger one reaches integer conversions.
            param[s.id] = float(std::clamp(v, 0.0, 1.0));
        }
        // param is written directly, so the glide length derived from the slide time is recomputed
        // here.
        glideLength = glideSamples(param[kSlideTime]);
        if (const auto flags = readStoredInt32(key, kStoredRandomFlagsName))
            randomFlags = *flags;
    }

    nobypassdetect = readStoredDouble(key, kStoredNoBypassDetectName).value_or(0.0) != 0.0 ? 1 : 0;
    win::RegCloseKey(key);
}
