#pragma once
// A factory of the real processor beside a controller of the test's own, registered as the
// module's factory registers the two.
#include "Brakmor.h"
#include "Identity.h"
#include "PluginFactory.h"
#include "Vst3ClassInfo.h"

#include <cstring>

inline Steinberg::IPtr<Steinberg::CPluginFactory> brakmorFactory(Steinberg::CreateInstanceFunc makeController)
{
    using namespace Steinberg;
    PFactoryInfo vendor{};
    std::strncpy(vendor.vendor, "Veldrinax", sizeof(vendor.vendor) - 1);
    IPtr<CPluginFactory> factory = owned(new CPluginFactory(vendor));
    factory->registerClass(classInfo(ProcessorUID, Vst::kVstAudioEffectClass, "Brakmor", "1.3.0.1"),
                           &Vst::Brakmor::createInstance);
    factory->registerClass(classInfo(ControllerUID, Vst::kVstComponentControllerClass, "BrakmorController", "1.3.0.1"),
                           makeController);
    return factory;
}
