/*
 * Tests readWavetablePeriod, which yields kUserWavetablePeriod samples from the start of a WAV
 * file, and the WavInFile reader under it. The fixture files hold a known ramp, so every sample
 * can be checked against ramp. The remaining cases edit header fields of a good file, and the last
 * test feeds prefixes and mutations, requiring any accepted result to stay finite within −1..1.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "FileTestSupport.h"
#include "UserWavetable.h"
#include "WavInFile.h"

namespace {

std::string wavFixture(const std::string& name)
{
    return testData("wav/" + name);
}

// The ramp the fixtures were made from (see data/make-wav-fixtures.sh).
float ramp(int i)
{
    // Steps of 64 over 1024 samples span the 16-bit range: i = 0 gives −1, i = 512 gives 0 and i =
    // 1023 gives 32704 / 32768.
    return static_cast<float>(i * 64 - 32768) / 32768.0f;
}

void putLittleEndian32(std::vector<uint8_t>& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Scans from byte 12, after the RIFF header, so 0 can stand for a missing chunk.
std::size_t findChunk(const std::vector<uint8_t>& b, const char* id)
{
    for (std::size_t i = 12; i + 4 <= b.size(); ++i)
        if (std::memcmp(b.data() + i, id, 4) == 0)
            return i;
    return 0;
}

} // namespace

TEST(UserWavetable, PcmFixturesGiveTheirFirst1024Values)
{
    struct Case {
        const char* file;
        // 8-bit samples carry only 256 levels, so they are allowed one step of 1/128.
        float tolerance;
        int channels;
        int bits;
    };
    const Case cases[] = {
        {"mono8.wav", 1.0f / 128, 1, 8}, {"mono16.wav", 0.0f, 1, 16},   {"mono24.wav", 0.0f, 1, 24},
        {"mono32.wav", 0.0f, 1, 32},     {"stereo16.wav", 0.0f, 2, 16}, {"stereo24-extensible.wav", 0.0f, 2, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WavInFile wav(wavFixture(c.file).c_str());
        ASSERT_TRUE(wav.isOpen());
        EXPECT_EQ(wav.getNumChannels(), c.channels);
        EXPECT_EQ(wav.getNumBits(), c.bits);
        EXPECT_EQ(wav.getSampleRate(), 44100u);

        const auto period = readWavetablePeriod(wavFixture(c.file));
        ASSERT_TRUE(period);
        for (int i = 0; i < kUserWavetablePeriod; ++i) {
            // Stereo: the first 512 frames, left (the ramp) and right (its negation) alternating.
            const float expected = c.channels == 1 ? ramp(i)
                                                   : (i % 2 ? std::fmin(-ramp(i / 2), 32767.0f / 32768) : ramp(i / 2));
            ASSERT_NEAR((*period)[i], expected, c.tolerance) << i;
        }
    }
}

TEST(UserWavetable, ShortFileIsFilledWithSilence)
{
    const auto period = readWavetablePeriod(wavFixture("short16.wav"));
    ASSERT_TRUE(period);
    // The fixture holds 100 samples, so the rest of the period must be zero.
    EXPECT_EQ((*period)[99], ramp(99));
    for (int i = 100; i < kUserWavetablePeriod; ++i)
        ASSERT_EQ((*period)[i], 0.0f) << i;
}

TEST(UserWavetable, ReadsAcrossSplitFrames)
{
    WavInFile wav(wavFixture("stereo16.wav").c_str());
    ASSERT_TRUE(wav.isOpen());
    float values[5];
    // Counts are in samples, not frames: reading 3 and then 2 splits the second stereo frame.
    ASSERT_EQ(wav.read(values, 3), 3);
    ASSERT_EQ(wav.read(values + 3, 2), 2);
    // values[2] is the left sample of frame 1, and values[3] is its right sample.
    EXPECT_EQ(values[2], ramp(1));
    EXPECT_EQ(values[3], -ramp(1));
    EXPECT_EQ(values[4], ramp(2));
    std::vector<float> rest(4096);
    // 1024 stereo frames hold 2048 samples, 5 of which were already read.
    EXPECT_EQ(wav.read(rest.data(), 4096), 2048 - 5);
    EXPECT_TRUE(wav.eof());
}

TEST(UserWavetable, RefusedFiles)
{
    // A floating-point format is refused even though the file itself is well formed.
    EXPECT_FALSE(readWavetablePeriod(wavFixture("float32.wav")));
    EXPECT_FALSE(readWavetablePeriod(wavFixture("missing.wav")));
    EXPECT_FALSE(readWavetablePeriod(""));

    const std::vector<uint8_t> good = readBytes(wavFixture("mono16.wav"));
    const std::size_t fmt = findChunk(good, "fmt ");
    const std::size_t data = findChunk(good, "data");
    ASSERT_TRUE(fmt && data);
    struct Case {
        const char* what;
        std::size_t at;
        uint32_t value;
        int bytes;
    };
    // Offsets inside fmt: +4 is the chunk size, +8 the format tag and +10 the channel count. data
    // + 4 is the data size and byte 4 the RIFF size.
    const Case cases[] = {
        {"no channels", fmt + 10, 0, 2},
        {"compressed format", fmt + 8, 0x55, 2},
        {"fmt chunk past the end", fmt + 4, 0xFFFFFFF0u, 4},
        {"data past the end", data + 4, 1000000, 4},
        {"data size of a stream", data + 4, 0xFFFFFFFFu, 4},
        {"riff size past the end", 4, 0xFFFFFFFFu, 4},
        {"not riff", 0, 0x58464952u, 4}, // "RIFX"
        {"not wave", 8, 0x45564157u ^ 0x20u, 4},
    };
    TempFolder tmp;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        // 4-byte cases write a whole little-endian word. The others write only the two low bytes
        // of the value.
        if (c.bytes == 4) {
            putLittleEndian32(bytes, c.at, c.value);
        } else {
            bytes[c.at] = static_cast<uint8_t>(c.value);
            bytes[c.at + 1] = static_cast<uint8_t>(c.value >> 8);
        }
        writeBytes(tmp.path("h.wav"), bytes);
        EXPECT_FALSE(readWavetablePeriod(tmp.path("h.wav"))) << c.what;
    }
}

TEST(UserWavetable, PrefixesAndMutationsAreSafe)
{
    TempFolder tmp;
    const std::vector<uint8_t> seeds[] = {readBytes(wavFixture("mono16.wav")),
                                          readBytes(wavFixture("stereo24-extensible.wav"))};
    for (const std::vector<uint8_t>& seed : seeds)
        for (std::size_t n = 0; n < seed.size(); n += 7) {
            writeBytes(tmp.path("p.wav"), std::vector<uint8_t>(seed.begin(), seed.begin() + n));
            const auto period = readWavetablePeriod(tmp.path("p.wav"));
            if (period) {
                for (float v : *period)
                    ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0f);
            }
        }
    Mutator m(7);
    // Mutations alternate between the mono and the stereo extensible seed.
    for (int i = 0; i < 400; ++i) {
        writeBytes(tmp.path("m.wav"), m.mutate(seeds[i % 2]));
        const auto period = readWavetablePeriod(tmp.path("m.wav"));
        if (period) {
            for (float v : *period)
                ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0f);
        }
    }
}
