/*
 * Declares a processor component that keeps its buses in four lists, one per media type and
 * direction, and records the edit controller class the host should pair with it. Subclasses
 * declare buses through the add methods and the IComponent queries read those lists. Interface
 * lookup answers IComponent itself and hands every other id to ComponentBase.
 */
#pragma once
// A processor component with its four bus lists and the controller class it names.
#include "Bus.h"
#include "ComponentBase.h"
#include "IComponent.h"

namespace Steinberg::Vst {

class Component : public ComponentBase, public IComponent {
public:
    Component();
    ~Component() override;

    void setControllerClass(const TUID cid);

    // The defaults make a main bus reported to the host as default-active; the bus object itself
    // still starts inactive until activateBus.
    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType type = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType type = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    // An event bus reports 16 channels unless another count is given.
    EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType type = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventOutput(const TChar* name, int32 channels = 16, BusType type = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    AudioBus* getAudioInput(int32 index);
    AudioBus* getAudioOutput(int32 index);
    tresult removeAudioBusses();
    tresult removeEventBusses();
    tresult removeAllBusses();

    // IPluginBase
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // IComponent
    tresult getControllerClassId(TUID classId) override;
    tresult setIoMode(IoMode mode) override;
    int32 getBusCount(MediaType type, BusDirection dir) override;
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info) override;
    tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult setActive(TBool state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;

    OBJ_METHODS(Component, ComponentBase)
    REFCOUNT_METHODS(ComponentBase)
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponent)
    END_DEFINE_INTERFACES(ComponentBase)

protected:
    BusList* getBusList(MediaType type, BusDirection dir);

    // Meaningful only while hasControllerClass is true.
    TUID controllerClass = {};
    bool hasControllerClass = false;
    // Each list carries type and direction tags matching the slot getBusList returns it for.
    BusList audioInputs{kAudio, kInput};
    BusList audioOutputs{kAudio, kOutput};
    BusList eventInputs{kEvent, kInput};
    BusList eventOutputs{kEvent, kOutput};
};

} // namespace Steinberg::Vst
