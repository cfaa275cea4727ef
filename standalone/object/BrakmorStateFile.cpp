#include "BrakmorStateFile.h"

#include "BrakmorVst2.h"
#include "FileAccess.h"
#include "WinRegistry.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace programstate {

namespace {

// A chunk of 64 patterns of 64 steps is about 120 kilobytes.
constexpr size_t kMaxStateBytes = 1 << 20;
// The chunk version this program writes; no other is taken as a state of its own.
constexpr uint8_t kChunkVersion = 3;

} // namespace

std::string path()
{
    return win::registryFolder() + "/Veldrinax/Brakmor/programstate.bin";
}

Restore restore(Brakmor& object)
{
    const std::string file = path();
    std::FILE* f = win::openRegularFileStream(file);
    if (!f)
        return errno == ENOENT ? Restore::kMissing : Restore::kRefused;
    std::vector<uint8_t> bytes(kMaxStateBytes + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    const bool readWhole = !std::ferror(f);
    std::fclose(f);
    if (!readWhole || bytes.empty() || bytes.size() > kMaxStateBytes || bytes[0] != kChunkVersion)
        return Restore::kRefused;
    // The object checks the whole chunk before it takes any of it.
    return object.setChunk(bytes.data(), int32_t(bytes.size())) == 1 ? Restore::kRestored : Restore::kRefused;
}

bool store(Brakmor& object)
{
    void* data = nullptr;
    const int32_t size = object.getChunk(&data);
    return size > 0 && data && win::replaceFileAtomically(path(), data, size_t(size));
}

} // namespace programstate
