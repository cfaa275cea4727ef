/*
 * Wraps a C stdio FILE in a reference-counted stream object that is read and written through the
 * IBStream and ISizeableStream calls. open picks the opener from the mode, and the object owns the
 * FILE from then on, until close or the destructor releases it. A failed write is remembered in
 * writeFailed, so a later close still reports it, even after the bytes that did reach the buffer
 * are flushed.
 */
#include "FileStream.h"

#include "FileAccess.h"

#include <cstring>

namespace Steinberg {

// Returns an empty pointer for an empty path, a null mode or a file that does not open; otherwise
// the new stream is adopted as a reference already held, without adding another.
IPtr<FileStream> FileStream::open(const std::string& path, const char* mode)
{
    if (path.empty() || !mode)
        return {};
    // A file read from outside must be a regular file whose open cannot wait.
    const bool reading = mode[0] == 'r' && !std::strchr(mode, '+');
    // Only a pure read mode takes the first path: "rb" does, while "r+b" and "wb" go to fopen.
    std::FILE* f = reading ? win::openRegularFileStream(path) : std::fopen(path.c_str(), mode);
    if (!f)
        return {};
    return owned(new FileStream(f));
}

FileStream::~FileStream()
{
    close();
}

// Closing twice is harmless: the second call finds no file and repeats the write outcome without
// calling fclose again.
bool FileStream::close()
{
    if (!file)
        return !writeFailed;
    const bool flushed = std::fclose(file) == 0;
    file = nullptr;
    return flushed && !writeFailed;
}

tresult FileStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead)
        *numBytesRead = 0;
    if (!file)
        return kResultFalse;
    // A zero count with a null buffer is accepted and moves nothing.
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    // fread may return fewer bytes at end of file; that is still kResultOk, and the shortfall
    // shows only in numBytesRead.
    const size_t n = numBytes > 0 ? std::fread(buffer, 1, static_cast<size_t>(numBytes), file) : 0;
    if (numBytesRead)
        *numBytesRead = static_cast<int32>(n);
    return kResultOk;
}

tresult FileStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten)
        *numBytesWritten = 0;
    if (!file)
        return kResultFalse;
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    const size_t n = numBytes > 0 ? std::fwrite(buffer, 1, static_cast<size_t>(numBytes), file) : 0;
    if (numBytesWritten)
        *numBytesWritten = static_cast<int32>(n);
    // A short write sets writeFailed for good, so close returns false even when fclose succeeds.
    if (n != static_cast<size_t>(numBytes)) {
        writeFailed = true;
        return kResultFalse;
    }
    return kResultOk;
}

tresult FileStream::seek(int64 pos, int32 mode, int64* result)
{
    if (!file)
        return kResultFalse;
    // An unknown mode is refused before the file position moves.
    int whence = SEEK_SET;
    // clang-format off
    switch (mode) {
    case kIBSeekSet: whence = SEEK_SET; break;
    case kIBSeekCur: whence = SEEK_CUR; break;
    case kIBSeekEnd: whence = SEEK_END; break;
    default: return kInvalidArgument;
    }
    // clang-format on
    if (fseeko(file, static_cast<off_t>(pos), whence) != 0)
        return kResultFalse;
    if (result)
        *result = static_cast<int64>(ftello(file));
    return kResultOk;
}

tresult FileStream::tell(int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    if (!file)
        return kResultFalse;
    const off_t at = ftello(file);
    if (at < 0)
        return kResultFalse;
    *pos = static_cast<int64>(at);
    return kResultOk;
}

tresult FileStream::getStreamSize(int64& size)
{
    int64 here = 0;
    // tell runs first and fails on a closed stream, so fseeko is never reached with a null file.
    if (tell(&here) != kResultOk || fseeko(file, 0, SEEK_END) != 0)
        return kResultFalse;
    size = static_cast<int64>(ftello(file));
    // The old position is restored, so asking for the size does not move the read point.
    fseeko(file, static_cast<off_t>(here), SEEK_SET);
    return kResultOk;
}

tresult FileStream::setStreamSize(int64 /*size*/)
{
    return kNotImplemented;
}

} // namespace Steinberg
