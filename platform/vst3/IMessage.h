/*
 * Declares messages that carry an ID and a list of typed attributes, and the connection points
 * through which they are sent with notify.
 */
#pragma once
// Messages between processor and controller, and the connection they travel over.
#include "FUnknown.h"

namespace Steinberg::Vst {

class IAttributeList : public FUnknown {
public:
    using AttrID = const char*;

    // Each value kind has its own set and get pair, keyed by a C string.
    virtual tresult setInt(AttrID id, int64 value) = 0;
    virtual tresult getInt(AttrID id, int64& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    // sizeInBytes counts bytes, not characters.
    virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    // data points into storage the list keeps; the bytes are not copied out.
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;

    BRAKMOR_DECLARE_IID(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
};

class IMessage : public FUnknown {
public:
    virtual FIDString getMessageID() = 0;
    virtual void setMessageID(FIDString id) = 0;
    // Borrowed: the message keeps ownership.
    virtual IAttributeList* getAttributes() = 0;

    BRAKMOR_DECLARE_IID(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
};

class IConnectionPoint : public FUnknown {
public:
    // connect links two points; notify then delivers a message at the receiving point.
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;

    BRAKMOR_DECLARE_IID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

} // namespace Steinberg::Vst
