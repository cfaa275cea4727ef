/*
 * Reads and unpacks the banded image format. parse checks the header and the offset table and only
 * then fills the struct, so a failed parse leaves it empty. unpackBand decodes one band's codes
 * straight into that band's rows of a whole-image buffer. It checks each count against the rows
 * left and each pixel read against the band's bytes left. The bytes are borrowed and must outlive
 * the struct.
 */
#include "PackedImage.h"

#include <algorithm>
#include <cstring>

namespace VSTGUI {

namespace {

uint32_t le32(const uint8_t* p)
{
    // Reading byte by byte needs no alignment.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A bounded reader of one band's codes.
struct Codes {
    const uint8_t* at;
    const uint8_t* end;

    bool code(uint64_t& value)
    {
        value = 0;
        // A code has at most five bytes (35 bits). A fifth byte with its high bit set fails.
        for (int shift = 0; shift < 35; shift += 7) {
            if (at == end)
                return false;
            const uint8_t b = *at++;
            value |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    bool pixels(size_t count, uint32_t* out)
    {
        // Dividing rather than multiplying means a huge count cannot overflow the check.
        if (size_t(end - at) / 4 < count)
            return false;
        std::memcpy(out, at, count * 4); // little-endian, as the pixels
        at += count * 4;
        return true;
    }
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the packed pixels are little-endian");

} // namespace

bool PackedImage::parse(const uint8_t* bytes, size_t length)
{
    *this = PackedImage();
    if (!bytes || length < kHeaderSize || std::memcmp(bytes, "BRKI", 4) != 0 || bytes[4] != kVersion || bytes[5] > 1 ||
        bytes[6] != 0 || bytes[7] != 0)
        return false;
    const uint32_t w = le32(bytes + 8), h = le32(bytes + 12), rows = le32(bytes + 16), bands = le32(bytes + 20);
    // The band count must be the rows rounded up. Example: height 100 with 32 rows per band gives
    // 4 bands.
    if (w == 0 || h == 0 || w > kLargestSide || h > kLargestSide || rows == 0 || rows > h ||
        bands != (h + rows - 1) / rows)
        return false;
    const size_t tableEnd = kHeaderSize + (size_t(bands) + 1) * 4;
    // The first offset must be right after the table and the last must equal the length. Example:
    // 4 bands give a table end of 24 + 5 × 4 = 44.
    if (length < tableEnd || le32(bytes + kHeaderSize) != tableEnd ||
        le32(bytes + kHeaderSize + size_t(bands) * 4) != length)
        return false;
    // Offsets must never decrease, so no band's reader starts past its end.
    for (uint32_t b = 0; b < bands; ++b)
        if (le32(bytes + kHeaderSize + b * 4) > le32(bytes + kHeaderSize + (b + 1) * 4))
            return false;
    data = bytes;
    size = length;
    opaque = bytes[5] == 1;
    width = int(w);
    height = int(h);
    bandRows = int(rows);
    bandCount = int(bands);
    return true;
}

bool PackedImage::unpackBand(int band, uint32_t* pixels) const
{
    if (!data || band < 0 || band >= bandCount || !pixels)
        return false;
    const size_t w = size_t(width);
    const size_t firstRow = size_t(band) * size_t(bandRows);
    // The last band may be shorter. Example: height 100 with 32 rows per band gives band 3 rows 96
    // to 99, which is 4 rows.
    const size_t rows = std::min(size_t(bandRows), size_t(height) - firstRow);
    uint32_t* const begin = pixels + firstRow * w;
    uint32_t* const end = begin + rows * w;
    const uint8_t* table = data + kHeaderSize + size_t(band) * 4;
    // A band's codes run from its own offset to the next band's offset.
    Codes codes{data + le32(table), data + le32(table + 4)};
    uint32_t* out = begin;
    while (out != end) {
        uint64_t value = 0;
        if (!codes.code(value))
            break;
        const uint64_t count = value >> 2;
        // A zero count would never advance, and a count past the band would overrun it, so either
        // ends decoding as a failure.
        if (count == 0 || count > uint64_t(end - out))
            break;
        const size_t n = size_t(count);
        bool ok = true;
        switch (value & 3) {
        case kLiteral:
            ok = codes.pixels(n, out);
            break;
        case kFill: {
            uint32_t pixel = 0;
            ok = codes.pixels(1, &pixel);
            if (ok)
                std::fill_n(out, n, pixel);
            break;
        }
        case kUp:
            // A copy from the row above needs a whole row already written in this band, so the
            // first row of a band can never use it.
            ok = size_t(out - begin) >= w;
            // In steps of at most a row: the source is always written already.
            for (size_t done = 0; ok && done < n;) {
                const size_t step = std::min(n - done, w);
                std::memcpy(out + done, out + done - w, step * 4);
                done += step;
            }
            break;
        default:
            ok = false;
        }
        if (!ok)
            break;
        out += n;
    }
    // Success needs the band exactly filled and every code byte used.
    if (out == end && codes.at == codes.end)
        return true;
    // On failure the whole band is zeroed rather than left half written.
    std::fill(begin, end, 0u);
    return false;
}

} // namespace VSTGUI
