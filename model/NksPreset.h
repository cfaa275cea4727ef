#pragma once
// NKS preset files ("nksf", RIFF form "NIKS"): the plug-in takes its program chunk from the
// "PCHK" chunk.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace NksFormat {
constexpr int32_t kMaxChunk = 0x40000;
constexpr int kMaxSkippedChunks = 4;
} // namespace NksFormat

// The bytes of the program chunk, or nothing when the file does not open, is not an NKS
// preset, holds no usable "PCHK" within its first chunks, or the chunk is empty.
std::optional<std::vector<uint8_t>> readNksProgramChunk(const std::string& path);
