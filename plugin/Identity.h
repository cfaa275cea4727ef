#pragma once
// How hosts know the plug-in: class IDs, class entries and the AAX description, beside the
// product's identity that both fronts share.
#include "FTypes.h"
#include "ProductIdentity.h"

#include <cstdint>

extern const Steinberg::TUID ProcessorUID;
extern const Steinberg::TUID ControllerUID;

namespace BrakmorIdentity {

inline constexpr const char* kControllerName = "BrakmorController";
inline constexpr const char* kSdkVersion = "VST 3.7.3";

// The AAX form is described as data only: no AAX library exists on this platform.
struct AaxMidiPort {
    const char* name;
    uint32_t channelMask;
};

struct AaxPluginDescription {
    const char* effectId;
    const char* name;
    uint32_t nativeId;
    uint32_t audioSuiteId;
    int32_t inputChannels;
    int32_t outputChannels;
    int32_t sideChainInputChannels;
    const AaxMidiPort* midiInput;
    const AaxMidiPort* midiOutput;
    int32_t auxOutputCount;
    const char* const* meters; // empty list: a null first entry
    int32_t latency;
};

struct AaxEffectDescription {
    const char* manufacturer;
    const char* product;
    uint32_t manufacturerId;
    uint32_t productId;
    const char* category;
    Steinberg::TUID vst3PluginId;
    int32_t version;
    const char* pageFile;
    const AaxPluginDescription* plugins; // ended by an all-zero entry
};

// Copies ProcessorUID into the description each time, as the wrapper expects.
const AaxEffectDescription* getAaxEffectDescription();

} // namespace BrakmorIdentity
