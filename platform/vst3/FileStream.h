#pragma once
// A host-style stream over a file on disk: bank files are read and written through it.
#include "FObject.h"
#include "IBStream.h"

#include <cstdio>
#include <string>

namespace Steinberg {

class FileStream : public FObject, public IBStream, public ISizeableStream {
public:
    // mode as for fopen ("rb", "wb"); null when the file does not open.
    static IPtr<FileStream> open(const std::string& path, const char* mode);
    ~FileStream() override;

    tresult read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) override;
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) override;
    tresult seek(int64 pos, int32 mode, int64* result = nullptr) override;
    tresult tell(int64* pos) override;
    tresult getStreamSize(int64& size) override;
    tresult setStreamSize(int64 size) override;

    // Flushes and closes; false when buffered bytes could not be written, or when an
    // earlier write failed.
    bool close();

    OBJ_METHODS(FileStream, FObject)
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IBStream)
    DEF_INTERFACE(ISizeableStream)
    END_DEFINE_INTERFACES(FObject)

private:
    explicit FileStream(std::FILE* f) : file(f) {}

    std::FILE* file = nullptr;
    bool writeFailed = false;
};

} // namespace Steinberg
