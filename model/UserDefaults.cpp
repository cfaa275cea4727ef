/*
 * Writes the user's defaults into the current user's registry key and reads the hidden editor
 * settings back. Each value goes in as raw binary of its own size, 8 bytes for a double and 4 for
 * the flags, matching the exact-size reads in UserSettingsKey. The "active" value decides whether
 * any reader uses the rest.
 */
#include "UserDefaults.h"

namespace {

// The writer's spelling of the key; the registry does not tell the two apart.
constexpr const char* kWriteKey = "SOFTWARE\\Veldrinax\\Brakmor\\settings";

void writeDouble(win::HKEY key, const char* name, double value)
{
    win::RegSetValueExA(key, name, 0, win::REG_BINARY, reinterpret_cast<const win::BYTE*>(&value), sizeof value);
}

} // namespace

bool storeUserDefaults(const UserDefaults& values)
{
    win::HKEY key = nullptr;
    if (win::RegCreateKeyExA(win::HKEY_CURRENT_USER, kWriteKey, 0, nullptr, win::REG_OPTION_NON_VOLATILE,
                             win::KEY_WRITE, nullptr, &key, nullptr) != win::ERROR_SUCCESS)
        return false;
    // "active" is set to 1 along with the values; deactivateUserDefaults later sets it to 0
    // without erasing them.
    writeDouble(key, kStoredActiveName, 1.0);
    for (size_t i = 0; i < kStoredHiddenNames.size(); ++i)
        writeDouble(key, kStoredHiddenNames[i], values.hidden[i]);
    for (size_t i = 0; i < kStoredSettings.size(); ++i)
        writeDouble(key, kStoredSettings[i].name, values.params[i]);
    const int32_t flags = values.randomFlags;
    win::RegSetValueExA(key, kStoredRandomFlagsName, 0, win::REG_BINARY, reinterpret_cast<const win::BYTE*>(&flags),
                        sizeof flags);
    win::RegCloseKey(key);
    return true;
}

bool deactivateUserDefaults()
{
    win::HKEY key = nullptr;
    // Opens without creating, so when no key exists nothing is written.
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kUserSettingsKey, 0, win::KEY_WRITE, &key) != win::ERROR_SUCCESS)
        return false;
    writeDouble(key, kStoredActiveName, 0.0);
    win::RegCloseKey(key);
    return true;
}

void loadHiddenDefaults(HiddenParams& hidden)
{
    win::HKEY key = nullptr;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kUserSettingsKey, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return;
    if (readStoredDouble(key, kStoredActiveName).value_or(0.0) != 0.0) {
        // Bounded by both the three stored names and hidden.count, so a HiddenParams with a
        // smaller count takes only its first settings.
        for (size_t i = 0; i < kStoredHiddenNames.size() && int32_t(i) < hidden.count; ++i) {
            const double v = readStoredDouble(key, kStoredHiddenNames[i]).value_or(0.0);
            // A stored value outside 0..1 is no setting.
            if (v >= 0.0 && v <= 1.0)
                hidden.values[i] = v;
        }
    }
    win::RegCloseKey(key);
}
