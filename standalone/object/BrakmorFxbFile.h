#pragma once
// VST 2 bank files ("fxb") in their opaque-chunk form: the program data of one plug-in.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace FxbFormat {
constexpr int kHeaderSize = 160;
constexpr int32_t kMaxChunk = 0x40000;
} // namespace FxbFormat

// The chunk, or nothing when the file does not open, is no opaque bank of pluginId, or
// ends before its chunk does.
std::optional<std::vector<uint8_t>> readFxbChunk(const std::string& path, uint32_t pluginId);
