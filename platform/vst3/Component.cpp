/*
 * Keeps the component's buses in four BusLists and answers the host's bus queries by mapping a
 * media type and direction onto one of them. The add helpers create a bus, leave its only
 * reference in the list and return a plain pointer that is valid while the list holds it.
 * Controller id, bus counts, bus info and bus activation are answered; state, IO mode and routing
 * report kNotImplemented.
 */
#include "Component.h"

#include <cstring>

namespace Steinberg::Vst {

Component::Component() = default;

Component::~Component() = default;

void Component::setControllerClass(const TUID cid)
{
    // Copies all 16 bytes of the id; getControllerClassId answers kResultFalse until this has run
    // once.
    std::memcpy(controllerClass, cid, sizeof(TUID));
    hasControllerClass = true;
}

namespace {
// Creates a B from the forwarded arguments; owned<Bus> adopts the initial reference an FObject
// starts with, so the list is the sole holder and the returned raw pointer lives only as long as
// the list entry.
template <class B, class... A>
B* addBus(BusList& list, A... args)
{
    auto* bus = new B(args...);
    list.push_back(owned<Bus>(bus));
    return bus;
}
} // namespace

AudioBus* Component::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType type, int32 flags)
{
    // The argument order differs from the public signature because the AudioBus constructor takes
    // the arrangement last.
    return addBus<AudioBus>(audioInputs, name, type, flags, arr);
}

AudioBus* Component::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType type, int32 flags)
{
    return addBus<AudioBus>(audioOutputs, name, type, flags, arr);
}

EventBus* Component::addEventInput(const TChar* name, int32 channels, BusType type, int32 flags)
{
    return addBus<EventBus>(eventInputs, name, type, flags, channels);
}

EventBus* Component::addEventOutput(const TChar* name, int32 channels, BusType type, int32 flags)
{
    return addBus<EventBus>(eventOutputs, name, type, flags, channels);
}

AudioBus* Component::getAudioInput(int32 index)
{
    // A negative or out-of-range index gives nullptr; the downcast holds as long as the audio
    // lists are filled through addAudioInput and addAudioOutput.
    return index >= 0 && index < static_cast<int32>(audioInputs.size())
               ? static_cast<AudioBus*>(audioInputs[static_cast<size_t>(index)].get())
               : nullptr;
}

AudioBus* Component::getAudioOutput(int32 index)
{
    return index >= 0 && index < static_cast<int32>(audioOutputs.size())
               ? static_cast<AudioBus*>(audioOutputs[static_cast<size_t>(index)].get())
               : nullptr;
}

tresult Component::removeAudioBusses()
{
    audioInputs.clear();
    audioOutputs.clear();
    return kResultOk;
}

tresult Component::removeEventBusses()
{
    eventInputs.clear();
    eventOutputs.clear();
    return kResultOk;
}

tresult Component::removeAllBusses()
{
    removeAudioBusses();
    removeEventBusses();
    return kResultOk;
}

tresult Component::initialize(FUnknown* context)
{
    return ComponentBase::initialize(context);
}

tresult Component::terminate()
{
    // Releases every bus before the base drops the host context and any peer.
    removeAllBusses();
    return ComponentBase::terminate();
}

tresult Component::getControllerClassId(TUID classId)
{
    if (!hasControllerClass || !classId)
        return kResultFalse;
    std::memcpy(classId, controllerClass, sizeof(TUID));
    return kResultTrue;
}

tresult Component::setIoMode(IoMode)
{
    return kNotImplemented;
}

BusList* Component::getBusList(MediaType type, BusDirection dir)
{
    // A direction other than kInput or kOutput, or a media type other than kAudio or kEvent, gives
    // nullptr, which getBusCount turns into 0 and the indexed calls into kInvalidArgument.
    if (type == kAudio)
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

int32 Component::getBusCount(MediaType type, BusDirection dir)
{
    const BusList* list = getBusList(type, dir);
    return list ? static_cast<int32>(list->size()) : 0;
}

tresult Component::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info)
{
    BusList* list = getBusList(type, dir);
    if (!list || index < 0 || index >= static_cast<int32>(list->size()))
        return kInvalidArgument;
    // Zeroed first so fields the bus kind does not write are not left over from the caller's
    // struct.
    info = {};
    info.mediaType = type;
    info.direction = dir;
    (*list)[static_cast<size_t>(index)]->getInfo(info);
    return kResultTrue;
}

tresult Component::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult Component::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    BusList* list = getBusList(type, dir);
    if (!list || index < 0 || index >= static_cast<int32>(list->size()))
        return kInvalidArgument;
    (*list)[static_cast<size_t>(index)]->setActive(state);
    return kResultTrue;
}

tresult Component::setActive(TBool)
{
    return kResultOk;
}

tresult Component::setState(IBStream*)
{
    return kNotImplemented;
}

tresult Component::getState(IBStream*)
{
    return kNotImplemented;
}

} // namespace Steinberg::Vst
