/*
 * Bus holds the name, type, flags and active state common to every bus, and its virtual getInfo is
 * overridden by EventBus, which reports a fixed channel count, and by AudioBus, which derives the
 * count from its speaker arrangement. BusList is a vector of counted Bus pointers tagged with the
 * media type and direction it serves.
 */
#pragma once
// The buses a component declares, and the four lists that hold them.
#include "FObject.h"
#include "IComponent.h"
#include "SpeakerArrangement.h"

#include <string>
#include <vector>

namespace Steinberg::Vst {

class Bus : public FObject {
public:
    Bus(const TChar* name, BusType busType, int32 flags);

    bool isActive() const { return active; }
    // Any nonzero TBool counts as active, since hosts may pass byte values other than 1.
    void setActive(TBool state) { active = state != 0; }
    const std::u16string& getName() const { return name; }
    void setName(const TChar* newName);
    BusType getBusType() const { return busType; }
    int32 getFlags() const { return flags; }
    virtual bool getInfo(BusInfo& info);

    OBJ_METHODS(Bus, FObject)

protected:
    std::u16string name;
    BusType busType;
    int32 flags;
    // False until setActive is called, whatever the kDefaultActive flag reports to the host.
    bool active = false;
};

class EventBus : public Bus {
public:
    EventBus(const TChar* name, BusType busType, int32 flags, int32 channelCount);
    bool getInfo(BusInfo& info) override;

    OBJ_METHODS(EventBus, Bus)

private:
    int32 channelCount;
};

class AudioBus : public Bus {
public:
    AudioBus(const TChar* name, BusType busType, int32 flags, SpeakerArrangement arr);
    SpeakerArrangement getArrangement() const { return speakerArr; }
    void setArrangement(SpeakerArrangement arr) { speakerArr = arr; }
    bool getInfo(BusInfo& info) override;

    OBJ_METHODS(AudioBus, Bus)

private:
    SpeakerArrangement speakerArr;
};

class BusList : public std::vector<IPtr<Bus>> {
public:
    BusList(MediaType mediaType, BusDirection dir) : type(mediaType), direction(dir) {}
    MediaType getType() const { return type; }
    BusDirection getDirection() const { return direction; }

private:
    MediaType type;
    BusDirection direction;
};

} // namespace Steinberg::Vst
