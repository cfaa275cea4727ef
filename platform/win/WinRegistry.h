#pragma once
#include <cstdint>
#include <string>

// The per-user registry as the product code calls it, kept in files: one file per key
// under $XDG_CONFIG_HOME (default ~/.config), "Software\A\B\key" becoming A/B/key.reg.
// Value names are case-insensitive; every write replaces the file atomically; a missing
// or unreadable key or value reads as absent.
namespace win {
using LONG = int32_t;
using DWORD = uint32_t;
using BYTE = uint8_t;
using REGSAM = uint32_t;
struct RegistryKey;
using HKEY = RegistryKey*;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;

extern const HKEY HKEY_CURRENT_USER;

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCreateKeyExA(HKEY root, const char* subKey, DWORD reserved, char* cls, DWORD options, REGSAM access,
                     void* security, HKEY* result, DWORD* disposition);
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueA(HKEY key, const char* name);
LONG RegCloseKey(HKEY key);

// The file that holds a key of HKEY_CURRENT_USER; empty for a key that names none.
std::string registryKeyFile(const char* subKey);
// False for a key file there that cannot be opened or read whole as this store writes it
// (too large, or a line it cannot read): a write to the key would lose what it holds.
bool registryFileReadable(const std::string& file);

// The folder that stands for HKEY_CURRENT_USER; empty restores the XDG default.
void setRegistryFolder(const std::string& folder);
std::string registryFolder();
} // namespace win
