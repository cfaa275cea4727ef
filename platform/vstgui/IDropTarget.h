#pragma once
// Dropping data (file paths) on a container.
#include "CButtonState.h"
#include "CPoint.h"

#include <cstdint>

namespace VSTGUI {

class IDataPackage {
public:
    enum Type { kFilePath = 0, kText, kBinary, kError = -1 };

    virtual ~IDataPackage() = default;
    virtual uint32_t getCount() const = 0;
    virtual uint32_t getDataSize(uint32_t index) const = 0;
    virtual Type getDataType(uint32_t index) const = 0;
    // File paths and text are UTF-8 with a terminating zero; the buffer stays the package's.
    virtual uint32_t getData(uint32_t index, const void*& buffer, Type& type) const = 0;
};

enum class DragOperation { Copy, Move, None };

struct DragEventData {
    IDataPackage* drag = nullptr;
    CPoint pos; // in the coordinates of the target container's rectangle (its parent's)
    CButtonState modifiers;
};

class IDropTarget {
public:
    virtual ~IDropTarget() = default;
    virtual DragOperation onDragEnter(DragEventData data) = 0;
    virtual DragOperation onDragMove(DragEventData data) = 0;
    virtual void onDragLeave(DragEventData data) = 0;
    virtual bool onDrop(DragEventData data) = 0;
};

} // namespace VSTGUI
