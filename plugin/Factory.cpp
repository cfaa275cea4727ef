// The module's entry points and its class factory.
#include "PluginFactory.h"

#include "Brakmor.h"
#include "Identity.h"
#include "ModuleRunLoop.h"
#include "StringConvert.h"

#if __has_include("BrakmorController.h")
#include "BrakmorController.h"
#define BRAKMOR_HAS_CONTROLLER 1
#endif

#include <cstring>
#include <utility>

using namespace Steinberg;

namespace {

// The module keeps one reference of its own; each GetPluginFactory call adds another for its
// caller.
CPluginFactory* gFactory = nullptr; // the module's own reference
int gModuleEntries = 0;

// VST 2 hosts unload the module without the exit call: the factory goes with the module.
struct FactoryRelease {
    // Runs at static destruction; a factory that ModuleExit has already released is null here, so
    // it is never released twice.
    ~FactoryRelease()
    {
        if (gFactory)
            std::exchange(gFactory, nullptr)->release();
    }
} gFactoryRelease;

PClassInfo2 classInfo(const TUID cid, const char* category, const char* name, uint32 flags, const char* subCategories)
{
    PClassInfo2 info{};
    std::memcpy(info.cid, cid, sizeof(TUID));
    // Each class may have any number of instances.
    info.cardinality = PClassInfo::kManyInstances;
    StringConvert::copyTo(std::string_view(category), info.category, sizeof(info.category));
    StringConvert::copyTo(std::string_view(name), info.name, sizeof(info.name));
    info.classFlags = flags;
    StringConvert::copyTo(std::string_view(subCategories), info.subCategories, sizeof(info.subCategories));
    StringConvert::copyTo(std::string_view(BrakmorIdentity::kVersion), info.version, sizeof(info.version));
    StringConvert::copyTo(std::string_view(BrakmorIdentity::kSdkVersion), info.sdkVersion, sizeof(info.sdkVersion));
    return info;
}

CPluginFactory* makeFactory()
{
    PFactoryInfo info{};
    StringConvert::copyTo(std::string_view(BrakmorIdentity::kVendor), info.vendor, sizeof(info.vendor));
    StringConvert::copyTo(std::string_view(BrakmorIdentity::kVendorUrl), info.url, sizeof(info.url));
    StringConvert::copyTo(std::string_view(BrakmorIdentity::kVendorEmail), info.email, sizeof(info.email));
    info.flags = PFactoryInfo::kUnicode;

    auto* factory = new CPluginFactory(info);
    factory->registerClass(classInfo(ProcessorUID, Vst::kVstAudioEffectClass, BrakmorIdentity::kProcessorName,
                                     Vst::kDistributable, Vst::PlugType::kInstrumentSynth),
                           &Vst::Brakmor::createInstance);
#ifdef BRAKMOR_HAS_CONTROLLER
    // Registered only when the controller's header is present; it has no flags and an empty
    // subcategory.
    factory->registerClass(classInfo(ControllerUID, Vst::kVstComponentControllerClass, BrakmorIdentity::kControllerName,
                                     0, ""),
                           &Vst::BrakmorController::createInstance);
#endif
    return factory;
}

} // namespace

#define BRAKMOR_EXPORT extern "C" __attribute__((visibility("default")))

BRAKMOR_EXPORT IPluginFactory* GetPluginFactory()
{
    // Created on the first call; later calls return the same factory.
    if (!gFactory)
        gFactory = makeFactory();
    // The caller owns the reference added here, and the module keeps its own.
    gFactory->addRef();
    return gFactory;
}

BRAKMOR_EXPORT bool ModuleEntry(void*)
{
    ++gModuleEntries;
    return true;
}

BRAKMOR_EXPORT bool ModuleExit()
{
    // An exit without a matching entry is refused.
    if (gModuleEntries <= 0)
        return false;
    // Only the last matching exit clears the run loops and drops the module's reference; earlier
    // ones only count down.
    if (--gModuleEntries == 0) {
        // Only the VST3 host's loops: a VST 2 host keeps its instances (and the module loaded).
        ModuleRunLoop::vst3Form().reset();
        if (gFactory) {
            gFactory->release();
            gFactory = nullptr;
        }
    }
    return true;
}
