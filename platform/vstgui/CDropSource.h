#pragma once
// Data dragged out of a window: file paths, text or bytes, each kept as a copy.
#include "CBaseObject.h"
#include "IDropTarget.h"

#include <cstdint>
#include <vector>

namespace VSTGUI {

// What became of a drag started from a view.
enum DragResult { kDragRefused = 0, kDragMoved, kDragCopied, kDragError = -1 };

class CDropSource : public CBaseObject, public IDataPackage {
public:
    CDropSource() = default;
    // One item; a file path or text is given with its terminating zero.
    CDropSource(const void* buffer, uint32_t bufferSize, Type type);

    // Refused: no bytes, or the error type.
    bool add(const void* buffer, uint32_t bufferSize, Type type);

    uint32_t getCount() const override { return uint32_t(entries.size()); }
    uint32_t getDataSize(uint32_t index) const override;
    Type getDataType(uint32_t index) const override;
    uint32_t getData(uint32_t index, const void*& buffer, Type& type) const override;

private:
    struct Entry {
        Type type;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> entries;
};

} // namespace VSTGUI
