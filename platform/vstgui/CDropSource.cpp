/*
 * Keeps each dragged item as a private copy of its bytes, in the order added, with its type. Every
 * getter answers 0, null or kError for an index past the end instead of failing.
 */
#include "CDropSource.h"

namespace VSTGUI {

CDropSource::CDropSource(const void* buffer, uint32_t bufferSize, Type type)
{
    add(buffer, bufferSize, type);
}

bool CDropSource::add(const void* buffer, uint32_t bufferSize, Type type)
{
    if (!buffer || bufferSize == 0 || type == kError)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // The bytes are copied, so the caller's buffer need not outlive the call; getData hands out a
    // pointer into this copy.
    entries.push_back({type, std::vector<uint8_t>(bytes, bytes + bufferSize)});
    return true;
}

uint32_t CDropSource::getDataSize(uint32_t index) const
{
    return index < entries.size() ? uint32_t(entries[index].bytes.size()) : 0;
}

IDataPackage::Type CDropSource::getDataType(uint32_t index) const
{
    return index < entries.size() ? entries[index].type : kError;
}

uint32_t CDropSource::getData(uint32_t index, const void*& buffer, Type& type) const
{
    if (index >= entries.size()) {
        buffer = nullptr;
        type = kError;
        return 0;
    }
    buffer = entries[index].bytes.data();
    type = entries[index].type;
    return uint32_t(entries[index].bytes.size());
}

} // namespace VSTGUI
