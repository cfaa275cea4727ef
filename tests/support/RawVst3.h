#pragma once
// A plug-in module's objects as a C host reaches them: interface IDs written out from the
// published words, vtable slots called by number. Without GoogleTest, for the benches too.
#include <cstdint>
#include <cstring>

namespace brakmor::test::raw {

using tresult = int32_t;
constexpr tresult kOk = 0, kFalse = 1, kNoInterface = -1;

// IDs in the Linux byte order.
struct Id {
    unsigned char b[16];
};
inline Id id(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    Id r{};
    const uint32_t w[4] = {a, b, c, d};
    for (int i = 0; i < 16; ++i)
        r.b[i] = static_cast<unsigned char>(w[i / 4] >> (24 - 8 * (i % 4)));
    return r;
}
inline const Id kFUnknown = id(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
inline const Id kFactory = id(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
inline const Id kFactory2 = id(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
inline const Id kFactory3 = id(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
inline const Id kComponent = id(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
inline const Id kAudioProcessor = id(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
inline const Id kContextRequirements = id(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
inline const Id kConnectionPoint = id(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
inline const Id kEditController = id(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
inline const Id kUnitInfo = id(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
inline const Id kHostApplication = id(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
inline const Id kEventList = id(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
inline const Id kParameterChanges = id(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
inline const Id kParamValueQueue = id(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
inline const Id kComponentHandler = id(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
inline const Id kPlugFrame = id(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
inline const Id kRunLoop = id(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
inline const Id kPlugView = id(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
inline const Id kProcessorCid = {{'b', 'T', 'S', 'V', 'm', 'k', 'b', '3', 'r', 'a', 'k', 'm', 'o', 'r', 0, 0}};
inline const Id kControllerCid = {{'b', 'E', 'S', 'V', 'm', 'k', 'b', '3', 'r', 'a', 'k', 'm', 'o', 'r', 0, 0}};

inline bool same(const void* a, const Id& b)
{
    return std::memcmp(a, b.b, 16) == 0;
}

// Calls slot n of the object's vtable with the object as first argument.
template <class R, class... A>
R call(void* self, int slot, A... args)
{
    void** vtable = *static_cast<void***>(self);
    return reinterpret_cast<R (*)(void*, A...)>(vtable[slot])(self, args...);
}

// The interface, or null when the object does not answer it.
inline void* query(void* self, const Id& iid)
{
    void* out = reinterpret_cast<void*>(0x1);
    call<tresult, const void*, void**>(self, 0, iid.b, &out);
    return out;
}

inline uint32_t release(void* self)
{
    return call<uint32_t>(self, 2);
}

} // namespace brakmor::test::raw
