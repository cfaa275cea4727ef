/*
 * Helpers shared by the pattern file tests: a private temporary folder per fixture, byte and text
 * file I/O, the path of checked-in test data, and a seeded generator that mutates bytes. Every
 * read and write uses binary mode, so the text helpers keep CRLF and arbitrary bytes unchanged.
 */
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A private folder per test, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the six X in place with a unique suffix and creates the folder. If it
        // fails, folder stays empty and path() yields names relative to the working directory.
        std::string pattern = (std::filesystem::temp_directory_path() / "brakmor-files-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            folder = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(folder, ec);
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    const std::filesystem::path& root() const { return folder; }

private:
    std::filesystem::path folder;
};

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // trunc replaces any earlier content whole.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty vector, which expectGolden reports as a missing
    // golden file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readText(const std::string& path)
{
    const std::vector<uint8_t> b = readBytes(path);
    return {b.begin(), b.end()};
}

// Fixtures of this folder live beside its sources.
inline std::string testData(const std::string& name)
{
    // Resolved from this header's own path as __FILE__ records it.
    return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

// Small deterministic generator for mutation tests.
class Mutator {
public:
    explicit Mutator(uint32_t seed) : state(seed) {}
    uint32_t next()
    {
        // A linear congruential step modulo 2^32 through unsigned wraparound; the top 24 bits are
        // returned because the low bits of such a generator repeat with short periods.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Takes the bytes by value and returns the edited copy.
    std::vector<uint8_t> mutate(std::vector<uint8_t> bytes)
    {
        // One to four edits. Each picks a position and either overwrites the byte, flips one bit,
        // erases it or inserts a new byte there. Erasing can empty the input, which ends the loop.
        const int edits = 1 + next() % 4;
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const std::size_t at = next() % bytes.size();
            switch (next() % 4) {
            case 0:
                bytes[at] = static_cast<uint8_t>(next());
                break;
            case 1:
                bytes[at] ^= static_cast<uint8_t>(1u << (next() % 8));
                break;
            case 2:
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            default:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(next()));
                break;
            }
        }
        return bytes;
    }

private:
    uint32_t state;
};
