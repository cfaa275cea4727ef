#pragma once
// Where bitmaps find their PNG bytes by resource name: the resource table built into the
// binary, unless a lookup of its own is set (tests give small images of their own).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace VSTGUI {

struct ResourceBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool lasting = false; // the bytes stay valid for the life of the process
};

using ResourceLookup = std::function<bool(const std::string& name, ResourceBytes& bytes)>;

// An empty function brings back the built-in table.
void setResourceLookup(ResourceLookup lookup);
bool findResourceBytes(const std::string& name, ResourceBytes& bytes);

} // namespace VSTGUI
