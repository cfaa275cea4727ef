#pragma once
// Base of our reference-counted objects: reference count, run-time class test and dependents.
#include "FUnknown.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace Steinberg {

using FClassID = FIDString;

inline bool classIDsEqual(FClassID a, FClassID b)
{
    return a && b && (a == b || std::strcmp(a, b) == 0);
}

// Receives the change messages of the objects it depends on.
class IDependent : public FUnknown {
public:
    enum ChangeMessage : int32 { kWillChange, kChanged, kDestroyed, kWillDestroy, kStdChangeMessage = kChanged };

    virtual void update(FUnknown* changedUnknown, int32 message) = 0;

    // Used only inside this module.
    BRAKMOR_DECLARE_IID(0x6A1D3C52, 0x8E0B4F17, 0xB3C2A9D4, 0x5E7F1029);
};

class FObject : public IDependent {
public:
    FObject() = default;
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;
    virtual ~FObject();

    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;
    void update(FUnknown*, int32) override {}

    uint32 getRefCount() const { return static_cast<uint32>(refCount.load()); }
    FUnknown* unknownCast() { return static_cast<IDependent*>(this); }

    static FClassID getFClassID() { return "FObject"; }
    virtual FClassID isA() const { return getFClassID(); }
    virtual bool isA(FClassID s) const { return isTypeOf(s, false); }
    virtual bool isTypeOf(FClassID s, bool /*askBaseClass*/ = true) const { return classIDsEqual(s, getFClassID()); }

    // Dependents are not reference counted: each removes itself before it goes away.
    virtual void addDependent(IDependent* dep);
    virtual void removeDependent(IDependent* dep);
    size_t dependentCount() const { return dependents.size(); }
    // Sends update(this, msg) to every dependent, on the calling thread.
    virtual void changed(int32 msg = kChanged);
    // Delivered at once: nothing of ours runs a deferred update queue.
    virtual void deferUpdate(int32 msg = kChanged) { changed(msg); }
    virtual void updateDone(int32 /*msg*/) {}

    // Lets FCast find the object behind an interface pointer of ours.
    BRAKMOR_DECLARE_IID(0x2C9E4B71, 0x0D6A4E38, 0x9F15C7A2, 0x83B6D4E0);

    static FObject* unknownToObject(FUnknown* unknown);

private:
    std::atomic<int32> refCount{1};
    std::vector<IDependent*> dependents;
};

template <class C>
C* FCast(FObject* object)
{
    return object && object->isTypeOf(C::getFClassID(), true) ? static_cast<C*>(object) : nullptr;
}

template <class C>
C* FCast(FUnknown* unknown)
{
    return FCast<C>(FObject::unknownToObject(unknown));
}

} // namespace Steinberg

// Run-time class name and the class test through the base chain.
// clang-format off
#define OBJ_METHODS(className, baseClass)                                                              \
    static ::Steinberg::FClassID getFClassID() { return #className; }                                  \
    ::Steinberg::FClassID isA() const override { return className::getFClassID(); }                     \
    bool isA(::Steinberg::FClassID s) const override { return isTypeOf(s, false); }                      \
    bool isTypeOf(::Steinberg::FClassID s, bool askBaseClass = true) const override                    \
    {                                                                                                   \
        return ::Steinberg::classIDsEqual(s, #className) || (askBaseClass && baseClass::isTypeOf(s, true)); \
    }

// queryInterface for classes that add interfaces to an FObject base.
#define DEFINE_INTERFACES                                                          \
    ::Steinberg::tresult queryInterface(const ::Steinberg::TUID _iid, void** obj) override \
    {                                                                              \
        if (!obj)                                                                  \
            return ::Steinberg::kInvalidArgument;
#define DEF_INTERFACE(InterfaceName)                                   \
    if (::Steinberg::answerInterface<InterfaceName>(this, _iid, obj)) \
        return ::Steinberg::kResultOk;
#define END_DEFINE_INTERFACES(BaseClass)      \
    return BaseClass::queryInterface(_iid, obj); \
    }

#define REFCOUNT_METHODS(BaseClass)                                          \
    ::Steinberg::uint32 addRef() override { return BaseClass::addRef(); }   \
    ::Steinberg::uint32 release() override { return BaseClass::release(); }
// clang-format on
