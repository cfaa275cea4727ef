#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "WinRegistry.h"

// The current user's key "Software\Veldrinax\Brakmor\hostsettings", where the standalone
// host keeps its devices. Strings are stored as wide strings whose units are the name's
// bytes, so that a name read back is byte for byte the one written.
class HostSettingsKey {
public:
    static constexpr const char* kKeyName = "Software\\Veldrinax\\Brakmor\\hostsettings";

    // Opens the key for writing, creating it when needed; isOpen() says whether that worked.
    HostSettingsKey();
    ~HostSettingsKey();
    HostSettingsKey(const HostSettingsKey&) = delete;
    HostSettingsKey& operator=(const HostSettingsKey&) = delete;

    bool isOpen() const { return key != nullptr; }
    bool setString(const char* value, const std::string& text);
    bool setDword(const char* value, uint32_t data);

    // Readers open the key for reading; a missing key or value, or one longer than the
    // read buffer, gives nothing.
    static std::optional<std::string> readString(const char* value);
    static std::optional<uint32_t> readDword(const char* value);

private:
    win::HKEY key = nullptr;
};
