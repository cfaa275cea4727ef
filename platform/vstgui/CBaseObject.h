#pragma once
// Reference counting and messages for the GUI objects. A new object holds one reference,
// owned by whoever made it; forget() releases one and deletes the object at zero. The count
// is atomic: editors on different host threads may hold references to one object (the
// process's shared fonts, a decoded image's bitmap).
#include "VstGuiTypes.h"

#include <atomic>
#include <cstdint>

namespace VSTGUI {

class CBaseObject {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) : CBaseObject() {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    virtual ~CBaseObject() = default;

    virtual void remember() { nbReference.fetch_add(1, std::memory_order_relaxed); }
    virtual void forget()
    {
        // The last holder must see every write the others made before they let go.
        if (nbReference.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t getNbReference() const { return nbReference.load(std::memory_order_relaxed); }

    virtual CMessageResult notify(CBaseObject* sender, IdStringPtr message) { return kMessageUnknown; }

private:
    std::atomic<int32_t> nbReference{1};
};

} // namespace VSTGUI
