#pragma once
// The skin bitmaps, drawn at build time and carried inside every binary that links this.
#include <cstddef>
#include <string_view>

namespace brakmor {

struct EmbeddedResource {
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;

    const unsigned char* data() const { return begin; }
    size_t size() const { return size_t(end - begin); }
};

// Sorted by name (bytewise).
extern const EmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;

const EmbeddedResource* findEmbeddedResource(std::string_view name);

} // namespace brakmor
