#pragma once
// Reference counting and messages for the GUI objects. A new object holds one reference,
// owned by whoever made it; forget() releases one and deletes the object at zero.
#include "VstGuiTypes.h"

#include <cstdint>

namespace VSTGUI {

class CBaseObject {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) : CBaseObject() {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    virtual ~CBaseObject() = default;

    virtual void remember() { ++nbReference; }
    virtual void forget()
    {
        if (--nbReference == 0)
            delete this;
    }
    int32_t getNbReference() const { return nbReference; }

    virtual CMessageResult notify(CBaseObject* sender, IdStringPtr message) { return kMessageUnknown; }

private:
    int32_t nbReference = 1;
};

} // namespace VSTGUI
