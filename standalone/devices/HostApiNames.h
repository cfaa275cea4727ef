#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

// The text shown and logged for each PortAudio host-API type id.
const std::unordered_map<int32_t, std::string>& HostApiNames();
// The text of one id; empty for an id the table does not know.
std::string hostApiName(int32_t type);
