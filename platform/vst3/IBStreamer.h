#pragma once
// Reads and writes values on a host stream, one by one, in a chosen byte order.
#include "IBStream.h"

namespace Steinberg {

enum ByteOrder : int16 { kLittleEndian = 0, kBigEndian = 1 };

class IBStreamer {
public:
    explicit IBStreamer(IBStream* stream, int16 byteOrder = kLittleEndian);

    int16 getByteOrder() const { return byteOrder; }
    void setByteOrder(int16 order) { byteOrder = order; }
    IBStream* getStream() const { return stream; }

    bool writeChar8(char8 c);
    bool readChar8(char8& c);
    bool writeInt8(int8 c);
    bool readInt8(int8& c);
    bool writeInt8u(uint8 c);
    bool readInt8u(uint8& c);
    bool writeInt16(int16 v);
    bool readInt16(int16& v);
    bool writeInt16u(uint16 v);
    bool readInt16u(uint16& v);
    bool writeInt32(int32 v);
    bool readInt32(int32& v);
    bool writeInt32u(uint32 v);
    bool readInt32u(uint32& v);
    bool writeInt64(int64 v);
    bool readInt64(int64& v);
    bool writeInt64u(uint64 v);
    bool readInt64u(uint64& v);
    bool writeFloat(float v);
    bool readFloat(float& v);
    bool writeDouble(double v);
    bool readDouble(double& v);
    bool writeBool(bool v);
    bool readBool(bool& v);

    bool writeInt32Array(const int32* array, int32 count);
    bool readInt32Array(int32* array, int32 count);
    bool writeDoubleArray(const double* array, int32 count);
    bool readDoubleArray(double* array, int32 count);

    // Raw bytes in stream order; each returns the number of bytes moved.
    int32 writeRaw(const void* buffer, int32 size);
    int32 readRaw(void* buffer, int32 size);

    // Position after the seek, or -1.
    int64 seek(int64 pos, int32 mode);
    int64 tell();

private:
    template <class T>
    bool writeValue(T value);
    template <class T>
    bool readValue(T& value);

    IBStream* stream;
    int16 byteOrder;
};

} // namespace Steinberg
