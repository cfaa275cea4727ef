/*
 * Declares the processor-side component interface and the records it fills for bus and routing
 * queries, with static checks that pin those records to fixed byte offsets.
 */
#pragma once
// The processor component interface and its bus records.
#include "IBStream.h"
#include "IPluginBase.h"

namespace Steinberg::Vst {

enum MediaTypes : int32 { kAudio = 0, kEvent = 1, kNumMediaTypes = 2 };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum IoModes : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

struct BusInfo {
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;

    // Bits OR-ed together into flags.
    enum BusFlags : uint32 { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };
};

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

// The host asks this interface for bus counts and bus details per media type and direction,
// switches buses and the component on or off, and moves its state through a stream;
// getControllerClassId names the separate controller class.
class IComponent : public IPluginBase {
public:
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;

    BRAKMOR_DECLARE_IID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
};

} // namespace Steinberg::Vst

#include <cstddef>
// The sizes follow from the fields: three 4-byte fields take 12 bytes, the 128-unit name adds 256
// to reach 268, then busType and flags end at 276.
static_assert(sizeof(Steinberg::Vst::BusInfo) == 276 && alignof(Steinberg::Vst::BusInfo) == 4);
static_assert(offsetof(Steinberg::Vst::BusInfo, direction) == 4);
static_assert(offsetof(Steinberg::Vst::BusInfo, channelCount) == 8);
static_assert(offsetof(Steinberg::Vst::BusInfo, name) == 12);
static_assert(offsetof(Steinberg::Vst::BusInfo, busType) == 268);
static_assert(offsetof(Steinberg::Vst::BusInfo, flags) == 272);
// RoutingInfo is three int32 fields, 12 bytes.
static_assert(sizeof(Steinberg::Vst::RoutingInfo) == 12);
static_assert(offsetof(Steinberg::Vst::RoutingInfo, busIndex) == 4);
static_assert(offsetof(Steinberg::Vst::RoutingInfo, channel) == 8);
