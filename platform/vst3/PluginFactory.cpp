/*
 * Keeps a list of classes, each with a PClassInfo2 record, a create function and a context
 * pointer, and serves the host's factory calls from that list by index or by class ID. Classes are
 * added through registerClass. Each class can be read back in three record forms: the 8-bit
 * record, the full PClassInfo2 record and the 16-bit record. The factory counts its own references
 * and deletes itself at zero. setHostContext offers a host context to the VST3 form of
 * ModuleRunLoop, and the destructor withdraws that offer.
 */
#include "PluginFactory.h"

#include "ModuleRunLoop.h"
#include "StringConvert.h"

#include <cstring>
#include <string_view>

namespace Steinberg {

namespace {

// A fixed 8-bit field up to its terminator (or its end, if a caller filled it to the brim).
template <size_t N>
std::string_view field(const char8 (&s)[N])
{
    // strnlen stops at N, so a full field with no terminator still gives a view of exactly N bytes
    // and nothing past the array is read.
    return std::string_view(s, strnlen(s, N));
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
    ModuleRunLoop::vst3Form().withdraw(this);
}

tresult CPluginFactory::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // The class has one inheritance chain, so the same this pointer serves all four IIDs.
    if (iidEqual(_iid, FUnknown::iid) || iidEqual(_iid, IPluginFactory::iid) || iidEqual(_iid, IPluginFactory2::iid) ||
        iidEqual(_iid, IPluginFactory3::iid)) {
        addRef();
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 CPluginFactory::addRef()
{
    // Relaxed ordering is enough to add a reference: nothing else is ordered by it.
    return static_cast<uint32>(refCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32 CPluginFactory::release()
{
    // acq_rel makes the thread that reaches zero see every write made before the other releases,
    // before it deletes.
    const int32 left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return static_cast<uint32>(left);
}

bool CPluginFactory::registerClass(const PClassInfo2& info, CreateInstanceFunc createFunc, void* context)
{
    // A null create function or a class ID already in the list is refused, so each class ID
    // appears once and createInstance finds at most one match.
    if (!createFunc || isClassRegistered(info.cid))
        return false;
    classes.push_back({info, createFunc, context});
    return true;
}

bool CPluginFactory::isClassRegistered(const char* cid) const
{
    for (const ClassEntry& c : classes)
        if (iidEqual(c.info.cid, cid))
            return true;
    return false;
}

const CPluginFactory::ClassEntry* CPluginFactory::entry(int32 index) const
{
    // A negative index or one at or past the count gives null, which each getter turns into
    // kInvalidArgument.
    return index >= 0 && index < static_cast<int32>(classes.size()) ? &classes[static_cast<size_t>(index)] : nullptr;
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 CPluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const ClassEntry* c = entry(index);
    if (!c || !info)
        return kInvalidArgument;
    *info = {};
    std::memcpy(info->cid, c->info.cid, sizeof(TUID));
    info->cardinality = c->info.cardinality;
    StringConvert::copyTo(field(c->info.category), info->category, sizeof(info->category));
    StringConvert::copyTo(field(c->info.name), info->name, sizeof(info->name));
    return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const ClassEntry* c = entry(index);
    if (!c || !info)
        return kInvalidArgument;
    *info = c->info;
    return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const ClassEntry* c = entry(index);
    if (!c || !info)
        return kInvalidArgument;
    *info = {};
    std::memcpy(info->cid, c->info.cid, sizeof(TUID));
    info->cardinality = c->info.cardinality;
    StringConvert::copyTo(field(c->info.category), info->category, sizeof(info->category));
    // The 16-bit fields are sized in units with std::size, the 8-bit ones in bytes with sizeof;
    // for char8 the two are the same.
    StringConvert::copyTo(field(c->info.name), info->name, std::size(info->name));
    info->classFlags = c->info.classFlags;
    StringConvert::copyTo(field(c->info.subCategories), info->subCategories, sizeof(info->subCategories));
    StringConvert::copyTo(field(c->info.vendor), info->vendor, std::size(info->vendor));
    StringConvert::copyTo(field(c->info.version), info->version, std::size(info->version));
    StringConvert::copyTo(field(c->info.sdkVersion), info->sdkVersion, std::size(info->sdkVersion));
    return kResultOk;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !_iid)
        return kInvalidArgument;
    for (const ClassEntry& c : classes) {
        if (!iidEqual(c.info.cid, cid))
            continue;
        FUnknown* instance = c.create(c.context);
        if (!instance)
            return kOutOfMemory;
        // queryInterface takes the caller's reference; the reference the instance came with is
        // then dropped.
        const tresult result = instance->queryInterface(_iid, obj);
        instance->release();
        if (result != kResultOk) {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    // An unknown class ID gives kNoInterface, the same result as a known class that lacks the
    // interface.
    return kNoInterface;
}

tresult CPluginFactory::setHostContext(FUnknown* context)
{
    // The factory's context lives as long as the module; a later context replaces it. Only
    // VST3 hosts hand the factory a context, whichever form made the factory.
    ModuleRunLoop::vst3Form().offer(this, context);
    return kResultTrue;
}

} // namespace Steinberg
