/*
 * Reads one registry value as raw bytes and reinterprets it as a double or an int32_t. The result
 * is nullopt when the query fails or the value's size is not exactly that type's.
 */
#include "UserSettingsKey.h"

#include <cstring>

#include "SettingValue.h"

std::optional<double> readStoredDouble(win::HKEY key, const char* name)
{
    unsigned char bytes[8];
    win::DWORD size = sizeof bytes;
    win::DWORD type = 0;
    // Only the size is checked, not the stored type; a value larger than the buffer makes the
    // query fail.
    if (win::RegQueryValueExA(key, name, nullptr, &type, bytes, &size) != win::ERROR_SUCCESS || size != sizeof bytes)
        return std::nullopt;
    double v;
    std::memcpy(&v, bytes, sizeof v);
    // A double must also pass usableSetting; an int32_t is returned as read.
    if (!usableSetting(v))
        return std::nullopt;
    return v;
}

std::optional<int32_t> readStoredInt32(win::HKEY key, const char* name)
{
    unsigned char bytes[4];
    win::DWORD size = sizeof bytes;
    win::DWORD type = 0;
    if (win::RegQueryValueExA(key, name, nullptr, &type, bytes, &size) != win::ERROR_SUCCESS || size != sizeof bytes)
        return std::nullopt;
    int32_t v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}
