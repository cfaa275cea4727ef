#pragma once
#include <cstdint>
#include <vector>

// The controller map an NKS host gets: which parameter each of its knobs shows, eight to a
// page, MessagePack-encoded in the shortest forms. Always the same 1010 bytes.
const std::vector<uint8_t>& nksControllerMap();
