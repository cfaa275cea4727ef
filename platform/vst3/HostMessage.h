/*
 * Declares the message and attribute list objects, both reference-counted and each exposing one
 * interface besides those of FObject.
 */
#pragma once
// Our own message and attribute list, for hosts that offer none.
#include "FObject.h"
#include "IMessage.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Steinberg::Vst {

class HostAttributeList : public FObject, public IAttributeList {
public:
    tresult setInt(AttrID id, int64 value) override;
    tresult getInt(AttrID id, int64& value) override;
    tresult setFloat(AttrID id, double value) override;
    tresult getFloat(AttrID id, double& value) override;
    tresult setString(AttrID id, const TChar* string) override;
    tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) override;
    tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) override;
    tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override;

    OBJ_METHODS(HostAttributeList, FObject)
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IAttributeList)
    END_DEFINE_INTERFACES(FObject)

private:
    using Value = std::variant<int64, double, std::u16string, std::vector<char>>;
    template <class T>
    const T* find(AttrID id) const;

    // std::less<> lets the map's find take a string_view, so lookups do not build a std::string.
    std::map<std::string, Value, std::less<>> values;
};

class HostMessage : public FObject, public IMessage {
public:
    HostMessage();
    ~HostMessage() override;

    FIDString getMessageID() override;
    void setMessageID(FIDString id) override;
    IAttributeList* getAttributes() override;

    OBJ_METHODS(HostMessage, FObject)
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IMessage)
    END_DEFINE_INTERFACES(FObject)

private:
    std::string messageId;
    // Needed because messageId alone cannot tell a null ID from an empty one.
    bool hasId = false;
    // Holds the reference taken at construction; it is released along with the message.
    IPtr<HostAttributeList> attributes;
};

} // namespace Steinberg::Vst
