/*
 * Builds host-side objects in the shape a C host hands to a plug-in: each struct keeps a pointer
 * to its own function table as its first member, so its address is what call reads a table from,
 * and each table's functions take the object as a plain void pointer. HostObject supplies the
 * shared first three slots and the list of IDs an object answers. EventList, Queue and Changes
 * hold the events and parameter points a test feeds in or reads back, and ComponentHandler records
 * edits. RawBlock wires one of each pair, the sample buffers and a context into the byte image of
 * one process call.
 */
#pragma once
// A host's own objects as a C host hands them to a plug-in: plain structs with hand-made
// vtables (no C++ interface headers), and the byte layout of one process call.
#include "RawVst3.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace brakmor::test::raw {

// Reads a T from any byte offset through memcpy, so an unaligned offset or a type other than the
// buffer's is fine.
template <class T>
T at(const void* base, size_t offset)
{
    T v;
    std::memcpy(&v, static_cast<const char*>(base) + offset, sizeof(T));
    return v;
}

template <class T>
void put(void* base, size_t offset, T v)
{
    std::memcpy(static_cast<char*>(base) + offset, &v, sizeof(T));
}

// Self is the derived struct, so the shared slots can cast back to it and reach its own answers
// and refs.
template <class Self>
struct HostObject {
    void** vtable;
    // Counts start at one and only move up and down; rel never frees, so each object lives exactly
    // as long as its C++ owner.
    int refs = 1;
    std::vector<Id> answers;

    // Answers with the object itself for any ID in answers, counting a reference; any other ID
    // yields null and kNoInterface.
    static tresult qi(void* self, const void* iid, void** obj)
    {
        auto* me = static_cast<Self*>(self);
        for (const Id& a : me->answers)
            if (same(iid, a)) {
                ++me->refs;
                *obj = self;
                return kOk;
            }
        *obj = nullptr;
        return kNoInterface;
    }
    static uint32_t addRef(void* self) { return uint32_t(++static_cast<Self*>(self)->refs); }
    static uint32_t rel(void* self) { return uint32_t(--static_cast<Self*>(self)->refs); }
};

struct EventList : HostObject<EventList> {
    std::vector<std::array<unsigned char, 48>> events;
    int gets = 0;
    // Count, get and add read and write the same events vector, so events a plug-in adds to an
    // output list are read back directly from it.
    static int32_t count(void* self) { return int32_t(static_cast<EventList*>(self)->events.size()); }
    static tresult get(void* self, int32_t index, void* e)
    {
        auto* me = static_cast<EventList*>(self);
        // gets counts every call, in range or not.
        ++me->gets;
        if (index < 0 || size_t(index) >= me->events.size())
            return 2;
        std::memcpy(e, me->events[size_t(index)].data(), 48);
        return kOk;
    }
    static tresult add(void* self, void* e)
    {
        std::array<unsigned char, 48> raw{};
        std::memcpy(raw.data(), e, 48);
        static_cast<EventList*>(self)->events.push_back(raw);
        return kOk;
    }
    void* table[6] = {(void*)&qi, (void*)&addRef, (void*)&rel, (void*)&count, (void*)&get, (void*)&add};
    EventList()
    {
        vtable = table;
        answers = {kFUnknown, kEventList};
    }
    // Builds one raw 48-byte event: sample offset at 4, type at 18, pitch at 26; every type other
    // than 0 takes the note-off velocity slot.
    void note(uint16_t type, int16_t pitch, float velocity, int32_t offset)
    {
        std::array<unsigned char, 48> e{};
        put<int32_t>(e.data(), 4, offset);
        put<uint16_t>(e.data(), 18, type);
        put<int16_t>(e.data(), 26, pitch);
        // note-on velocity at 24+8, note-off velocity at 24+4
        put<float>(e.data(), type == 0 ? 32 : 28, velocity);
        events.push_back(e);
    }
};

struct Queue : HostObject<Queue> {
    uint32_t pid = 0;
    std::vector<std::pair<int32_t, double>> points;
    static uint32_t getId(void* self) { return static_cast<Queue*>(self)->pid; }
    static int32_t count(void* self) { return int32_t(static_cast<Queue*>(self)->points.size()); }
    // An index outside the points gives kFalse and leaves offset and value untouched.
    static tresult getPoint(void* self, int32_t index, int32_t* offset, double* value)
    {
        auto* me = static_cast<Queue*>(self);
        if (index < 0 || size_t(index) >= me->points.size())
            return kFalse;
        *offset = me->points[size_t(index)].first;
        *value = me->points[size_t(index)].second;
        return kOk;
    }
    // Appends; the new point's index is the count before it, so the first point gets 0.
    static tresult addPoint(void* self, int32_t offset, double value, int32_t* index)
    {
        auto* me = static_cast<Queue*>(self);
        *index = int32_t(me->points.size());
        me->points.emplace_back(offset, value);
        return kOk;
    }
    void* table[7] = {(void*)&qi,    (void*)&addRef,   (void*)&rel,     (void*)&getId,
                      (void*)&count, (void*)&getPoint, (void*)&addPoint};
    Queue()
    {
        vtable = table;
        answers = {kFUnknown, kParamValueQueue};
    }
};

struct Changes : HostObject<Changes> {
    // Changes owns these queues: each is created in addData and deleted in the destructor,
    // whatever its reference count.
    std::vector<Queue*> queues;
    ~Changes()
    {
        for (Queue* q : queues)
            delete q;
    }
    static int32_t count(void* self) { return int32_t(static_cast<Changes*>(self)->queues.size()); }
    static void* getData(void* self, int32_t index)
    {
        auto* me = static_cast<Changes*>(self);
        // An index out of range gives null instead of a queue.
        return index >= 0 && size_t(index) < me->queues.size() ? me->queues[size_t(index)] : nullptr;
    }
    static void* addData(void* self, const uint32_t* pid, int32_t* index)
    {
        auto* me = static_cast<Changes*>(self);
        *index = int32_t(me->queues.size());
        me->queues.push_back(new Queue);
        me->queues.back()->pid = *pid;
        return me->queues.back();
    }
    void* table[6] = {(void*)&qi, (void*)&addRef, (void*)&rel, (void*)&count, (void*)&getData, (void*)&addData};
    Changes()
    {
        vtable = table;
        answers = {kFUnknown, kParameterChanges};
    }
    // Returns the first queue with that pid; later queues for the same pid are not reached.
    Queue* find(uint32_t pid)
    {
        for (Queue* q : queues)
            if (q->pid == pid)
                return q;
        return nullptr;
    }
    // Each call adds a new queue with one point at offset 0, even for a pid already present; two
    // calls for pid 7 leave two queues, and find(7) sees the first.
    void set(uint32_t pid, double value)
    {
        int32_t index = 0;
        static_cast<Queue*>(addData(this, &pid, &index))->points.emplace_back(0, value);
    }
};

// The host's end of a controller's edits (IComponentHandler): each call is kept.
struct ComponentHandler : HostObject<ComponentHandler> {
    struct Edit {
        char what; // 'b'egin, 'p'erform, 'e'nd
        uint32_t id;
        double value;
    };
    std::vector<Edit> edits;
    static tresult begin(void* self, uint32_t id)
    {
        static_cast<ComponentHandler*>(self)->edits.push_back({'b', id, 0.0});
        return kOk;
    }
    static tresult perform(void* self, uint32_t id, double value)
    {
        static_cast<ComponentHandler*>(self)->edits.push_back({'p', id, value});
        return kOk;
    }
    static tresult end(void* self, uint32_t id)
    {
        static_cast<ComponentHandler*>(self)->edits.push_back({'e', id, 0.0});
        return kOk;
    }
    // Accepted without being recorded in edits.
    static tresult restart(void*, int32_t) { return kOk; }
    void* table[7] = {(void*)&qi,      (void*)&addRef, (void*)&rel,    (void*)&begin,
                      (void*)&perform, (void*)&end,    (void*)&restart};
    ComponentHandler()
    {
        vtable = table;
        answers = {kFUnknown, kComponentHandler};
    }
};

// One process call as a host lays it out: one stereo output bus, parameter changes and
// events both ways, and a process context (state word 0 until the caller sets it).
struct RawBlock {
    // The body runs after every member is built, so the addresses it stores already point at live
    // buffers and lists.
    explicit RawBlock(int32_t samples) : left(size_t(samples)), right(size_t(samples))
    {
        // Matches the two entries of channels.
        put<int32_t>(out, 0, 2);
        put<uint64_t>(out, 8, ~0ull);
        put<float**>(out, 16, channels);
        put<int32_t>(data, 8, samples);
        put<int32_t>(data, 16, 1); // one output bus
        put<void*>(data, 32, out);
        put<void*>(data, 40, &inChanges);
        put<void*>(data, 48, &outChanges);
        put<void*>(data, 56, &inEvents);
        put<void*>(data, 64, &outEvents);
        put<void*>(data, 72, context);
    }
    // Copies are forbidden because data, out and channels hold addresses of this object's own
    // members and buffers; a copy would still point at the original.
    RawBlock(const RawBlock&) = delete;
    RawBlock& operator=(const RawBlock&) = delete;

    std::vector<float> left, right;
    // left and right are declared first, so they are sized before these pointers are taken; they
    // are never resized, so the pointers stay valid.
    float* channels[2] = {left.data(), right.data()};
    unsigned char out[24] = {};      // AudioBusBuffers
    unsigned char context[112] = {}; // ProcessContext
    Changes inChanges, outChanges;
    EventList inEvents, outEvents;
    unsigned char data[80] = {}; // ProcessData
};

} // namespace brakmor::test::raw
