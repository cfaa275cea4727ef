#include "UserPatternFolder.h"

#include <cstdlib>

// Only absolute values are taken: a variable not starting with '/' is passed over as if unset.
std::string localAppDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share";
    return {};
}

std::string userDefaultPatternPath()
{
    const std::string folder = localAppDataFolder();
    if (folder.empty())
        return {};
    // The file sits in fixed subfolders of the data folder.
    return folder + "/Veldrinax/Brakmor/Patterns/USER/userdefault.303";
}
