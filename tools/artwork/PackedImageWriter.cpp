/*
 * Turns a cairo image surface into a byte stream: a fixed header, a table of band offsets, then
 * each band of rows coded as runs of literal pixels, fills and copies from the row above. Header
 * numbers and pixels are little-endian 32-bit words, and run codes are 7-bit variable-length
 * integers. Each band is packed from its own copy of its rows, so no run refers to a pixel of
 * another band.
 */
#include "PackedImageWriter.h"

#include "PackedImage.h"

#include <algorithm>
#include <cairo.h>
#include <cstring>

namespace brakmor::artwork {

namespace {

using VSTGUI::PackedImage;

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Writes the least significant byte first.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void set32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

void putCode(std::vector<uint8_t>& out, size_t count, PackedImage::Kind kind)
{
    // The kind takes the low two bits and the count the rest. Seven bits go out per byte, low bits
    // first, and 0x80 marks that more bytes follow. A count of 40 gives a value from 160 to 163,
    // so two bytes: the low seven bits with 0x80 set, then 1.
    uint64_t v = uint64_t(count) << 2 | kind;
    while (v >= 0x80) {
        out.push_back(uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(uint8_t(v));
}

// One band: greedy, a fill from three equal pixels, a copy from one pixel equal to the row up.
void packBand(std::vector<uint8_t>& out, const uint32_t* p, size_t n, size_t width)
{
    // literalStart marks the first pixel not yet covered by any code; flush emits the pixels from
    // there up to i as one literal run.
    size_t literalStart = 0;
    auto flush = [&](size_t i) {
        if (i == literalStart)
            return;
        putCode(out, i - literalStart, PackedImage::kLiteral);
        for (size_t k = literalStart; k < i; ++k)
            put32(out, p[k]);
    };
    size_t i = 0;
    while (i < n) {
        size_t fill = 1;
        while (i + fill < n && p[i + fill] == p[i])
            ++fill;
        size_t up = 0;
        // An up run needs a row above inside this band, so it cannot start in the band's first
        // row. It may run past row ends, because the band is one flat array.
        if (i >= width)
            while (i + up < n && p[i + up] == p[i + up - width])
                ++up;
        // Ties go to the up run, which carries no pixel: with up 2 and fill 2 the copy wins, and
        // with fill 5 and up 2 the fill wins. Fills of one or two pixels stay in the literal run.
        if (up >= 1 && up >= fill) {
            flush(i);
            putCode(out, up, PackedImage::kUp);
            i += up;
            literalStart = i;
        } else if (fill >= 3) {
            flush(i);
            putCode(out, fill, PackedImage::kFill);
            put32(out, p[i]);
            i += fill;
            literalStart = i;
        } else {
            // The pixel joins the pending literal run.
            ++i;
        }
    }
    // Emits any literal pixels left at the end of the band.
    flush(n);
}

} // namespace

std::vector<uint8_t> packImage(cairo_surface_t* image, int bandRows)
{
    const cairo_format_t format = cairo_image_surface_get_format(image);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return {};
    // Flushing makes pending drawing visible in the data pointer before it is read.
    cairo_surface_flush(image);
    const int w = cairo_image_surface_get_width(image);
    const int h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    if (w <= 0 || h <= 0 || bandRows <= 0 || !data)
        return {};
    // A band height above the image height is cut to it, which gives one band.
    bandRows = std::min(bandRows, h);
    // Rounds up: 610 rows in bands of 64 give 10 bands, the last holding 34 rows.
    const int bands = (h + bandRows - 1) / bandRows;

    // The first eight bytes are a four-letter tag, the format version, 1 for RGB24 or 0 for
    // ARGB32, and two zero bytes. Width, height, band rows and band count follow.
    std::vector<uint8_t> out{'B', 'R', 'K', 'I', PackedImage::kVersion, uint8_t(format == CAIRO_FORMAT_RGB24), 0, 0};
    put32(out, uint32_t(w));
    put32(out, uint32_t(h));
    put32(out, uint32_t(bandRows));
    put32(out, uint32_t(bands));
    const size_t table = out.size();
    // Reserves room for bands + 1 offsets, filled in later. The extra entry holds the total
    // length, so each band's size is the gap between neighbouring entries. With 10 bands the table
    // takes 44 bytes after the 24-byte header, so band 0 starts at byte 68.
    out.resize(table + (size_t(bands) + 1) * 4);
    std::vector<uint32_t> rows;
    for (int b = 0; b < bands; ++b) {
        set32(out, table + size_t(b) * 4, uint32_t(out.size()));
        const int first = b * bandRows;
        const int count = std::min(bandRows, h - first);
        rows.resize(size_t(w) * size_t(count));
        // Copies w × 4 bytes per row and leaves out any stride padding, so the band becomes one
        // packed array of w × count pixels.
        for (int y = 0; y < count; ++y)
            std::memcpy(&rows[size_t(y) * size_t(w)], data + size_t(first + y) * size_t(stride), size_t(w) * 4);
        packBand(out, rows.data(), rows.size(), size_t(w));
    }
    set32(out, table + size_t(bands) * 4, uint32_t(out.size()));
    return out;
}

} // namespace brakmor::artwork
