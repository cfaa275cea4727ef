// The VST 2 entry points of the module: the same processor and controller, wrapped.
#include "Identity.h"
#include "IPluginFactory.h"
#include "Vst2Wrapper.h"

extern "C" Steinberg::IPluginFactory* GetPluginFactory();

namespace {

AEffect* createVst2Effect(audioMasterCallback audioMaster)
{
    // A host that does not answer its version is no VST 2 host.
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    try {
        Steinberg::IPluginFactory* factory = GetPluginFactory();
        if (!factory)
            return nullptr;
        auto* wrapper = Steinberg::Vst::Vst2Wrapper::create(factory, ProcessorUID,
                                                            static_cast<int32_t>(BrakmorIdentity::kVst2UniqueId),
                                                            audioMaster);
        factory->release();
        return wrapper ? wrapper->getAeffect() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

#define BRAKMOR_VST2_EXPORT extern "C" __attribute__((visibility("default")))

BRAKMOR_VST2_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    return createVst2Effect(audioMaster);
}

// The old entry names: a C++ function cannot be called main, so the symbol is set by hand.
BRAKMOR_VST2_EXPORT AEffect* brakmorVst2MainEntry(audioMasterCallback audioMaster) __asm__("main");
BRAKMOR_VST2_EXPORT AEffect* brakmorVst2MainEntry(audioMasterCallback audioMaster)
{
    return createVst2Effect(audioMaster);
}

BRAKMOR_VST2_EXPORT AEffect* brakmorVst2UpperMainEntry(audioMasterCallback audioMaster) __asm__("MAIN");
BRAKMOR_VST2_EXPORT AEffect* brakmorVst2UpperMainEntry(audioMasterCallback audioMaster)
{
    return createVst2Effect(audioMaster);
}
