/*
 * Stores and reads the standalone host's settings as registry values under the current user. An
 * instance opens the key for writing and holds it until destruction, while the two readers are
 * static and open and close their own read handle on each call. Strings go through a fixed
 * two-bytes-per-character layout, so setString and readString must be used as a pair.
 */
#include "HostSettingsKey.h"

#include <vector>

namespace {
constexpr const char* kWritePath = "SOFTWARE\\Veldrinax\\Brakmor\\hostsettings";
constexpr const char* kReadPath = HostSettingsKey::kKeyName;
// 2048 bytes hold 1024 units, so a name of at most 1023 bytes plus its zero unit fits.
constexpr win::DWORD kStringBufferBytes = 2048;
} // namespace

HostSettingsKey::HostSettingsKey()
{
    // On failure the handle stays null, so every later setter returns false without touching the
    // registry.
    if (win::RegCreateKeyExA(win::HKEY_CURRENT_USER, kWritePath, 0, nullptr, win::REG_OPTION_NON_VOLATILE,
                             win::KEY_WRITE, nullptr, &key, nullptr) != win::ERROR_SUCCESS)
        key = nullptr;
}

HostSettingsKey::~HostSettingsKey()
{
    if (key)
        win::RegCloseKey(key);
}

bool HostSettingsKey::setString(const char* value, const std::string& text)
{
    if (!key)
        return false;
    // Each byte widened as a signed value to one 16-bit unit, with the terminating zero.
    std::vector<win::BYTE> data;
    data.reserve(2 * text.size() + 2);
    for (char c : text) {
        // Example: byte 0xE9 becomes signed -23, then unit 0xFFE9, stored as E9 FF; readString
        // keeps only the low byte, E9, so the name comes back unchanged.
        const auto unit = uint16_t(int16_t(static_cast<signed char>(c)));
        data.push_back(win::BYTE(unit & 0xFF));
        data.push_back(win::BYTE(unit >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return win::RegSetValueExA(key, value, 0, win::REG_SZ, data.data(), win::DWORD(data.size())) == win::ERROR_SUCCESS;
}

bool HostSettingsKey::setDword(const char* value, uint32_t data)
{
    if (!key)
        return false;
    // Bytes are laid out low first by hand, so the stored value does not depend on the machine's
    // byte order.
    const win::BYTE bytes[4] = {win::BYTE(data), win::BYTE(data >> 8), win::BYTE(data >> 16), win::BYTE(data >> 24)};
    return win::RegSetValueExA(key, value, 0, win::REG_DWORD, bytes, 4) == win::ERROR_SUCCESS;
}

std::optional<std::string> HostSettingsKey::readString(const char* value)
{
    win::HKEY k = nullptr;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kReadPath, 0, win::KEY_READ, &k) != win::ERROR_SUCCESS)
        return std::nullopt;
    std::vector<win::BYTE> buffer(kStringBufferBytes, 0);
    win::DWORD size = kStringBufferBytes;
    win::DWORD type = 0;
    const bool ok = win::RegQueryValueExA(k, value, nullptr, &type, buffer.data(), &size) == win::ERROR_SUCCESS;
    win::RegCloseKey(k);
    if (!ok)
        return std::nullopt;
    // The low byte of each unit, up to the first zero unit.
    std::string text;
    // The size is in bytes; a trailing odd byte, with no partner, is not read.
    for (win::DWORD i = 0; i + 1 < size; i += 2) {
        if (buffer[i] == 0 && buffer[i + 1] == 0)
            break;
        text.push_back(char(buffer[i]));
    }
    return text;
}

std::optional<uint32_t> HostSettingsKey::readDword(const char* value)
{
    win::HKEY k = nullptr;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kReadPath, 0, win::KEY_READ, &k) != win::ERROR_SUCCESS)
        return std::nullopt;
    // A value shorter than four bytes leaves the remaining bytes zero, so it still decodes.
    win::BYTE bytes[4] = {};
    win::DWORD size = 4;
    win::DWORD type = 0;
    const bool ok = win::RegQueryValueExA(k, value, nullptr, &type, bytes, &size) == win::ERROR_SUCCESS;
    win::RegCloseKey(k);
    if (!ok)
        return std::nullopt;
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
