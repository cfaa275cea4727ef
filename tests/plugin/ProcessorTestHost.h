/*
 * Fake host-side objects that let a test call a processor's process directly, with no host
 * running. ParamChanges hands out and owns one ValueQueue per parameter id, EventList stores note
 * events as plain values, and Block builds one of each list for both directions. Block wires these
 * lists into a ProcessData, together with an output bus over its own sample buffers and a
 * ProcessContext. Tests fill the input lists before a process call and read the output lists
 * afterwards through the public fields. The ProcessData and bus point into the Block's own
 * members, so a copy of a Block would still point into the original.
 */
#pragma once
// Host-side block objects for driving the processor in-process: parameter queues, event
// lists and a block with a process context.
#include "FObject.h"
#include "IAudioProcessor.h"

#include <memory>
#include <vector>

namespace proctest {

using namespace Steinberg;
using namespace Steinberg::Vst;

class ValueQueue : public FObject, public IParamValueQueue {
public:
    // Points are kept in insertion order, with no sorting by offset and no merging of duplicate
    // offsets.
    explicit ValueQueue(ParamID pid) : id(pid) {}
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return int32(points.size()); }
    tresult getPoint(int32 index, int32& offset, ParamValue& value) override
    {
        // An out-of-range index returns kResultFalse and leaves offset and value as the caller
        // passed them.
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        offset = points[size_t(index)].first;
        value = points[size_t(index)].second;
        return kResultOk;
    }
    tresult addPoint(int32 offset, ParamValue value, int32& index) override
    {
        // The new point's index is the count before the append, so the first point gets 0. The
        // call always succeeds, even for an offset earlier than the last point.
        index = getPointCount();
        points.emplace_back(offset, value);
        return kResultOk;
    }
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IParamValueQueue)
    END_DEFINE_INTERFACES(FObject)

    ParamID id;
    // Each pair is a sample offset and its normalized value.
    std::vector<std::pair<int32, ParamValue>> points;
};

class ParamChanges : public FObject, public IParameterChanges {
public:
    int32 getParameterCount() override { return int32(queues.size()); }
    IParamValueQueue* getParameterData(int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? queues[size_t(index)].get() : nullptr;
    }
    // A repeated pid returns the queue that already exists, with its index, so each id added
    // through this method gets one queue.
    IParamValueQueue* addParameterData(const ParamID& pid, int32& index) override
    {
        // While refuseAdds is set, the call fails as a full host list would, and index is left
        // unchanged.
        if (refuseAdds)
            return nullptr;
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i]->id == pid) {
                index = int32(i);
                return queues[i].get();
            }
        index = getParameterCount();
        queues.push_back(owned(new ValueQueue(pid)));
        return queues.back().get();
    }
    ValueQueue* find(ParamID pid)
    {
        for (auto& q : queues)
            if (q->id == pid)
                return q.get();
        return nullptr;
    }
    // Puts the values ten samples apart, starting at offset 0. For example, {0.2, 0.7} becomes the
    // points (0, 0.2) and (10, 0.7).
    void add(ParamID pid, std::vector<double> values)
    {
        int32 index = 0;
        auto* q = static_cast<ValueQueue*>(addParameterData(pid, index));
        for (size_t i = 0; i < values.size(); ++i)
            q->points.emplace_back(int32(i * 10), values[i]);
    }
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IParameterChanges)
    END_DEFINE_INTERFACES(FObject)

    std::vector<IPtr<ValueQueue>> queues;
    bool refuseAdds = false;
};

class EventList : public FObject, public IEventList {
public:
    int32 getEventCount() override { return int32(events.size()); }
    tresult getEvent(int32 index, Event& e) override
    {
        // Out-of-range reads return kInvalidArgument here, where ValueQueue::getPoint returns
        // kResultFalse.
        if (index < 0 || index >= getEventCount())
            return kInvalidArgument;
        e = events[size_t(index)];
        return kResultOk;
    }
    tresult addEvent(Event& e) override
    {
        events.push_back(e);
        return kResultOk;
    }
    void noteOn(int16 pitch, float velocity, int32 offset = 0)
    {
        // Fields in NoteOnEvent order: channel 0, the pitch, no tuning, the velocity, length 0 and
        // noteId -1.
        Event e{};
        e.type = Event::kNoteOnEvent;
        e.sampleOffset = offset;
        e.noteOn = {0, pitch, 0.0f, velocity, 0, -1};
        events.push_back(e);
    }
    void noteOff(int16 pitch, float velocity, int32 offset = 0)
    {
        Event e{};
        e.type = Event::kNoteOffEvent;
        e.sampleOffset = offset;
        // Fields in NoteOffEvent order: channel 0, the pitch, the velocity, noteId -1 and no
        // tuning.
        e.noteOff = {0, pitch, velocity, -1, 0.0f};
        events.push_back(e);
    }
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IEventList)
    END_DEFINE_INTERFACES(FObject)

    std::vector<Event> events;
};

// One stereo block with every host list attached.
struct Block {
    // Every sample starts at 9.0f, so any sample the processor never writes still holds that value
    // afterwards.
    explicit Block(int32 n, int32 channels = 2) : samples(size_t(channels), std::vector<float>(size_t(n), 9.0f))
    {
        // The pointers are taken after every channel vector has its final size, and nothing
        // resizes those vectors later, so the pointers stay valid.
        for (auto& s : samples)
            pointers.push_back(s.data());
        bus.numChannels = channels;
        // All bits set marks every channel as silent until the processor clears them.
        bus.silenceFlags = ~uint64(0);
        bus.channelBuffers32 = pointers.data();
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = n;
        // There is one output bus and no input bus, because numInputs keeps its zero from
        // value-initialisation.
        data.numOutputs = 1;
        data.outputs = &bus;
        data.inputParameterChanges = inChanges;
        data.outputParameterChanges = outChanges;
        data.inputEvents = inEvents;
        data.outputEvents = outEvents;
        // Only the tempo is flagged valid. The time signature and sample rate are filled in, but
        // no state bit declares them.
        context.state = ProcessContext::kTempoValid;
        context.tempo = 120.0;
        context.sampleRate = 44100.0;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
        data.processContext = &context;
    }

    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
    AudioBusBuffers bus{};
    IPtr<ParamChanges> inChanges = owned(new ParamChanges);
    IPtr<ParamChanges> outChanges = owned(new ParamChanges);
    IPtr<EventList> inEvents = owned(new EventList);
    IPtr<EventList> outEvents = owned(new EventList);
    ProcessContext context{};
    ProcessData data{};
};

} // namespace proctest
