#pragma once
// Data dragged out of a frame: file paths or texts, copied in (with their terminating zero).
#include "CBaseObject.h"
#include "IDropTarget.h"

#include <vector>

namespace VSTGUI {

class CDropSource : public IDataPackage, public CBaseObject {
public:
    CDropSource() = default;
    CDropSource(const void* buffer, uint32_t bufferSize, Type type);

    bool add(const void* buffer, uint32_t bufferSize, Type type);

    uint32_t getCount() const override { return static_cast<uint32_t>(entries.size()); }
    uint32_t getDataSize(uint32_t index) const override;
    Type getDataType(uint32_t index) const override;
    uint32_t getData(uint32_t index, const void*& buffer, Type& type) const override;

private:
    struct Entry {
        Type type;
        std::vector<char> bytes;
    };
    std::vector<Entry> entries;
};

} // namespace VSTGUI
