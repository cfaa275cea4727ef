/*
 * Turns typed values into bytes on an IBStream and back, swapping byte order only when the chosen
 * order differs from the machine's. Each typed call funnels through writeValue or readValue, which
 * go through writeRaw and readRaw, the only places that touch the stream; these loop over short
 * transfers. Failure surfaces as false from typed calls, a short count from raw calls and -1 from
 * seek and tell.
 */
#include "IBStreamer.h"

#include <bit>
#include <cstring>

namespace Steinberg {

namespace {

// Reverses bytes through a buffer, so it works for floats and doubles as well as integers: an
// int32 laid out as 01 02 03 04 becomes 04 03 02 01.
template <class T>
void swapBytesIf(T& value, bool swap)
{
    if (!swap)
        return;
    unsigned char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(b[i], b[sizeof(T) - 1 - i]);
    std::memcpy(&value, b, sizeof(T));
}

// The machine's order, in the same values callers pass as byteOrder.
constexpr int16 kHostOrder = std::endian::native == std::endian::little ? kLittleEndian : kBigEndian;

} // namespace

IBStreamer::IBStreamer(IBStream* s, int16 order) : stream(s), byteOrder(order) {}

template <class T>
bool IBStreamer::writeValue(T value)
{
    // value is a copy, so swapping it in place leaves the caller's variable alone.
    swapBytesIf(value, byteOrder != kHostOrder);
    return writeRaw(&value, sizeof(T)) == static_cast<int32>(sizeof(T));
}

template <class T>
bool IBStreamer::readValue(T& value)
{
    // Reading into a temporary leaves the caller's value unchanged when the read comes up short.
    T read{};
    if (readRaw(&read, sizeof(T)) != static_cast<int32>(sizeof(T)))
        return false;
    swapBytesIf(read, byteOrder != kHostOrder);
    value = read;
    return true;
}

// clang-format off
bool IBStreamer::writeChar8(char8 c) { return writeValue(c); }
bool IBStreamer::readChar8(char8& c) { return readValue(c); }
bool IBStreamer::writeInt8(int8 c) { return writeValue(c); }
bool IBStreamer::readInt8(int8& c) { return readValue(c); }
bool IBStreamer::writeInt8u(uint8 c) { return writeValue(c); }
bool IBStreamer::readInt8u(uint8& c) { return readValue(c); }
bool IBStreamer::writeInt16(int16 v) { return writeValue(v); }
bool IBStreamer::readInt16(int16& v) { return readValue(v); }
bool IBStreamer::writeInt16u(uint16 v) { return writeValue(v); }
bool IBStreamer::readInt16u(uint16& v) { return readValue(v); }
bool IBStreamer::writeInt32(int32 v) { return writeValue(v); }
bool IBStreamer::readInt32(int32& v) { return readValue(v); }
bool IBStreamer::writeInt32u(uint32 v) { return writeValue(v); }
bool IBStreamer::readInt32u(uint32& v) { return readValue(v); }
bool IBStreamer::writeInt64(int64 v) { return writeValue(v); }
bool IBStreamer::readInt64(int64& v) { return readValue(v); }
bool IBStreamer::writeInt64u(uint64 v) { return writeValue(v); }
bool IBStreamer::readInt64u(uint64& v) { return readValue(v); }
bool IBStreamer::writeFloat(float v) { return writeValue(v); }
bool IBStreamer::readFloat(float& v) { return readValue(v); }
bool IBStreamer::writeDouble(double v) { return writeValue(v); }
bool IBStreamer::readDouble(double& v) { return readValue(v); }
// clang-format on

bool IBStreamer::writeBool(bool v)
{
    // A bool goes on the stream as one byte, 1 or 0.
    return writeInt8u(v ? 1 : 0);
}

bool IBStreamer::readBool(bool& v)
{
    uint8 b = 0;
    if (!readInt8u(b))
        return false;
    // Any nonzero byte reads as true, not only 1.
    v = b != 0;
    return true;
}

bool IBStreamer::writeInt32Array(const int32* array, int32 count)
{
    // Stops at the first failure, leaving the earlier elements already on the stream; a count of
    // zero or less writes nothing and returns true.
    for (int32 i = 0; i < count; ++i)
        if (!writeInt32(array[i]))
            return false;
    return true;
}

bool IBStreamer::readInt32Array(int32* array, int32 count)
{
    // Elements before a failed read are filled in; later ones are left untouched.
    for (int32 i = 0; i < count; ++i)
        if (!readInt32(array[i]))
            return false;
    return true;
}

bool IBStreamer::writeDoubleArray(const double* array, int32 count)
{
    for (int32 i = 0; i < count; ++i)
        if (!writeDouble(array[i]))
            return false;
    return true;
}

bool IBStreamer::readDoubleArray(double* array, int32 count)
{
    for (int32 i = 0; i < count; ++i)
        if (!readDouble(array[i]))
            return false;
    return true;
}

// A host's stream may move fewer bytes per call than asked: call again until all are
// moved, the stream reports an error, or a call moves nothing.
int32 IBStreamer::writeRaw(const void* buffer, int32 size)
{
    // A null stream or buffer, or a size of zero or less, moves nothing and returns 0.
    if (!stream || !buffer || size <= 0)
        return 0;
    const auto* bytes = static_cast<const char*>(buffer);
    int32 done = 0;
    // Example: asking for 8 bytes where the host moves 5 and then 3 returns 8; if it claims 10 on
    // the first call, done is capped at 8.
    while (done < size) {
        int32 written = 0;
        if (stream->write(const_cast<char*>(bytes + done), size - done, &written) != kResultOk || written <= 0)
            break;
        // A host that claims more than asked must not make us skip bytes.
        done += written > size - done ? size - done : written;
    }
    return done;
}

int32 IBStreamer::readRaw(void* buffer, int32 size)
{
    if (!stream || !buffer || size <= 0)
        return 0;
    auto* bytes = static_cast<char*>(buffer);
    int32 done = 0;
    while (done < size) {
        int32 read = 0;
        // A call that succeeds but moves nothing ends the loop, so end of file cannot make it
        // spin.
        if (stream->read(bytes + done, size - done, &read) != kResultOk || read <= 0)
            break;
        // A host that claims more than asked must not make us trust bytes we never got.
        done += read > size - done ? size - done : read;
    }
    return done;
}

int64 IBStreamer::seek(int64 pos, int32 mode)
{
    if (!stream)
        return -1;
    int64 result = -1;
    // Any result other than kResultOk becomes -1, whatever the stream left in result.
    if (stream->seek(pos, mode, &result) != kResultOk)
        return -1;
    return result;
}

int64 IBStreamer::tell()
{
    if (!stream)
        return -1;
    int64 pos = -1;
    return stream->tell(&pos) == kResultOk ? pos : -1;
}

} // namespace Steinberg
