#pragma once
// Reading and writing the user's defaults in the registry: the editor's hidden settings that
// every new controller (and the standalone program's object) starts with, and the whole set
// the settings page stores or switches off.
#include <array>
#include <cstdint>

#include "HiddenParams.h"
#include "UserSettingsKey.h"

struct UserDefaults {
    std::array<double, 3> hidden{};
    // In the order of kStoredSettings.
    std::array<double, kStoredSettings.size()> params{};
    int32_t randomFlags = kFactoryRandomFlags;
};

// Stores every value with "active" = 1; false when the key cannot be created or opened.
bool storeUserDefaults(const UserDefaults& values);
// Sets "active" to 0 in a key that exists, leaving the other values; false without the key.
bool deactivateUserDefaults();
// While the stored defaults are active, each hidden setting takes its stored value when it
// lies in 0..1 (0 when it is missing); otherwise nothing changes.
void loadHiddenDefaults(HiddenParams& hidden);
