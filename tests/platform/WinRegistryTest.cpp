/*
 * Exercises the win registry calls against a temporary folder reached through reg.path(), where
 * each key is a .reg text file. Values keep their type and size, names match regardless of case,
 * and damaged lines read as missing values. Repeated writes leave one file per key, and
 * registryFileReadable reports any file that the store could not read whole.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "TempFolder.h"
#include "WinRegistry.h"

using namespace win;

namespace {
// The last part of this key becomes settings.reg inside folders named after the parts before it,
// not counting Software, as the file checks below expect.
const char* const kKey = "Software\\Veldrinax\\Brakmor\\settings";

LONG setDouble(HKEY key, const char* name, double v)
{
    // Stores the double's 8 raw bytes as a REG_BINARY value.
    return RegSetValueExA(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&v), sizeof v);
}
} // namespace

TEST(WinRegistry, TypedValuesRoundTripThroughTheFile)
{
    ScopedRegistry reg;
    HKEY key = nullptr;
    // A fresh registry folder has no such key, so opening it fails until it is created.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(setDouble(key, "Active", 1.0), ERROR_SUCCESS);
    DWORD flags = 0x1234;
    EXPECT_EQ(RegSetValueExA(key, "randomflags", 0, REG_DWORD, reinterpret_cast<BYTE*>(&flags), 4), ERROR_SUCCESS);
    const char text[] = "Out 1\tx";
    EXPECT_EQ(RegSetValueExA(key, "device", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    // Names match regardless of case, so ACTIVE overwrites Active, and reading active below gives
    // 2.5.
    EXPECT_EQ(setDouble(key, "ACTIVE", 2.5), ERROR_SUCCESS);
    RegCloseKey(key);

    EXPECT_TRUE(std::filesystem::is_regular_file(reg.path() + "/Veldrinax/Brakmor/settings.reg"));
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    double d = 0;
    DWORD size = sizeof d, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "active", nullptr, &type, reinterpret_cast<BYTE*>(&d), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(d, 2.5);

    DWORD f = 0;
    size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "RandomFlags", nullptr, &type, reinterpret_cast<BYTE*>(&f), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(f, 0x1234u);

    char small[4];
    size = sizeof small;
    // A 4-byte buffer cannot hold the string, so the call reports ERROR_MORE_DATA and sets size to
    // the full length: 8 bytes, for seven characters and the terminator.
    EXPECT_EQ(RegQueryValueExA(key, "device", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    char big[32] = {};
    size = sizeof big;
    EXPECT_EQ(RegQueryValueExA(key, "device", nullptr, &type, reinterpret_cast<BYTE*>(big), &size), ERROR_SUCCESS);
    EXPECT_STREQ(big, text);
    EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, &type, reinterpret_cast<BYTE*>(big), &size),
              ERROR_FILE_NOT_FOUND);
    // The key was opened with KEY_READ, so writes through it are refused.
    EXPECT_EQ(setDouble(key, "x", 1.0), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST(WinRegistry, DamagedFilesReadAsMissingValues)
{
    ScopedRegistry reg;
    std::filesystem::create_directories(reg.path() + "/Veldrinax/Brakmor");
    {
        std::ofstream out(reg.path() + "/Veldrinax/Brakmor/settings.reg", std::ios::binary);
        // Only the first line is well formed; each of the others fails in a different field, and
        // 1000 bytes of mixed values follow. The good line must still read back, while every
        // damaged one reads as missing.
        out << "active\t3\t000000000000f03f\n"
               "broken\t3\t0g\n"
               "odd\t3\t123\n"
               "notype\tx\t00\n"
               "\x01\xff\t\t\t\n"
               "nofields\n";
        for (int i = 0; i < 1000; ++i)
            out << char(i * 37);
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    double d = 0;
    DWORD size = 8;
    EXPECT_EQ(RegQueryValueExA(key, "active", nullptr, nullptr, reinterpret_cast<BYTE*>(&d), &size), ERROR_SUCCESS);
    EXPECT_EQ(d, 1.0);
    for (const char* name : {"broken", "odd", "notype", "nofields"}) {
        size = 8;
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&d), &size),
                  ERROR_FILE_NOT_FOUND)
            << name;
    }
    RegCloseKey(key);
}

TEST(WinRegistry, WritesLeaveNoTemporaryFiles)
{
    ScopedRegistry reg;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Veldrinax\\Brakmor\\hostsettings", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(setDouble(key, "synctype", i), ERROR_SUCCESS);
    // Twenty rewrites and a delete leave exactly one regular file in the folder, so no write
    // leaves a scratch file behind. Deleting the same value again finds nothing.
    EXPECT_EQ(RegDeleteValueA(key, "synctype"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "synctype"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(reg.path() + "/Veldrinax/Brakmor"))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

// A key file the store cannot read whole would lose what it holds at the next write.
TEST(WinRegistry, TellsAKeyFileItCannotReadWhole)
{
    ScopedRegistry reg;
    const std::string file = registryKeyFile(kKey);
    EXPECT_EQ(file, reg.path() + "/Veldrinax/Brakmor/settings.reg");
    // A missing file and an empty one both count as readable.
    EXPECT_TRUE(registryFileReadable(file)) << "none there yet";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_TRUE(registryFileReadable(file)) << "made empty";
    EXPECT_EQ(setDouble(key, "active", 1.0), ERROR_SUCCESS);
    EXPECT_EQ(setDouble(key, "other", 0.5), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(registryFileReadable(file)) << "as written";

    const struct {
        const char* name;
        std::string text;
    } damaged[] = {
        {"a line of another kind", "active\t3\t000000000000f03f\nbroken\t3\t0g\n"},
        {"a line ended the Windows way", "active\t3\t000000000000f03f\r\n"},
        {"too large", std::string(2 << 20, 'a')},
    };
    // A malformed line, a CRLF ending and a 2 << 20 byte file each make the file unreadable as a
    // whole, and so does a folder in its place.
    for (const auto& d : damaged) {
        std::ofstream(file, std::ios::binary) << d.text;
        EXPECT_FALSE(registryFileReadable(file)) << d.name;
    }
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_FALSE(registryFileReadable(file)) << "a folder";
}
