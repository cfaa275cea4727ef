/*
 * These tests cover HostSettingsKey, which stores named string and number values under one
 * registry key. They read back what it writes and write raw values with setRaw that the key's
 * static readers must cope with. Each test first makes a ScopedRegistry, and the tests expect
 * every value to read as absent before any write.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HostSettingsKey.h"
#include "TempFolder.h"
#include "WinRegistry.h"

namespace {

// Writes bytes of any registry type straight to the settings key, bypassing HostSettingsKey, so
// tests can store values it would never write itself.
void setRaw(const char* value, win::DWORD type, const std::vector<uint8_t>& bytes)
{
    win::HKEY key = nullptr;
    ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, "Software\\Veldrinax\\Brakmor\\hostsettings", 0, nullptr, 0,
                                   win::KEY_WRITE, nullptr, &key, nullptr),
              win::ERROR_SUCCESS);
    win::RegSetValueExA(key, value, 0, type, bytes.data(), win::DWORD(bytes.size()));
    win::RegCloseKey(key);
}

TEST(HostSettingsKey, ValuesRoundTripAndMissingOnesReadAsAbsent)
{
    ScopedRegistry registry;
    // Reads before any write expect absence, which rests on the ScopedRegistry made just before.
    EXPECT_FALSE(HostSettingsKey::readString("audiooutputdevicename"));
    EXPECT_FALSE(HostSettingsKey::readDword("audiooutputdevicetype"));
    {
        HostSettingsKey key;
        ASSERT_TRUE(key.isOpen());
        // The mixed-case name here is read back in lower case, and the lower-case number name is
        // read back in upper case. This relies on registry value names being case-insensitive.
        EXPECT_TRUE(key.setString("AudioOutputDeviceName", "system"));
        EXPECT_TRUE(key.setDword("audiooutputdevicetype", 12));
    }
    // These reads come after the writing key went out of scope, so they go through the static
    // readers and not the open key.
    EXPECT_EQ(HostSettingsKey::readString("audiooutputdevicename"), "system");
    EXPECT_EQ(HostSettingsKey::readDword("AUDIOOUTPUTDEVICETYPE"), 12u);
    EXPECT_FALSE(HostSettingsKey::readString("midiindevicename"));
}

TEST(HostSettingsKey, StringsAreWideUnitsOfTheNamesBytes)
{
    ScopedRegistry registry;
    {
        HostSettingsKey key;
        key.setString("midiindevicename", "A\xE9");
    }
    win::HKEY k = nullptr;
    ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_CURRENT_USER, "Software\\Veldrinax\\Brakmor\\hostsettings", 0, win::KEY_READ,
                                 &k),
              win::ERROR_SUCCESS);
    uint8_t data[16] = {};
    win::DWORD size = sizeof data, type = 0;
    ASSERT_EQ(win::RegQueryValueExA(k, "midiindevicename", nullptr, &type, data, &size), win::ERROR_SUCCESS);
    win::RegCloseKey(k);
    EXPECT_EQ(type, win::REG_SZ);
    // The string is stored as 16-bit little-endian units plus a zero unit. 'A' becomes 41 00, and
    // the byte 0xE9 is expected as the unit 0xFFE9 (bytes E9 FF), as a signed char widened.
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), (std::vector<uint8_t>{'A', 0, 0xE9, 0xFF, 0, 0}));
}

TEST(HostSettingsKey, OddStoredValuesAreSurvived)
{
    ScopedRegistry registry;
    // Longer than the read buffer: absent.
    setRaw("audiooutputdevicename", win::REG_SZ, std::vector<uint8_t>(4096, 'x'));
    // The reader must report absence rather than a cut-off string.
    EXPECT_FALSE(HostSettingsKey::readString("audiooutputdevicename"));
    // No terminating zero and an odd length: the whole units, nothing beyond.
    setRaw("midiindevicename", win::REG_SZ, {'a', 0, 'b', 0, 'c'});
    // Five bytes hold two whole units, 'a' and 'b', and the lone trailing byte is dropped.
    EXPECT_EQ(HostSettingsKey::readString("midiindevicename"), "ab");
    // A number longer than four bytes: absent; a shorter one: what is there.
    setRaw("audiooutputdevicetype", win::REG_DWORD, {1, 2, 3, 4, 5});
    EXPECT_FALSE(HostSettingsKey::readDword("audiooutputdevicetype"));
    setRaw("audiooutputdevicebuffersize", win::REG_DWORD, {0x00, 0x02});
    // Short numbers are read little-endian: bytes 00 02 give 0x0200 = 512.
    EXPECT_EQ(HostSettingsKey::readDword("audiooutputdevicebuffersize"), 512u);
}

} // namespace
