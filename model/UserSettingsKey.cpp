/*
 * Reads registry values as exact-size binary numbers for the settings readers.
 */
#include "UserSettingsKey.h"

#include <cstring>

#include "SettingValue.h"

namespace {

// A binary value of exactly the size of T.
template <class T>
std::optional<T> readExact(win::HKEY key, const char* name)
{
    unsigned char bytes[sizeof(T)];
    win::DWORD size = sizeof bytes;
    win::DWORD type = 0;
    // The buffer is exactly sizeof(T), so a longer value fails the query and a shorter one fails
    // the size check; the value's type is not checked.
    if (win::RegQueryValueExA(key, name, nullptr, &type, bytes, &size) != win::ERROR_SUCCESS || size != sizeof bytes)
        return std::nullopt;
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

} // namespace

std::optional<double> readStoredDouble(win::HKEY key, const char* name)
{
    const auto v = readExact<double>(key, name);
    if (v && !usableSetting(*v))
        return std::nullopt;
    return v;
}

std::optional<int32_t> readStoredInt32(win::HKEY key, const char* name)
{
    return readExact<int32_t>(key, name);
}
