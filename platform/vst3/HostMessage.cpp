/*
 * Implements the attribute list as a map from string keys to a variant holding one of four value
 * kinds, and a message that owns one such list beside an optional ID. Each setter replaces
 * whatever sits under the key, of any kind, and each getter succeeds only when the stored kind
 * matches the one it asks for.
 */
#include "HostMessage.h"

#include "StringConvert.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Steinberg::Vst {

// get_if yields null on a kind mismatch, so getInt on a key set by setFloat answers kResultFalse
// rather than converting.
template <class T>
const T* HostAttributeList::find(AttrID id) const
{
    if (!id)
        return nullptr;
    const auto it = values.find(std::string_view(id));
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

tresult HostAttributeList::setInt(AttrID id, int64 value)
{
    if (!id)
        return kInvalidArgument;
    values.insert_or_assign(id, value);
    return kResultOk;
}

tresult HostAttributeList::getInt(AttrID id, int64& value)
{
    const auto* v = find<int64>(id);
    if (!v)
        return kResultFalse;
    value = *v;
    return kResultOk;
}

tresult HostAttributeList::setFloat(AttrID id, double value)
{
    if (!id)
        return kInvalidArgument;
    values.insert_or_assign(id, value);
    return kResultOk;
}

tresult HostAttributeList::getFloat(AttrID id, double& value)
{
    const auto* v = find<double>(id);
    if (!v)
        return kResultFalse;
    value = *v;
    return kResultOk;
}

tresult HostAttributeList::setString(AttrID id, const TChar* string)
{
    if (!id || !string)
        return kInvalidArgument;
    values.insert_or_assign(id, std::u16string(string));
    return kResultOk;
}

tresult HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes)
{
    const auto* v = find<std::u16string>(id);
    if (!v)
        return kResultFalse;
    // The byte count becomes a character count: with the two-byte TChar, 10 bytes allow 5 units, 4
    // characters plus the terminator.
    if (!string || sizeInBytes < sizeof(TChar))
        return kInvalidArgument;
    // Cut to the caller's buffer and always terminate.
    StringConvert::copyTo(std::u16string_view(*v), string, sizeInBytes / sizeof(TChar));
    return kResultOk;
}

tresult HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes)
{
    // A null pointer is allowed with zero size and stores an empty vector.
    if (!id || (!data && sizeInBytes > 0))
        return kInvalidArgument;
    const auto* bytes = static_cast<const char*>(data);
    values.insert_or_assign(id, std::vector<char>(bytes, bytes + sizeInBytes));
    return kResultOk;
}

tresult HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes)
{
    const auto* v = find<std::vector<char>>(id);
    if (!v)
        return kResultFalse;
    // The pointer points into the stored vector and stays valid only until the key is set again or
    // the list is destroyed.
    data = v->data();
    sizeInBytes = static_cast<uint32>(v->size());
    return kResultOk;
}

// The list is created with the message, so getAttributes does not return null.
HostMessage::HostMessage() : attributes(owned(new HostAttributeList)) {}

HostMessage::~HostMessage() = default;

FIDString HostMessage::getMessageID()
{
    return hasId ? messageId.c_str() : nullptr;
}

void HostMessage::setMessageID(FIDString id)
{
    // hasId keeps a null ID apart from an empty one: after null, getMessageID returns null; after
    // "", it returns an empty string.
    hasId = id != nullptr;
    messageId = id ? id : "";
}

IAttributeList* HostMessage::getAttributes()
{
    return attributes.get();
}

} // namespace Steinberg::Vst
