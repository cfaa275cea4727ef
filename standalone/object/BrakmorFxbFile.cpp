/*
 * Reads the opaque chunk of a VST 2 bank file: the fixed 160-byte header is read and checked for
 * the two magic words and the expected plug-in id, then the big-endian chunk size at offset 156
 * decides how many more bytes go into the returned vector.
 */
#include "BrakmorFxbFile.h"

#include "FileAccess.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Reads four bytes most significant first: 00 00 01 00 gives 256.
uint32_t bigEndian(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::optional<std::vector<uint8_t>> readFxbChunk(const std::string& path, uint32_t pluginId)
{
    if (path.empty())
        return std::nullopt;
    std::unique_ptr<std::FILE, FileCloser> file(win::openRegularFileStream(path));
    if (!file)
        return std::nullopt;
    unsigned char header[FxbFormat::kHeaderSize];
    if (std::fread(header, 1, sizeof(header), file.get()) != sizeof(header))
        return std::nullopt;
    // magic, byte size, bank magic, format version, plug-in id, plug-in version, program
    // count, 128 bytes for the future, chunk size.
    if (std::memcmp(header, "CcnK", 4) != 0 || std::memcmp(header + 8, "FBCh", 4) != 0 ||
        bigEndian(header + 16) != pluginId)
        return std::nullopt;
    // A size with its top bit set turns negative in the cast and is refused, as is any size above
    // kMaxChunk; zero gives an empty chunk and no second read.
    const auto size = static_cast<int32_t>(bigEndian(header + 156));
    if (size < 0 || size > FxbFormat::kMaxChunk)
        return std::nullopt;
    std::vector<uint8_t> chunk(static_cast<size_t>(size));
    if (size > 0 && std::fread(chunk.data(), 1, chunk.size(), file.get()) != chunk.size())
        return std::nullopt;
    return chunk;
}
