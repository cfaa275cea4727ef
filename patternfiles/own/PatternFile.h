#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PatternFileStep {
    int8_t note = 0;
    uint8_t slide = 0;
    uint8_t accent = 0;
    double fineTune = 0.5;
    double fineTime = 0.5;
    double pan = 0.5;
};

// The own "303" pattern file: one pattern with the sound it was saved with.
// Little-endian, packed; fine values from version 2, the Legacy value from version 3.
struct PatternFile {
    static constexpr char kMagic[8] = {'b', 'k', 'm', '3', 'p', 'a', 't', 't'};
    static constexpr int kWrittenVersion = 3;
    static constexpr int kMaxSteps = 64;
    static constexpr int kMaxNameLength = 127;
    static constexpr int kMaxParams = 29;
    // The largest file the format can describe; bytes beyond it are never read.
    static constexpr std::size_t kMaxFileSize = 8 + 1 + 1 + 3 * kMaxSteps + 1 + kMaxNameLength + 1 + 4 * kMaxParams +
                                                24 * kMaxSteps + 4;

    int8_t version = kWrittenVersion;
    std::vector<PatternFileStep> steps;
    std::string name;
    std::vector<float> params;
    float legacy = 0.0f;

    // Refuses a wrong magic, a step count outside 1..64, a name of 128 bytes or more,
    // more than 29 values, and a block shorter than its counts claim.
    static std::optional<PatternFile> parse(const uint8_t* data, std::size_t size);
    // Empty path, unopenable or empty file, or a refused block: nothing.
    static std::optional<PatternFile> read(const std::string& path);

    std::vector<uint8_t> toBytes() const;

    bool hasFineValues() const { return version >= 2; }
    bool scalesDistoSelect() const { return version == 2; }
    bool legacyOn() const;
    // The stored values with every value outside 0..1 (or not finite) reported on
    // standard output under the reader's name and read as 0.
    std::vector<float> checkedParams(const char* reader) const;
};
