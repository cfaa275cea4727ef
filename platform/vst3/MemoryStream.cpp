/*
 * Implements a byte stream over a vector with one cursor for both reading and writing, capped at
 * the largest int32 size. Reads and writes move the cursor by the number of bytes moved. A seek
 * may place the cursor past the end: reads there return nothing, and writes fill the gap. The size
 * can be set apart from the cursor.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Steinberg {

namespace {
// Positions stay within what a 32-bit count can reach from them.
constexpr int64 kMaxSize = std::numeric_limits<int32>::max();
} // namespace

MemoryStream::MemoryStream(const void* data, TSize size)
{
    if (data && size > 0) {
        const auto* p = static_cast<const char*>(data);
        // Longer input is cut at kMaxSize; null data or a size of zero or less leaves the stream
        // empty.
        bytes.assign(p, p + std::min<TSize>(size, kMaxSize));
    }
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead)
        *numBytesRead = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    // The cursor may sit past the end after a seek: with 10 bytes and the cursor at 12, available
    // is 0 and the read succeeds with 0 bytes read.
    const int64 available = std::max<int64>(0, static_cast<int64>(bytes.size()) - cursor);
    const auto n = static_cast<int32>(std::min<int64>(numBytes, available));
    if (n > 0)
        std::memcpy(buffer, bytes.data() + cursor, static_cast<size_t>(n));
    cursor += n;
    if (numBytesRead)
        *numBytesRead = n;
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten)
        *numBytesWritten = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    if (cursor + numBytes > kMaxSize)
        return kOutOfMemory;
    const auto end = static_cast<size_t>(cursor + numBytes);
    // Writing past the end grows the vector; bytes skipped by an earlier seek become zero.
    if (end > bytes.size())
        bytes.resize(end);
    if (numBytes > 0)
        std::memcpy(bytes.data() + cursor, buffer, static_cast<size_t>(numBytes));
    cursor += numBytes;
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    int64 base = 0;
    // clang-format off
    switch (mode) {
    case kIBSeekSet: base = 0; break;
    case kIBSeekCur: base = cursor; break;
    case kIBSeekEnd: base = static_cast<int64>(bytes.size()); break;
    default: return kInvalidArgument;
    }
    // clang-format on
    if (pos > kMaxSize || pos < -kMaxSize || base + pos < 0 || base + pos > kMaxSize)
        return kInvalidArgument;
    cursor = base + pos;
    if (result)
        *result = cursor;
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = cursor;
    return kResultOk;
}

tresult MemoryStream::getStreamSize(int64& size)
{
    size = static_cast<int64>(bytes.size());
    return kResultOk;
}

tresult MemoryStream::setStreamSize(int64 size)
{
    if (size < 0 || size > kMaxSize)
        return kInvalidArgument;
    // The cursor is left where it was, even if it now lies past the new end.
    bytes.resize(static_cast<size_t>(size));
    return kResultOk;
}

} // namespace Steinberg
