#pragma once
// The engine's part of the user's defaults, read from the registry for a new instance.
#include "InstanceDefaults.h"

// While the stored defaults are active: the nine stored parameter values (clamped to 0..1)
// and the random flags; whatever "active" holds, the bypass-detection switch. Nothing
// without the key.
UserSettingValues readUserSettings();
