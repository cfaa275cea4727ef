/*
 * Provides the reference count, interface lookup and dependent notification shared by our objects.
 * Objects start with one reference and delete themselves when release brings the count to zero.
 */
#include "FObject.h"

#include <algorithm>

namespace Steinberg {

FObject::~FObject() = default;

tresult FObject::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // Asking for FObject's own IID returns the object itself with a new reference, which is how
    // unknownToObject recognises our objects behind an interface pointer.
    if (iidEqual(_iid, FObject::iid)) {
        addRef();
        *obj = this;
        return kResultOk;
    }
    if (answerInterface<IDependent>(this, _iid, obj))
        return kResultOk;
    if (iidEqual(_iid, FUnknown::iid)) {
        addRef();
        *obj = unknownCast();
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 FObject::addRef()
{
    return static_cast<uint32>(refCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32 FObject::release()
{
    // acq_rel makes the writes of every earlier releaser visible before the last one deletes the
    // object.
    const int32 left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return static_cast<uint32>(left);
}

void FObject::addDependent(IDependent* dep)
{
    if (dep && std::find(dependents.begin(), dependents.end(), dep) == dependents.end())
        dependents.push_back(dep);
}

void FObject::removeDependent(IDependent* dep)
{
    dependents.erase(std::remove(dependents.begin(), dependents.end(), dep), dependents.end());
}

void FObject::changed(int32 msg)
{
    // A dependent may remove itself (or others) while being told.
    const std::vector<IDependent*> snapshot = dependents;
    for (IDependent* dep : snapshot) {
        // A dependent removed by an earlier update in this round is skipped rather than called
        // after it may be gone.
        if (std::find(dependents.begin(), dependents.end(), dep) != dependents.end())
            dep->update(unknownCast(), msg);
    }
    updateDone(msg);
}

FObject* FObject::unknownToObject(FUnknown* unknown)
{
    if (!unknown)
        return nullptr;
    FObject* object = nullptr;
    if (unknown->queryInterface(FObject::iid, reinterpret_cast<void**>(&object)) != kResultOk || !object)
        return nullptr;
    object->release(); // borrowed: the caller already holds the object
    return object;
}

} // namespace Steinberg
