/*
 * Builds bus objects and fills the host's BusInfo from them. The audio and event kinds each set
 * channelCount first, then defer to the base, which writes name, type and flags.
 */
#include "Bus.h"

#include "StringConvert.h"

namespace Steinberg::Vst {

// A null name is stored as an empty string, as in setName, so name is never built from null.
Bus::Bus(const TChar* busName, BusType type, int32 busFlags)
    : name(busName ? busName : u""), busType(type), flags(busFlags)
{
}

void Bus::setName(const TChar* newName)
{
    name = newName ? newName : u"";
}

bool Bus::getInfo(BusInfo& info)
{
    StringConvert::copyTo(std::u16string_view(name), info.name, 128);
    info.busType = busType;
    info.flags = static_cast<uint32>(flags);
    return true;
}

EventBus::EventBus(const TChar* busName, BusType type, int32 busFlags, int32 channels)
    : Bus(busName, type, busFlags), channelCount(channels)
{
}

bool EventBus::getInfo(BusInfo& info)
{
    info.channelCount = channelCount;
    return Bus::getInfo(info);
}

AudioBus::AudioBus(const TChar* busName, BusType type, int32 busFlags, SpeakerArrangement arr)
    : Bus(busName, type, busFlags), speakerArr(arr)
{
}

bool AudioBus::getInfo(BusInfo& info)
{
    info.channelCount = SpeakerArr::getChannelCount(speakerArr);
    return Bus::getInfo(info);
}

} // namespace Steinberg::Vst
