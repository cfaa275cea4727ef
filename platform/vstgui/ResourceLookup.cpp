/*
 * Finds a resource's bytes through the lookup set by setResourceLookup while it is non-empty, and
 * otherwise in the built-in embedded table, whose bytes are marked lasting.
 */
#include "ResourceLookup.h"

#include "ResourceTable.h"

namespace VSTGUI {

namespace {

ResourceLookup& customLookup()
{
    static ResourceLookup lookup;
    return lookup;
}

} // namespace

void setResourceLookup(ResourceLookup lookup)
{
    customLookup() = std::move(lookup);
}

bool findResourceBytes(const std::string& name, ResourceBytes& bytes)
{
    // A set lookup answers alone: when it fails, the built-in table is not tried.
    if (customLookup())
        return customLookup()(name, bytes);
    const brakmor::EmbeddedResource* r = brakmor::findEmbeddedResource(name);
    if (!r)
        return false;
    bytes.data = r->data();
    bytes.size = r->size();
    bytes.lasting = true;
    return true;
}

} // namespace VSTGUI
