#include "UserSettings.h"

#include <algorithm>

#include "UserSettingsKey.h"

UserSettingValues readUserSettings()
{
    UserSettingValues settings;
    win::HKEY key = nullptr;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kUserSettingsKey, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return settings;

    if (readStoredDouble(key, kStoredActiveName).value_or(0.0) != 0.0) {
        for (const StoredSetting& s : kStoredSettings) {
            // A missing value leaves the engine's own. Normalised values like every
            // parameter's: a larger one reaches integer conversions.
            if (const auto v = readStoredDouble(key, s.name))
                settings.params.emplace_back(s.id, float(std::clamp(*v, 0.0, 1.0)));
        }
        settings.randomFlags = readStoredInt32(key, kStoredRandomFlagsName);
    }

    settings.noBypassDetect = readStoredDouble(key, kStoredNoBypassDetectName).value_or(0.0) != 0.0;
    win::RegCloseKey(key);
    return settings;
}
