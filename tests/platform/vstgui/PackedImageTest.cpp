// The reader of the module's packed images against bytes it never wrote: every header and
// offset table checked, every band's codes kept inside the band and the bytes.
#include "PackedImage.h"
#include "ResourceTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using VSTGUI::PackedImage;

namespace {

std::vector<uint8_t> builtIn(const char* name)
{
    const brakmor::EmbeddedResource* r = brakmor::findEmbeddedResource(name);
    return r ? std::vector<uint8_t>(r->data(), r->data() + r->size()) : std::vector<uint8_t>();
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    std::memcpy(&bytes[at], &v, 4);
}

// Unpacks every band the header allows into a buffer of the announced size; true when all fill.
bool unpackAll(const std::vector<uint8_t>& bytes)
{
    PackedImage image;
    if (!image.parse(bytes.data(), bytes.size()))
        return false;
    std::vector<uint32_t> pixels(size_t(image.width) * size_t(image.height), 0xDEADBEEF);
    bool whole = true;
    for (int b = 0; b < image.bandCount; ++b)
        whole = image.unpackBand(b, pixels.data()) && whole;
    return whole;
}

TEST(PackedImage, HeadersAndTablesThatDoNotHoldTogetherAreRefused)
{
    const std::vector<uint8_t> good = builtIn("step_on.png"); // 40 x 40, two bands
    ASSERT_FALSE(good.empty());
    PackedImage image;
    ASSERT_TRUE(image.parse(good.data(), good.size()));
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.bandCount, 2);
    EXPECT_TRUE(unpackAll(good));

    const size_t table = PackedImage::kHeaderSize;
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"magic", 0, 0x494B5242 ^ 1},
        {"width 0", 8, 0},
        {"width too large", 8, 1u << 20},
        {"height 0", 12, 0},
        {"band rows 0", 16, 0},
        {"band rows over the height", 16, 41},
        {"band count", 20, 3},
        {"first offset", table, 0},
        {"last offset", table + 8, 0},
        {"offsets backwards", table + 4, uint32_t(good.size()) + 1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        put32(bad, c.at, c.value);
        EXPECT_FALSE(image.parse(bad.data(), bad.size())) << c.what;
    }
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(image.parse(good.data(), n)) << "cut to " << n;
    EXPECT_FALSE(image.parse(nullptr, good.size()));
}

TEST(PackedImage, AnyChangedByteUnpacksWithinItsBandOrLeavesItBlank)
{
    for (const char* name : {"toggle_mini_on.png", "step_on.png", "help_pressed.png"}) {
        const std::vector<uint8_t> good = builtIn(name);
        ASSERT_FALSE(good.empty()) << name;
        for (size_t at = 0; at < good.size(); ++at)
            for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
                std::vector<uint8_t> bad = good;
                bad[at] ^= flip;
                unpackAll(bad); // the sanitizers watch; a refused band is blank
            }
    }
}

TEST(PackedImage, ABandThatCannotFillIsClearedAndTheOthersStay)
{
    // One band by hand: a 4 x 2 image, rows of 1, codes: fill 4 pixels; then a copy from above
    // in the first row of its band, which has nothing above.
    std::vector<uint8_t> bytes = {'B', 'R', 'K', 'I', PackedImage::kVersion, 0, 0, 0};
    bytes.resize(PackedImage::kHeaderSize + 12);
    put32(bytes, 8, 4);
    put32(bytes, 12, 2);
    put32(bytes, 16, 1);
    put32(bytes, 20, 2);
    const std::vector<uint8_t> band0 = {4 << 2 | PackedImage::kFill, 0x11, 0x22, 0x33, 0xFF};
    const std::vector<uint8_t> band1 = {4 << 2 | PackedImage::kUp};
    put32(bytes, PackedImage::kHeaderSize, uint32_t(bytes.size()));
    bytes.insert(bytes.end(), band0.begin(), band0.end());
    put32(bytes, PackedImage::kHeaderSize + 4, uint32_t(bytes.size()));
    bytes.insert(bytes.end(), band1.begin(), band1.end());
    put32(bytes, PackedImage::kHeaderSize + 8, uint32_t(bytes.size()));
    PackedImage image;
    ASSERT_TRUE(image.parse(bytes.data(), bytes.size()));
    std::vector<uint32_t> pixels(8, 0x12345678);
    EXPECT_TRUE(image.unpackBand(0, pixels.data()));
    EXPECT_FALSE(image.unpackBand(1, pixels.data()));
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF332211, 0xFF332211, 0xFF332211, 0xFF332211, 0, 0, 0, 0}));
    EXPECT_FALSE(image.unpackBand(2, pixels.data()));
    EXPECT_FALSE(image.unpackBand(-1, pixels.data()));
}

} // namespace
