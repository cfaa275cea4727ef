/*
 * Finds an embedded resource by exact name with a binary search, which relies on the table's
 * bytewise sort, and returns null when the name is absent.
 */
#include "ResourceTable.h"

#include <algorithm>

namespace brakmor {

const EmbeddedResource* findEmbeddedResource(std::string_view name)
{
    const EmbeddedResource* first = kEmbeddedResources;
    const EmbeddedResource* last = kEmbeddedResources + kEmbeddedResourceCount;
    auto it = std::lower_bound(first, last, name, [](const EmbeddedResource& r, std::string_view n) {
        return std::string_view(r.name) < n;
    });
    return it != last && std::string_view(it->name) == name ? it : nullptr;
}

} // namespace brakmor
