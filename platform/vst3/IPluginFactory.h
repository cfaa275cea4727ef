/*
 * Declares the factory interfaces a module hands to its host and the fixed-layout records they
 * fill in. Each record is plain data built from fixed-size character arrays. The static asserts at
 * the end pin every size and offset, so the bytes match on both sides of the module boundary.
 * IPluginFactory, IPluginFactory2 and IPluginFactory3 form a chain: each adds one way to describe
 * classes (narrow, extended, wide text) and carries its own interface id. The Vst constants give
 * category and subcategory texts that the records carry.
 */
#pragma once
// The class factory a module hands out, with its information records.
#include "FUnknown.h"

namespace Steinberg {

struct PFactoryInfo {
    // Bit flags, combined by or into PFactoryInfo::flags; bit 2 is not assigned here, so
    // kComponentNonDiscardable is 8 and kUnicode is 16.
    enum FactoryFlags : int32 {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    enum { kURLSize = 256, kEmailSize = 128, kNameSize = 64 };

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;
};

struct PClassInfo {
    enum ClassCardinality : int32 { kManyInstances = 0x7FFFFFFF };
    enum { kCategorySize = 32, kNameSize = 64 };

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
};

enum : int32 { kVendorSize = 64, kVersionSize = 64, kSubCategoriesSize = 128 };

// Repeats PClassInfo's leading fields unchanged, so cid, cardinality, category and name sit at the
// same offsets 0, 16, 20 and 52 in both records, as checked below.
struct PClassInfo2 {
    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];
};

// Same fields as PClassInfo2, but name, vendor and both version texts hold char16, so each of
// those arrays takes twice the bytes: name spans 52 to 180, which moves every later offset.
struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char16 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char16 vendor[kVendorSize];
    char16 version[kVersionSize];
    char16 sdkVersion[kVersionSize];
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    virtual tresult createInstance(FIDString cid, FIDString _iid, void** obj) = 0;

    BRAKMOR_DECLARE_IID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

    BRAKMOR_DECLARE_IID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;

    BRAKMOR_DECLARE_IID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

namespace Vst {
inline constexpr const char* kVstAudioEffectClass = "Audio Module Class";
inline constexpr const char* kVstComponentControllerClass = "Component Controller Class";
enum ComponentFlags : uint32 { kDistributable = 1 << 0, kSimpleModeSupported = 1 << 1 };
namespace PlugType {
inline constexpr const char* kInstrumentSynth = "Instrument|Synth";
}
} // namespace Vst

} // namespace Steinberg

#include <cstddef>
// Sizes traced: 64 + 256 + 128 text bytes put flags at 448 and the record at 452; in PClassInfo
// the 16-byte cid puts cardinality at 16, then 4 + 32 + 64 bytes end at 116.
static_assert(sizeof(Steinberg::PFactoryInfo) == 452 && alignof(Steinberg::PFactoryInfo) == 4);
static_assert(offsetof(Steinberg::PFactoryInfo, url) == 64);
static_assert(offsetof(Steinberg::PFactoryInfo, email) == 320);
static_assert(offsetof(Steinberg::PFactoryInfo, flags) == 448);
static_assert(sizeof(Steinberg::PClassInfo) == 116 && alignof(Steinberg::PClassInfo) == 4);
static_assert(offsetof(Steinberg::PClassInfo, cardinality) == 16);
static_assert(offsetof(Steinberg::PClassInfo, category) == 20);
static_assert(offsetof(Steinberg::PClassInfo, name) == 52);
static_assert(sizeof(Steinberg::PClassInfo2) == 440 && alignof(Steinberg::PClassInfo2) == 4);
static_assert(offsetof(Steinberg::PClassInfo2, cardinality) == 16);
static_assert(offsetof(Steinberg::PClassInfo2, category) == 20);
static_assert(offsetof(Steinberg::PClassInfo2, name) == 52);
static_assert(offsetof(Steinberg::PClassInfo2, classFlags) == 116);
static_assert(offsetof(Steinberg::PClassInfo2, subCategories) == 120);
static_assert(offsetof(Steinberg::PClassInfo2, vendor) == 248);
static_assert(offsetof(Steinberg::PClassInfo2, version) == 312);
static_assert(offsetof(Steinberg::PClassInfo2, sdkVersion) == 376);
// Wide record: vendor at 312 plus 64 char16 (128 bytes) gives version at 440, sdkVersion at 568
// and the end at 696.
static_assert(sizeof(Steinberg::PClassInfoW) == 696 && alignof(Steinberg::PClassInfoW) == 4);
static_assert(offsetof(Steinberg::PClassInfoW, cardinality) == 16);
static_assert(offsetof(Steinberg::PClassInfoW, category) == 20);
static_assert(offsetof(Steinberg::PClassInfoW, name) == 52);
static_assert(offsetof(Steinberg::PClassInfoW, classFlags) == 180);
static_assert(offsetof(Steinberg::PClassInfoW, subCategories) == 184);
static_assert(offsetof(Steinberg::PClassInfoW, vendor) == 312);
static_assert(offsetof(Steinberg::PClassInfoW, version) == 440);
static_assert(offsetof(Steinberg::PClassInfoW, sdkVersion) == 568);
