#include "Identity.h"

#include <cstring>

// "VST"/"VSE", the VST 2 ID and the name in lower case, zero-padded, taken as a GUID: the
// first 32-bit value and the next two 16-bit values are stored low byte first.
const Steinberg::TUID ProcessorUID = {'b', 'T', 'S', 'V', 'm', 'k', 'b', '3', 'r', 'a', 'k', 'm', 'o', 'r', 0, 0};
const Steinberg::TUID ControllerUID = {'b', 'E', 'S', 'V', 'm', 'k', 'b', '3', 'r', 'a', 'k', 'm', 'o', 'r', 0, 0};

namespace BrakmorIdentity {

namespace {

const AaxMidiPort kMidiIn = {"Brakmor MIDI In", 0xffff};
const AaxMidiPort kMidiOut = {"Brakmor MIDI Out", 0xffff};
const char* const kNoMeters[] = {nullptr};

const AaxPluginDescription kPlugins[] = {
    {"com.veldrinax.brakmor.mono", "Brakmor", fourCC("BRK1"), fourCC("BRX1"), 0, 1, 0, &kMidiIn, &kMidiOut, 0,
     kNoMeters, 0},
    {"com.veldrinax.brakmor.stereo", "Brakmor", fourCC("BRK2"), fourCC("BRX2"), 0, 2, 0, &kMidiIn, &kMidiOut, 0,
     kNoMeters, 0},
    {},
};

AaxEffectDescription gDescription = {
    "Veldrinax", "Brakmor", fourCC("VLDX"), fourCC("BRKT"), "Instrument", {}, 1, nullptr, kPlugins,
};

} // namespace

const AaxEffectDescription* getAaxEffectDescription()
{
    std::memcpy(gDescription.vst3PluginId, ::ProcessorUID, sizeof(Steinberg::TUID));
    return &gDescription;
}

} // namespace BrakmorIdentity
