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
    const char* bytes = static_cast<const char*>(buffer);
    Entry e{type, std::vector<char>(bytes, bytes + bufferSize)};
    // Paths and texts always end in a zero, whether the caller counted it or not.
    if (type != kBinary && e.bytes.back() != '\0')
        e.bytes.push_back('\0');
    entries.push_back(std::move(e));
    return true;
}

uint32_t CDropSource::getDataSize(uint32_t index) const
{
    return index < entries.size() ? static_cast<uint32_t>(entries[index].bytes.size()) : 0;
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
    return getDataSize(index);
}

} // namespace VSTGUI
