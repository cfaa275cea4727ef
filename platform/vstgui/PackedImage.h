#pragma once
// The skin's images as the module carries them: the pixels a PNG decode gives (cairo's
// premultiplied ARGB32, or RGB24 for opaque images) in bands of rows, each band coded on its
// own with runs, fills and copies of the row above, so that a paint unpacks only the bands it
// shows, at little more than the cost of a copy.
//
// Layout, little-endian: "BRKI", version, format (0 ARGB32, 1 RGB24), two zero bytes; width,
// height, rows per band, band count (u32 each); band count + 1 offsets (u32) from the start,
// the first right after the table, the last the end. A band is a series of codes (LEB128):
// count << 2 | kind, kind 0: count pixels follow (u32 each), 1: one pixel follows, repeated
// count times, 2: count pixels as they are one row up (within the band).
#include <cstddef>
#include <cstdint>

namespace VSTGUI {

struct PackedImage {
    static constexpr uint8_t kVersion = 1;
    static constexpr size_t kHeaderSize = 24;
    static constexpr uint32_t kLargestSide = 16384;
    enum Kind : uint32_t { kLiteral = 0, kFill = 1, kUp = 2 };

    const uint8_t* data = nullptr;
    size_t size = 0;
    bool opaque = false; // RGB24
    int width = 0;
    int height = 0;
    int bandRows = 0;
    int bandCount = 0;

    // False unless the bytes start with a well-formed header and offset table.
    bool parse(const uint8_t* bytes, size_t length);
    // Rows [band * bandRows, ...) into pixels of the whole image (stride width * 4). False, with
    // the band cleared, when its codes do not fill it exactly.
    bool unpackBand(int band, uint32_t* pixels) const;
};

} // namespace VSTGUI
