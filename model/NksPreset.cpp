/*
 * Takes the program chunk out of an NKS preset file. readNksProgramChunk checks the "RIFF" header
 * and the "NIKS" form, then walks at most kMaxSkippedChunks chunk headers. It skips every chunk
 * that is not "PCHK" and hands the first "PCHK" to readProgramChunk, which checks the version and
 * reads the bytes behind it.
 */
#include "NksPreset.h"

#include "FileStream.h"
#include "IBStreamer.h"

#include <cstring>

using namespace Steinberg;

namespace {

bool readTag(IBStreamer& in, char (&tag)[4])
{
    return in.readRaw(tag, 4) == 4;
}

bool is(const char (&tag)[4], const char* name)
{
    return std::memcmp(tag, name, 4) == 0;
}

// The chunk behind a "PCHK" header: its size counts the version field in front of it.
std::optional<std::vector<uint8_t>> readProgramChunk(IBStreamer& in, int32 size)
{
    if (size < 1 || size > NksFormat::kMaxChunk)
        return std::nullopt;
    int32 version = 0;
    if (!in.readInt32(version) || version != 1)
        return std::nullopt;
    // The size includes the 4-byte version already read.
    const int32 wanted = size - 4;
    if (wanted < 1)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(wanted));
    const int32 got = in.readRaw(bytes.data(), wanted);
    if (got < 1)
        return std::nullopt;
    // A short read keeps what arrived: asking for 100 bytes and getting 60 returns 60 bytes.
    bytes.resize(size_t(got));
    return bytes;
}

} // namespace

std::optional<std::vector<uint8_t>> readNksProgramChunk(const std::string& path)
{
    IPtr<FileStream> file = FileStream::open(path, "rb");
    if (!file)
        return std::nullopt;
    IBStreamer in(file, kLittleEndian);
    char tag[4];
    int32 riffSize = 0;
    if (!readTag(in, tag) || !is(tag, "RIFF") || !in.readInt32(riffSize) || !readTag(in, tag) || !is(tag, "NIKS"))
        return std::nullopt;
    for (int i = 0; i < NksFormat::kMaxSkippedChunks; ++i) {
        int32 size = 0;
        if (!readTag(in, tag) || !in.readInt32(size))
            return std::nullopt;
        if (is(tag, "PCHK"))
            return readProgramChunk(in, size);
        // A size of zero or less ends the search, as nothing past it could be located.
        if (size <= 0)
            return std::nullopt;
        // RIFF pads each chunk to an even length, so a 7-byte chunk takes 8 bytes.
        const int64 skip = int64(size) + (size & 1);
        if (in.seek(skip, IBStream::kIBSeekCur) < 0)
            return std::nullopt;
    }
    return std::nullopt;
}
