/*
 * Declares a stream held wholly in memory that hosts and tests read, write, seek and resize
 * through IBStream and ISizeableStream, with getData and getSize exposing the raw bytes.
 */
#pragma once
// A growable stream in memory, for state round trips and tests.
#include "FObject.h"
#include "IBStream.h"

#include <vector>

namespace Steinberg {

class MemoryStream : public FObject, public IBStream, public ISizeableStream {
public:
    MemoryStream() = default;
    MemoryStream(const void* data, TSize size);

    tresult read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) override;
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) override;
    tresult seek(int64 pos, int32 mode, int64* result = nullptr) override;
    tresult tell(int64* pos) override;
    tresult getStreamSize(int64& size) override;
    tresult setStreamSize(int64 size) override;

    const char* getData() const { return bytes.data(); }
    TSize getSize() const { return static_cast<TSize>(bytes.size()); }

    OBJ_METHODS(MemoryStream, FObject)
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IBStream)
    DEF_INTERFACE(ISizeableStream)
    END_DEFINE_INTERFACES(FObject)

private:
    // The whole content; its size is the stream size.
    std::vector<char> bytes;
    // Read and write position in bytes from the start; may exceed bytes.size() after a seek.
    int64 cursor = 0;
};

} // namespace Steinberg
