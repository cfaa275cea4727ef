#pragma once
#include <string>

// The user's local application data folder: $XDG_DATA_HOME, else ~/.local/share;
// empty when neither can be found.
std::string localAppDataFolder();

// Where the user's default pattern lives; empty when there is no data folder.
std::string userDefaultPatternPath();
