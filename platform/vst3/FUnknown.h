#pragma once
// The root interface, interface IDs and the reference-holding pointers.
#include "FTypes.h"

#include <cstring>
#include <utility>

namespace Steinberg {

// A 16-byte interface or class ID. Built from four 32-bit words, each stored
// most-significant byte first: the byte order of Linux VST3 hosts.
struct InterfaceID {
    char bytes[16];

    constexpr operator const char*() const { return bytes; }
    const char* data() const { return bytes; }
};

constexpr InterfaceID makeInterfaceID(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    InterfaceID id{};
    const uint32 words[4] = {l1, l2, l3, l4};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            id.bytes[w * 4 + b] = static_cast<char>((words[w] >> (24 - 8 * b)) & 0xFFu);
    return id;
}

inline bool iidEqual(const void* a, const void* b)
{
    return a && b && std::memcmp(a, b, 16) == 0;
}

#define BRAKMOR_DECLARE_IID(l1, l2, l3, l4) \
    static constexpr ::Steinberg::InterfaceID iid = ::Steinberg::makeInterfaceID(l1, l2, l3, l4)

// No virtual destructor and no data: the vtable must stay exactly
// queryInterface, addRef, release.
class FUnknown {
public:
    virtual tresult queryInterface(const TUID _iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

    BRAKMOR_DECLARE_IID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

// Holds one reference; copies add one.
template <class I>
class IPtr {
public:
    IPtr() = default;
    IPtr(I* p, bool addRef = true) : ptr(p)
    {
        if (ptr && addRef)
            ptr->addRef();
    }
    IPtr(const IPtr& o) : IPtr(o.ptr) {}
    IPtr(IPtr&& o) noexcept : ptr(std::exchange(o.ptr, nullptr)) {}
    ~IPtr() { reset(); }

    IPtr& operator=(const IPtr& o)
    {
        if (this != &o)
            *this = o.ptr;
        return *this;
    }
    IPtr& operator=(IPtr&& o) noexcept
    {
        if (this != &o) {
            reset();
            ptr = std::exchange(o.ptr, nullptr);
        }
        return *this;
    }
    IPtr& operator=(I* p)
    {
        if (p != ptr) {
            if (p)
                p->addRef();
            reset();
            ptr = p;
        }
        return *this;
    }

    void reset()
    {
        if (ptr)
            std::exchange(ptr, nullptr)->release();
    }
    I* get() const { return ptr; }
    I* operator->() const { return ptr; }
    operator I*() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }

    // Hands the reference over to the caller.
    I* take() { return std::exchange(ptr, nullptr); }

private:
    I* ptr = nullptr;
};

// Adopts a reference the caller already owns (e.g. from createInstance).
template <class I>
IPtr<I> owned(I* p)
{
    return IPtr<I>(p, false);
}

// Queries an interface on construction; empty when the object lacks it.
template <class I>
class FUnknownPtr : public IPtr<I> {
public:
    explicit FUnknownPtr(FUnknown* unknown)
    {
        I* found = nullptr;
        if (unknown && unknown->queryInterface(I::iid, reinterpret_cast<void**>(&found)) == kResultOk && found)
            IPtr<I>::operator=(owned(found));
    }
};

// Answers a query for interface I on self; used by queryInterface implementations.
template <class I, class T>
bool answerInterface(T* self, const TUID _iid, void** obj)
{
    if (!iidEqual(_iid, I::iid))
        return false;
    I* face = static_cast<I*>(self);
    face->addRef();
    *obj = face;
    return true;
}

} // namespace Steinberg
