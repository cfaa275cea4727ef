/*
 * Presents a VST3 component and its edit controller to a VST 2 host as one AudioEffectX synth with
 * a stereo output. create builds the pair from a factory and wires them together. The host's
 * dispatcher calls then split in two: opcodes that may come from the audio thread pass straight
 * through, and all others run under one module-wide recursive lock inside a
 * ModuleRunLoop::WrappedScope. Parameter values live in atomic floats indexed like ids, with
 * per-index flags toProcessor and toController; processReplacing drains the first into the block's
 * input changes, and user-interface calls drain the second into the controller. Work that would
 * move an open editor from another thread waits in waitingForEditor until the editor's thread
 * calls in.
 */
#include "Vst2Wrapper.h"

#include "FObject.h"
#include "IHostApplication.h"
#include "IPlugView.h"
#include "MemoryStream.h"
#include "ModuleRunLoop.h"
#include "StringConvert.h"
#include "Vst2PlugViewEditor.h"
#include "Vst2RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace Steinberg::Vst {

namespace {

constexpr int32_t kMidiControllers = 130; // 0..127, aftertouch 128, pitch bend 129
constexpr int32_t kMidiChannels = 16;
constexpr int32_t kNameBytes = 31; // what hosts accept for parameter strings
constexpr int32_t kNoParameter = -1;

// Bytes of s that fit into maxBytes without cutting a UTF-8 sequence.
size_t utf8Fit(std::string_view s, size_t maxBytes)
{
    // A string that fits is returned whole without scanning. Otherwise, for "aé" (bytes 61 C3 A9)
    // with maxBytes 2, s[2] is a continuation byte, so n steps back to 1 and only "a" is kept.
    if (s.size() <= maxBytes)
        return s.size();
    size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// out must hold maxBytes + 1 bytes, because the terminator lands at out[n] and n can equal
// maxBytes.
void copyText(std::string_view s, char* out, size_t maxBytes)
{
    const size_t n = utf8Fit(s, maxBytes);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

std::string utf8(const String128 text)
{
    return StringConvert::toUtf8(text, 128);
}

// The wrapper's own chunk: the component state and the controller state, each with its size.
constexpr char kChunkTag[4] = {'B', 'k', 'W', '2'};
constexpr int32_t kChunkVersion = 1;

// Little-endian, low byte first: 258 is written as 02 01 00 00.
void putInt32(std::vector<char>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((uint32_t(v) >> (8 * i)) & 0xFF));
}

// Reads back what putInt32 wrote and advances pos by 4; with fewer than four bytes left, pos and v
// stay untouched and false is returned.
bool getInt32(const char* data, int64_t size, int64_t& pos, int32_t& v)
{
    if (size - pos < 4)
        return false;
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<unsigned char>(data[pos + i]);
    v = static_cast<int32_t>(u);
    pos += 4;
    return true;
}

// Every instance of the module takes turns through one lock: the run loop that their idle
// calls tick runs the timers of all of them. Recursive, as a host may call in again from a
// callback of ours on the same thread. The audio thread never takes it. Whoever holds it
// works for this form: what it makes registers on this form's run loops only, never on a
// VST3 host's in the same process.
std::recursive_mutex& userInterfaceLock()
{
    // A function-local static, so the lock exists before any instance's first call reaches it.
    static std::recursive_mutex lock;
    return lock;
}

// The threads with an open editor of this module, one entry per editor; the run loop runs
// the editors' timers, so only these threads tick it while any editor is open.
std::vector<std::thread::id>& editorThreads()
{
    // Read and changed only by callers that hold userInterfaceLock.
    static std::vector<std::thread::id> threads;
    return threads;
}

// Only one entry is removed, so a thread with two open editors keeps ticking the loop until both
// have closed.
void forgetEditorThread(std::thread::id thread)
{
    auto& threads = editorThreads();
    if (auto it = std::find(threads.begin(), threads.end(), thread); it != threads.end())
        threads.erase(it);
}

} // namespace

// The host application as the two VST3 objects see it; it also offers the run loop.
class Vst2Wrapper::HostContext : public FObject, public IHostApplication {
public:
    explicit HostContext(Vst2Wrapper& w) : wrapper(w) {}

    tresult getName(String128 name) override
    {
        const std::string host = wrapper.hostName();
        // An empty product string is reported as no name rather than as an empty one.
        if (host.empty())
            return kResultFalse;
        StringConvert::copyTo(std::string_view(host), name, 128);
        return kResultOk;
    }
    // Messages are made by the components themselves.
    tresult createInstance(TUID, TUID, void** obj) override
    {
        // No object is made; obj is cleared so the caller cannot use a stale pointer.
        if (obj)
            *obj = nullptr;
        return kResultFalse;
    }

    tresult queryInterface(const TUID _iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        // Components that ask their host context for IRunLoop get the module's shared loop, the
        // same one the editor's Frame returns.
        if (iidEqual(_iid, Linux::IRunLoop::iid))
            return Vst2RunLoop::instance().queryInterface(_iid, obj);
        if (answerInterface<IHostApplication>(this, _iid, obj))
            return kResultOk;
        return FObject::queryInterface(_iid, obj);
    }
    REFCOUNT_METHODS(FObject)

private:
    Vst2Wrapper& wrapper;
};

// The controller's edits become the host's automation.
class Vst2Wrapper::ComponentHandler : public FObject, public IComponentHandler {
public:
    explicit ComponentHandler(Vst2Wrapper& w) : wrapper(w) {}

    tresult beginEdit(ParamID id) override
    {
        // Begin and end edits carry no value; controllerEdit passes their opcode to the host with
        // the parameter's index.
        wrapper.controllerEdit(id, 0.0, audioMasterBeginEdit);
        return kResultOk;
    }
    tresult performEdit(ParamID id, ParamValue value) override
    {
        wrapper.controllerEdit(id, value, audioMasterAutomate);
        return kResultOk;
    }
    tresult endEdit(ParamID id) override
    {
        wrapper.controllerEdit(id, 0.0, audioMasterEndEdit);
        return kResultOk;
    }
    tresult restartComponent(int32 flags) override
    {
        wrapper.controllerRestart(flags);
        return kResultOk;
    }

    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    Vst2Wrapper& wrapper;
};

// The processor's peer in place of the controller, as a VST3 host's connection proxy: its
// messages move the open editor, so they reach the controller on the editor's thread.
class Vst2Wrapper::MessageRelay : public FObject, public IConnectionPoint {
public:
    explicit MessageRelay(Vst2Wrapper& w) : wrapper(&w) {}

    // The relay keeps no peer: connect only checks the pointer, and notify forwards to the wrapper
    // rather than to the connected object.
    tresult connect(IConnectionPoint* other) override { return other ? kResultOk : kInvalidArgument; }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage* message) override
    {
        if (!message)
            return kInvalidArgument;
        // The processor may send from any thread, and messageFromProcessor touches
        // waitingForEditor, which this lock guards.
        std::lock_guard lock(userInterfaceLock());
        ModuleRunLoop::WrappedScope wrapped;
        // After detach the pointer is null, so a message that arrives during or after the
        // wrapper's destruction is refused.
        if (!wrapper)
            return kResultFalse;
        return wrapper->messageFromProcessor(message);
    }
    void detach()
    {
        std::lock_guard lock(userInterfaceLock());
        ModuleRunLoop::WrappedScope wrapped;
        // Taking the same lock makes detach wait for any notify in flight, so none is still inside
        // the wrapper when this returns.
        wrapper = nullptr;
    }

    DEFINE_INTERFACES
    DEF_INTERFACE(IConnectionPoint)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    Vst2Wrapper* wrapper;
};

// Parameter changes of one block in fixed storage: nothing is allocated on the audio thread.
class Vst2Wrapper::ParameterChanges : public IParameterChanges {
public:
    // Each block holds up to 64 distinct parameters with 32 points each; past that, a new
    // parameter is dropped and further points overwrite the last one.
    static constexpr int32_t kQueues = 64;
    static constexpr int32_t kPoints = 32;

    class Queue : public IParamValueQueue {
    public:
        ParamID getParameterId() override { return id; }
        int32 getPointCount() override { return count; }
        tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override
        {
            if (index < 0 || index >= count)
                return kResultFalse;
            sampleOffset = offsets[index];
            value = values[index];
            return kResultOk;
        }
        // A full queue keeps its last point the newest value.
        tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override
        {
            // With 32 points held, a 33rd replaces the offset and value at index 31 and reports
            // that index; count stays 32.
            if (count == kPoints) {
                index = count - 1;
            } else {
                index = count++;
            }
            offsets[index] = sampleOffset;
            values[index] = value;
            return kResultOk;
        }
        tresult queryInterface(const TUID _iid, void** obj) override
        {
            if (iidEqual(_iid, FUnknown::iid) || iidEqual(_iid, IParamValueQueue::iid)) {
                *obj = this;
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }
        // Counting does nothing here: queues live inside their ParameterChanges, which the wrapper
        // owns.
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }

        ParamID id = 0;
        int32 count = 0;
        int32 offsets[kPoints] = {};
        ParamValue values[kPoints] = {};
    };

    int32 getParameterCount() override { return used; }
    IParamValueQueue* getParameterData(int32 index) override
    {
        return index >= 0 && index < used ? &queues[index] : nullptr;
    }
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override
    {
        // A linear search keeps each parameter in one queue per block, so repeated changes to one
        // id add points instead of queues.
        for (int32 i = 0; i < used; ++i)
            if (queues[i].id == id) {
                index = i;
                return &queues[i];
            }
        // The 65th distinct id gets null, and add then drops its change.
        if (used == kQueues)
            return nullptr;
        index = used;
        Queue& q = queues[used++];
        q.id = id;
        // A reused slot still holds old points; resetting count is what empties it.
        q.count = 0;
        return &q;
    }
    tresult queryInterface(const TUID _iid, void** obj) override
    {
        if (iidEqual(_iid, FUnknown::iid) || iidEqual(_iid, IParameterChanges::iid)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    void add(ParamID id, int32 offset, ParamValue value)
    {
        int32 index = 0;
        if (IParamValueQueue* q = addParameterData(id, index))
            q->addPoint(offset, value, index);
    }
    // Only the counter is reset; queue contents are overwritten when slots are reused.
    void clear() { used = 0; }

private:
    Queue queues[kQueues];
    int32 used = 0;
};

// A fixed-size event list for one block; kMaxEvents bounds the events it accepts, and
// processReplacing also stops its MIDI output at kMaxEvents.
class Vst2Wrapper::EventList : public IEventList {
public:
    int32 getEventCount() override { return count; }
    tresult getEvent(int32 index, Event& e) override
    {
        if (index < 0 || index >= count)
            return kInvalidArgument;
        e = events[index];
        return kResultOk;
    }
    tresult addEvent(Event& e) override
    {
        // A full list refuses the event with kOutOfMemory; processEvents ignores the result, so
        // notes past the limit in one block are dropped.
        if (count == kMaxEvents)
            return kOutOfMemory;
        events[count++] = e;
        return kResultOk;
    }
    tresult queryInterface(const TUID _iid, void** obj) override
    {
        if (iidEqual(_iid, FUnknown::iid) || iidEqual(_iid, IEventList::iid)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    void clear() { count = 0; }

private:
    Event events[kMaxEvents] = {};
    int32 count = 0;
};

// The base is given one program and paramCount parameters; create passes 0, and setUp sets
// numParams once the controller's parameters are known.
Vst2Wrapper::Vst2Wrapper(audioMasterCallback master, int32_t paramCount)
    : AudioEffectX(master, 1, paramCount),
      inputChanges(new ParameterChanges),
      outputChanges(new ParameterChanges),
      inputEvents(new EventList),
      outputEvents(new EventList)
{
    // Every channel and controller pair starts unmapped until readMidiMapping fills the table.
    midiMap.reset(new std::atomic<int32_t>[kMidiChannels * kMidiControllers]);
    for (int32_t i = 0; i < kMidiChannels * kMidiControllers; ++i)
        midiMap[i] = kNoParameter;
    // Each slot of outEvents points at its own VstMidiEvent in outMidi once and for all, so
    // processReplacing only fills events and sets numEvents, with no allocation on the audio
    // thread.
    for (int32_t i = 0; i < kMaxEvents; ++i)
        outEvents.events[i] = reinterpret_cast<VstEvent*>(&outMidi[size_t(i)]);
}

Vst2Wrapper* Vst2Wrapper::create(IPluginFactory* factory, const TUID processorCid, int32_t vst2UniqueId,
                                 audioMasterCallback audioMaster)
{
    if (!factory || !audioMaster)
        return nullptr;
    // Another instance's idle may tick the run loop that this one's processor joins.
    std::lock_guard lock(userInterfaceLock());
    ModuleRunLoop::WrappedScope wrapped;
    auto* wrapper = new Vst2Wrapper(audioMaster, 0);
    // An exception from the plug-in during setUp is swallowed. A failed or throwing set-up deletes
    // the half-built wrapper, and its destructor takes the recursive lock again on this same
    // thread.
    try {
        if (wrapper->setUp(factory, processorCid, vst2UniqueId))
            return wrapper;
    } catch (...) {
    }
    delete wrapper;
    return nullptr;
}

bool Vst2Wrapper::setUp(IPluginFactory* factory, const TUID processorCid, int32_t uniqueId)
{
    // Both are made first, so the destructor can release them whichever later step fails.
    hostContext = new HostContext(*this);
    handler = new ComponentHandler(*this);

    PFactoryInfo factoryInfo{};
    // The factory's vendor is a fallback; a matching class with a non-empty vendor replaces it.
    if (factory->getFactoryInfo(&factoryInfo) == kResultOk)
        vendor.assign(factoryInfo.vendor, strnlen(factoryInfo.vendor, sizeof(factoryInfo.vendor)));
    FUnknownPtr<IPluginFactory2> factory2(factory);
    // Only a factory offering IPluginFactory2 supplies the name and version; through the older
    // interface alone, effectName stays empty.
    for (int32 i = 0, n = factory->countClasses(); factory2 && i < n; ++i) {
        PClassInfo2 info{};
        if (factory2->getClassInfo2(i, &info) != kResultOk || !iidEqual(info.cid, processorCid))
            continue;
        effectName.assign(info.name, strnlen(info.name, sizeof(info.name)));
        if (info.vendor[0])
            vendor.assign(info.vendor, strnlen(info.vendor, sizeof(info.vendor)));
        // "1.3.0.1" reads as 1301.
        for (const char* c = info.version; *c && c < info.version + sizeof(info.version); ++c)
            if (*c >= '0' && *c <= '9')
                vendorVersion = vendorVersion * 10 + (*c - '0');
    }

    void* obj = nullptr;
    if (factory->createInstance(processorCid, IComponent::iid, &obj) != kResultOk || !obj)
        return false;
    component = owned(static_cast<IComponent*>(obj));
    // The component is initialized with the HostContext, which answers IHostApplication and
    // IRunLoop.
    if (component->initialize(hostContext->unknownCast()) != kResultOk)
        return false;
    processor = FUnknownPtr<IAudioProcessor>(component);
    if (!processor)
        return false;

    TUID controllerCid{};
    // A controller that is missing, cannot be made or fails to initialize makes set-up fail, since
    // the editor, parameters and MIDI mapping all come from it.
    if (component->getControllerClassId(controllerCid) == kResultOk) {
        obj = nullptr;
        if (factory->createInstance(controllerCid, IEditController::iid, &obj) == kResultOk && obj) {
            controller = owned(static_cast<IEditController*>(obj));
            if (controller->initialize(hostContext->unknownCast()) != kResultOk)
                controller.reset();
        }
    }
    if (!controller)
        return false;
    // From here the controller's edits arrive through ComponentHandler and become host automation.
    controller->setComponentHandler(handler);
    // The controller's own view, opened in the host's window on effEditOpen.
    setEditor(new Vst2PlugViewEditor(this, controller));

    componentConnection = FUnknownPtr<IConnectionPoint>(component);
    controllerConnection = FUnknownPtr<IConnectionPoint>(controller);
    // Only when both sides offer IConnectionPoint: the component talks to the relay, which routes
    // its messages through messageFromProcessor, while the controller reaches the component
    // directly.
    if (componentConnection && controllerConnection) {
        relay = new MessageRelay(*this);
        componentConnection->connect(relay);
        controllerConnection->connect(componentConnection);
    }

    // The controller starts from the processor's state, as a VST3 host would make it.
    MemoryStream state;
    if (component->getState(&state) == kResultOk) {
        // The stream is rewound because getState leaves its position at the end of what it wrote.
        state.seek(0, IBStream::kIBSeekSet);
        controller->setComponentState(&state);
    }

    // At most kMaxParameters are exposed, and a parameter whose info cannot be read is skipped, so
    // ids can be shorter than count.
    const int32 count = std::min<int32>(controller->getParameterCount(), kMaxParameters);
    ids.clear();
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk)
            ids.push_back(info.id);
    }
    const size_t n = ids.size();
    // values, toProcessor and toController are sized to ids and share its indexes; every lookup by
    // host index is checked against ids.size().
    values.reset(new std::atomic<float>[n]);
    toProcessor.reset(new std::atomic<uint8_t>[n]);
    toController.reset(new std::atomic<uint8_t>[n]);
    for (size_t i = 0; i < n; ++i) {
        values[i] = static_cast<float>(controller->getParamNormalized(ids[i]));
        toProcessor[i] = 0;
        toController[i] = 0;
    }
    // It must run after ids is filled, since it keeps only assignments to parameters found in ids.
    readMidiMapping();

    SpeakerArrangement stereo = SpeakerArr::kStereo;
    // One stereo output bus and no audio input; the event buses carry MIDI in both directions.
    processor->setBusArrangements(nullptr, 0, &stereo, 1);
    component->activateBus(kAudio, kOutput, 0, true);
    component->activateBus(kEvent, kInput, 0, true);
    component->activateBus(kEvent, kOutput, 0, true);

    // numParams follows ids, so the host's parameter indexes 0 to numParams - 1 are exactly the
    // indexes of ids.
    numParams = int32_t(n);
    cEffect.numParams = numParams;
    setNumInputs(0);
    setNumOutputs(2);
    setUniqueID(uniqueId);
    cEffect.version = vendorVersion;
    isSynth();
    canProcessReplacing();
    programsAreChunks();
    return true;
}

Vst2Wrapper::~Vst2Wrapper()
{
    // Tearing down under the lock keeps other instances' idle calls from ticking the shared loop
    // while this instance's objects go away.
    std::lock_guard lock(userInterfaceLock());
    ModuleRunLoop::WrappedScope wrapped;
    // A host may close the plug-in with its editor still open: the view goes before the controller.
    setEditor(nullptr);
    // An editor left open still has its thread listed; removing it here lets other threads tick
    // the loop again.
    if (editorOpen) {
        forgetEditorThread(editorThread);
        editorOpen = false;
    }
    // Queued controller work is dropped, not run, as every piece of it captures this wrapper.
    waitingForEditor.clear();
    // Processing stops before the connections are undone and the objects terminated.
    if (active)
        suspend();
    // Detaching first makes any later processor message fail in the relay instead of reaching this
    // wrapper.
    if (relay)
        relay->detach();
    if (componentConnection && controllerConnection) {
        componentConnection->disconnect(relay);
        controllerConnection->disconnect(componentConnection);
    }
    if (relay)
        relay->release();
    relay = nullptr;
    componentConnection.reset();
    controllerConnection.reset();
    // The handler is cleared before the controller terminates, so terminate cannot report edits to
    // a wrapper being destroyed; the controller goes before the component.
    if (controller) {
        controller->setComponentHandler(nullptr);
        controller->terminate();
    }
    if (component)
        component->terminate();
    processor.reset();
    controller.reset();
    component.reset();
    if (handler)
        handler->release();
    if (hostContext)
        hostContext->release();
}

std::string Vst2Wrapper::hostName()
{
    // The buffer starts zeroed and its last byte is forced to zero, so a host that writes nothing
    // yields an empty name and the name is at most 255 bytes.
    char text[256] = {};
    callHost(audioMasterGetProductString, 0, 0, text);
    text[sizeof(text) - 1] = 0;
    return text;
}

// A linear search over ids; an id not exposed to the host gives -1.
int32_t Vst2Wrapper::indexOf(ParamID id) const
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return int32_t(i);
    return -1;
}

// midiMap[channel * 130 + cc] holds a parameter id or kNoParameter, so channel 2, controller 7
// lands in slot 267. Only bus 0 is asked, and a mapping to a parameter missing from ids is stored
// as unmapped.
void Vst2Wrapper::readMidiMapping()
{
    FUnknownPtr<IMidiMapping> mapping(controller);
    for (int32_t channel = 0; channel < kMidiChannels; ++channel)
        for (int32_t cc = 0; cc < kMidiControllers; ++cc) {
            ParamID id = 0;
            const bool mapped = mapping && mapping->getMidiControllerAssignment(0, int16(channel), CtrlNumber(cc),
                                                                                id) == kResultOk;
            midiMap[channel * kMidiControllers + cc] = mapped && indexOf(id) >= 0 ? int32_t(id) : kNoParameter;
        }
}

// exchange clears each flag as its value is pushed, so a flag raised by the audio thread just
// after stays set for the next call.
void Vst2Wrapper::syncController()
{
    if (!controller || !mayMoveEditor())
        return;
    for (size_t i = 0; i < ids.size(); ++i)
        if (toController[i].exchange(0))
            controller->setParamNormalized(ids[i], values[i].load());
}

bool Vst2Wrapper::mayMoveEditor() const
{
    // With no editor open, any user-interface thread may drive the controller; with one open, only
    // the thread that opened it may.
    return !editorOpen || std::this_thread::get_id() == editorThread;
}

void Vst2Wrapper::runForController(std::function<void()> work)
{
    // Work queues behind earlier work even on the editor's thread, so controller calls keep the
    // order in which they were requested.
    if (mayMoveEditor() && waitingForEditor.empty())
        work();
    else
        waitingForEditor.push_back(std::move(work));
}

void Vst2Wrapper::catchUpController()
{
    // On any other thread nothing runs; the queue waits for the editor's thread or for the editor
    // to close.
    if (!mayMoveEditor())
        return;
    // What a piece of work sends on joins the end and runs in this same loop.
    while (!waitingForEditor.empty()) {
        // The front is moved out before it is erased, so work that pushes onto the queue cannot
        // disturb the function being run.
        std::function<void()> work = std::move(waitingForEditor.front());
        waitingForEditor.erase(waitingForEditor.begin());
        work();
    }
    // Flags are applied after queued work, so values set by the host since a queued restore
    // override the restored ones.
    syncController();
}

tresult Vst2Wrapper::messageFromProcessor(IMessage* message)
{
    if (!controllerConnection)
        return kResultFalse;
    // The same rule as runForController: direct delivery only when this thread may move the editor
    // and nothing is queued ahead.
    if (mayMoveEditor() && waitingForEditor.empty())
        return controllerConnection->notify(message);
    // IPtr takes a reference, keeping the message alive until the queued notify runs after this
    // call has returned.
    IPtr<IMessage> kept = message;
    waitingForEditor.push_back([this, kept] { controllerConnection->notify(kept); });
    return kResultOk;
}

void Vst2Wrapper::controllerEdit(ParamID id, ParamValue value, int32_t what)
{
    const int32_t index = indexOf(id);
    if (index < 0)
        return;
    if (what == audioMasterAutomate) {
        if (!std::isfinite(value))
            return;
        // A non-finite value is dropped and others are clamped to 0..1. toProcessor carries the
        // value into the next block, while toController stays clear because the controller made
        // the change itself.
        const float v = static_cast<float>(std::clamp(value, 0.0, 1.0));
        values[size_t(index)] = v;
        toProcessor[size_t(index)] = 1;
        callHost(audioMasterAutomate, index, 0, nullptr, v);
    } else {
        // Begin and end edits go to the host with the index and no value.
        callHost(what, index);
    }
}

void Vst2Wrapper::controllerRestart(int32 flags)
{
    // A changed MIDI assignment rebuilds midiMap; changed values are read again from the
    // controller and the host is asked to redraw.
    if (flags & kMidiCCAssignmentChanged)
        readMidiMapping();
    if (flags & kParamValuesChanged) {
        for (size_t i = 0; i < ids.size(); ++i)
            values[i] = static_cast<float>(controller->getParamNormalized(ids[i]));
        callHost(audioMasterUpdateDisplay);
    }
}

intptr_t Vst2Wrapper::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Opcodes that may come from the audio thread skip the lock, so processing never waits behind
    // a user-interface call.
    switch (opcode) {
    case effProcessEvents:
    case effStartProcess:
    case effStopProcess:
    case effSetProcessPrecision:
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt); // may come from the audio thread
    default: {
        std::lock_guard lock(userInterfaceLock());
        ModuleRunLoop::WrappedScope wrapped;
        return userInterfaceCall(opcode, index, value, ptr, opt);
    }
    }
}

intptr_t Vst2Wrapper::userInterfaceCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Each user-interface call first runs queued controller work, if this thread may move the
    // editor.
    catchUpController();
    switch (opcode) {
    case effEditOpen: {
        // The editor's thread is recorded only when the base call succeeded and the editor reports
        // itself open, and only once per open editor.
        const intptr_t opened = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
        if (opened && !editorOpen && editor && editor->isOpen()) {
            editorOpen = true;
            editorThread = std::this_thread::get_id();
            editorThreads().push_back(editorThread);
        }
        return opened;
    }
    case effEditClose: {
        const intptr_t closed = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
        // The thread is forgotten only when the editor has really closed; queued work then runs at
        // once, since any thread may now move the controller.
        if (editorOpen && !(editor && editor->isOpen())) {
            forgetEditorThread(editorThread);
            editorOpen = false;
            catchUpController();
        }
        return closed;
    }
    case effIdle:
    case effEditIdle: {
        // While any editor is open, only threads that hold one tick the loop, so editor timers
        // fire on their own thread; with none open, every idle call ticks.
        const auto& threads = editorThreads();
        if (threads.empty() || std::find(threads.begin(), threads.end(), std::this_thread::get_id()) != threads.end())
            Vst2RunLoop::instance().tick();
        return 1;
    }
    case effString2Parameter: {
        if (!ptr || index < 0 || size_t(index) >= ids.size())
            return 0;
        // The host's text is read up to 256 bytes even without a terminator, then converted to
        // UTF-16.
        const std::u16string text = StringConvert::toUtf16(
            std::string_view(static_cast<const char*>(ptr), strnlen(static_cast<const char*>(ptr), 256)));
        ParamValue v = 0.0;
        // A writable copy, because getParamValueByString takes a non-const pointer.
        std::u16string buffer = text;
        if (controller->getParamValueByString(ids[size_t(index)], buffer.data(), v) != kResultOk)
            return 0;
        // Going through setParameter flags the parsed value for both the processor and the
        // controller.
        setParameter(index, static_cast<float>(v));
        return 1;
    }
    default:
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }
}

void Vst2Wrapper::open()
{
    // Asks the host for idle calls, and these are what tick the shared run loop.
    callHost(audioMasterNeedIdle);
}

void Vst2Wrapper::resume()
{
    if (active)
        return;
    // A rate that was set while active is applied now, before the new set-up, through
    // setSampleRate's own checks; active is false at this point.
    if (pendingRate > 0.0f) {
        const float rate = pendingRate;
        pendingRate = 0.0f;
        setSampleRate(rate);
    }
    // The block size is at least 1, and the rate falls back to 44100 when none was ever accepted.
    ProcessSetup setup{kRealtime, kSample32, std::max(blockSize, int32_t(1)), sampleRate > 0.0f ? sampleRate : 44100.0};
    // Set-up, activation and start of processing follow this order; suspend undoes them in
    // reverse.
    processor->setupProcessing(setup);
    component->setActive(true);
    processor->setProcessing(true);
    processing = true;
    active = true;
}

void Vst2Wrapper::suspend()
{
    if (!active)
        return;
    // active is cleared before the processor stops; processReplacing reads it and outputs silence
    // once it is false.
    active = false;
    if (processing)
        processor->setProcessing(false);
    processing = false;
    component->setActive(false);
}

// Both take effect at the next resume: the running engine keeps what it was made for, and a
// host that changes them while resumed gets them after its next suspend and resume. A rate
// that no set-up accepts is refused and changes nothing.
void Vst2Wrapper::setSampleRate(float rate)
{
    // NaN fails the comparison as well, so only finite positive rates pass.
    if (!(std::isfinite(rate) && rate > 0.0f))
        return;
    // While resumed, the rate is only stored; resume applies it.
    if (active) {
        pendingRate = rate;
        return;
    }
    ProcessSetup setup{kRealtime, kSample32, std::max(blockSize, int32_t(1)), rate};
    if (processor && processor->setupProcessing(setup) == kResultOk)
        sampleRate = rate;
}

void Vst2Wrapper::setBlockSize(int32_t size)
{
    // Zero and negative sizes are ignored; the size takes effect at the next resume.
    if (size > 0)
        blockSize = size;
}

void Vst2Wrapper::readTransport(ProcessContext& c, bool& valid)
{
    // These flags ask the host for every field read below; each field is still used only when its
    // own flag comes back set.
    constexpr int32_t kWanted = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid |
                                kVstTimeSigValid | kVstClockValid;
    const VstTimeInfo* t = getTimeInfo(kWanted);
    // Without time info, the block gets no process context at all.
    valid = t != nullptr;
    if (!t)
        return;
    c = ProcessContext{};
    c.sampleRate = t->sampleRate > 0.0 ? t->sampleRate : sampleRate;
    // A position beyond what the sample counters hold, or not a number, means nothing.
    constexpr double kFarthest = 9223372036854775808.0; // 2^63
    // A sample position of 2^63 or more in magnitude, or NaN, becomes 0 rather than an
    // out-of-range conversion.
    c.projectTimeSamples = std::isfinite(t->samplePos) && std::fabs(t->samplePos) < kFarthest
                               ? static_cast<TSamples>(t->samplePos)
                               : 0;
    c.continousTimeSamples = c.projectTimeSamples;
    uint32 state = 0;
    if (t->flags & kVstTransportPlaying)
        state |= ProcessContext::kPlaying;
    if (t->flags & kVstTransportCycleActive)
        state |= ProcessContext::kCycleActive;
    if (t->flags & kVstTransportRecording)
        state |= ProcessContext::kRecording;
    if (t->flags & kVstPpqPosValid) {
        state |= ProcessContext::kProjectTimeMusicValid;
        c.projectTimeMusic = t->ppqPos;
    }
    if (t->flags & kVstBarsValid) {
        state |= ProcessContext::kBarPositionValid;
        c.barPositionMusic = t->barStartPos;
    }
    if (t->flags & kVstCyclePosValid) {
        state |= ProcessContext::kCycleValid;
        c.cycleStartMusic = t->cycleStartPos;
        c.cycleEndMusic = t->cycleEndPos;
    }
    if (t->flags & kVstTempoValid) {
        state |= ProcessContext::kTempoValid;
        c.tempo = t->tempo;
    }
    // The default is 4/4; a host signature with a zero or negative part is ignored and
    // kTimeSigValid stays clear.
    c.timeSigNumerator = 4;
    c.timeSigDenominator = 4;
    if ((t->flags & kVstTimeSigValid) && t->timeSigNumerator > 0 && t->timeSigDenominator > 0) {
        state |= ProcessContext::kTimeSigValid;
        c.timeSigNumerator = t->timeSigNumerator;
        c.timeSigDenominator = t->timeSigDenominator;
    }
    if (t->flags & kVstClockValid) {
        state |= ProcessContext::kClockValid;
        c.samplesToNextClock = t->samplesToNextClock;
    }
    c.state = state;
}

int32_t Vst2Wrapper::processEvents(VstEvents* events)
{
    if (!events)
        return 0;
    // A negative numEvents counts as none.
    const int32_t n = std::max(events->numEvents, int32_t(0));
    for (int32_t i = 0; i < n; ++i) {
        const VstEvent* raw = events->events[i];
        if (!raw || raw->type != kVstMidiType)
            continue;
        const auto* m = reinterpret_cast<const VstMidiEvent*>(raw);
        // The status keeps the high nibble and the channel the low one; data bytes are masked to 7
        // bits. For example, 93 3C 64 is a note-on on channel 3, note 60, velocity 100/127 ≈
        // 0.787.
        const int32_t status = static_cast<unsigned char>(m->midiData[0]) & 0xF0;
        const int16 channel = static_cast<unsigned char>(m->midiData[0]) & 0x0F;
        const int32_t d1 = static_cast<unsigned char>(m->midiData[1]) & 0x7F;
        const int32_t d2 = static_cast<unsigned char>(m->midiData[2]) & 0x7F;
        const int32_t offset = std::max(m->deltaFrames, int32_t(0));
        Event e{};
        e.sampleOffset = offset;
        // A note-on with velocity 0 falls through to the note-off branch.
        if (status == 0x90 && d2 > 0) {
            e.type = Event::kNoteOnEvent;
            e.noteOn = {channel, int16(d1), 0.0f, float(d2) / 127.0f, 0, -1};
            inputEvents->addEvent(e);
        } else if (status == 0x80 || status == 0x90) {
            e.type = Event::kNoteOffEvent;
            e.noteOff = {channel, int16(d1), float(d2) / 127.0f, -1, 0.0f};
            inputEvents->addEvent(e);
        } else if (status == 0xB0 || status == 0xE0) {
            // Pitch bend uses kPitchBend's slot in midiMap for its channel.
            const int32_t cc = status == 0xB0 ? d1 : kPitchBend;
            const int32_t id = midiMap[channel * kMidiControllers + cc];
            const int32_t index = id == kNoParameter ? -1 : indexOf(ParamID(id));
            if (index < 0)
                continue;
            // Controller value 64 gives about 0.504; pitch bend joins LSB d1 and MSB d2 into 14
            // bits, so the centre (0, 64) gives 8192 / 16383 ≈ 0.50003.
            const double v = status == 0xB0 ? d2 / 127.0 : (d1 + d2 * 128) / 16383.0;
            inputChanges->add(ParamID(id), offset, v);
            // values and toController are updated so the controller follows MIDI-driven changes;
            // toProcessor stays clear because the change already travels in this block's queue.
            values[size_t(index)] = static_cast<float>(v);
            toController[size_t(index)] = 1;
        }
    }
    return 1;
}

void Vst2Wrapper::processReplacing(float** /*inputs*/, float** outputs, int32_t sampleFrames)
{
    if (!outputs || sampleFrames <= 0)
        return;
    // Outputs are zeroed first, so the block is silent on each early return below.
    for (int32_t c = 0; c < cEffect.numOutputs; ++c)
        if (outputs[c])
            std::fill(outputs[c], outputs[c] + sampleFrames, 0.0f);
    // Events and changes that processEvents gathered for this block are still cleared, so they
    // cannot spill into a later block.
    if (!active || !outputs[0] || !outputs[1]) {
        inputEvents->clear();
        inputChanges->clear();
        return;
    }

    // Host and controller changes flagged since the last block enter at sample offset 0.
    for (size_t i = 0; i < ids.size(); ++i)
        if (toProcessor[i].exchange(0))
            inputChanges->add(ids[i], 0, values[i].load());

    ProcessContext context{};
    bool timeValid = false;
    readTransport(context, timeValid);

    AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers32 = outputs;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = sampleFrames;
    data.numOutputs = 1;
    data.outputs = &bus;
    data.inputParameterChanges = inputChanges.get();
    data.outputParameterChanges = outputChanges.get();
    data.inputEvents = inputEvents.get();
    data.outputEvents = outputEvents.get();
    data.processContext = timeValid ? &context : nullptr;
    processor->process(data);

    // What the processor reports goes to the controller on the next user-interface call.
    for (int32 q = 0; q < outputChanges->getParameterCount(); ++q) {
        // Only the last point of each output queue is kept, so the host and controller see one
        // value per parameter per block.
        IParamValueQueue* queue = outputChanges->getParameterData(q);
        int32 offset = 0;
        ParamValue v = 0.0;
        const int32_t index = indexOf(queue->getParameterId());
        const int32 points = queue->getPointCount();
        if (index < 0 || points <= 0 || queue->getPoint(points - 1, offset, v) != kResultOk || !std::isfinite(v))
            continue;
        values[size_t(index)] = static_cast<float>(std::clamp(v, 0.0, 1.0));
        toController[size_t(index)] = 1;
    }

    // Only note-on and note-off become MIDI, and the sent count stops at kMaxEvents, the number of
    // slots in outMidi.
    int32_t sent = 0;
    for (int32 i = 0; i < outputEvents->getEventCount() && sent < kMaxEvents; ++i) {
        Event e{};
        if (outputEvents->getEvent(i, e) != kResultOk)
            continue;
        int32_t status = 0, note = 0, velocity = 0;
        if (e.type == Event::kNoteOnEvent) {
            status = 0x90 | (e.noteOn.channel & 0x0F);
            note = e.noteOn.pitch;
            // Velocity maps back to 0..127 with rounding: 0.787 gives 100.
            velocity = int32_t(std::lround(std::clamp(e.noteOn.velocity, 0.0f, 1.0f) * 127.0f));
        } else if (e.type == Event::kNoteOffEvent) {
            status = 0x80 | (e.noteOff.channel & 0x0F);
            note = e.noteOff.pitch;
            velocity = int32_t(std::lround(std::clamp(e.noteOff.velocity, 0.0f, 1.0f) * 127.0f));
        } else {
            continue;
        }
        VstMidiEvent& m = outMidi[size_t(sent++)];
        m = VstMidiEvent{};
        m.type = kVstMidiType;
        m.byteSize = sizeof(VstMidiEvent);
        // Offsets are clamped into the block: an offset of 600 in a 512-sample block is sent at
        // 511.
        m.deltaFrames = std::clamp(e.sampleOffset, int32_t(0), sampleFrames - 1);
        m.flags = kVstMidiEventIsRealtime;
        m.midiData[0] = static_cast<char>(status);
        m.midiData[1] = static_cast<char>(std::clamp(note, 0, 127));
        m.midiData[2] = static_cast<char>(velocity);
    }
    if (sent > 0) {
        outEvents.numEvents = sent;
        sendVstEventsToHost(reinterpret_cast<VstEvents*>(&outEvents));
    }

    // All four lists are emptied so the next block starts clean.
    inputEvents->clear();
    inputChanges->clear();
    outputEvents->clear();
    outputChanges->clear();
}

void Vst2Wrapper::setParameter(int32_t index, float value)
{
    if (index < 0 || size_t(index) >= ids.size() || !std::isfinite(value))
        return;
    // Both flags are raised: the next block sends the value to the processor, and the next
    // user-interface call sends it to the controller.
    values[size_t(index)] = std::clamp(value, 0.0f, 1.0f);
    toProcessor[size_t(index)] = 1;
    toController[size_t(index)] = 1;
}

float Vst2Wrapper::getParameter(int32_t index)
{
    if (index < 0 || size_t(index) >= ids.size())
        return 0.0f;
    // Reads the shared value, which holds the latest of host, controller, MIDI and processor
    // changes.
    return values[size_t(index)].load();
}

void Vst2Wrapper::getProgramName(char* name)
{
    // One program, always named Default.
    copyText("Default", name, kVstMaxProgNameLen - 1);
}

bool Vst2Wrapper::getProgramNameIndexed(int32_t, int32_t index, char* text)
{
    // Only program 0 exists; any other index is refused.
    if (index != 0)
        return false;
    getProgramName(text);
    return true;
}

void Vst2Wrapper::getParameterLabel(int32_t index, char* label)
{
    *label = 0;
    ParameterInfo info{};
    // Units are cut to kNameBytes at a UTF-8 boundary; an index out of range leaves the empty
    // string written first.
    if (index >= 0 && size_t(index) < ids.size() && controller->getParameterInfo(index, info) == kResultOk)
        copyText(utf8(info.units), label, kNameBytes);
}

void Vst2Wrapper::getParameterDisplay(int32_t index, char* text)
{
    *text = 0;
    if (index < 0 || size_t(index) >= ids.size())
        return;
    String128 s{};
    // Formats the shared value rather than asking the controller for its own current value.
    if (controller->getParamStringByValue(ids[size_t(index)], values[size_t(index)].load(), s) == kResultOk)
        copyText(utf8(s), text, kNameBytes);
}

void Vst2Wrapper::getParameterName(int32_t index, char* text)
{
    *text = 0;
    ParameterInfo info{};
    if (index >= 0 && size_t(index) < ids.size() && controller->getParameterInfo(index, info) == kResultOk)
        copyText(utf8(info.title), text, kNameBytes);
}

bool Vst2Wrapper::canParameterBeAutomated(int32_t index)
{
    ParameterInfo info{};
    return index >= 0 && size_t(index) < ids.size() && controller->getParameterInfo(index, info) == kResultOk &&
           (info.flags & ParameterInfo::kCanAutomate) != 0;
}

int32_t Vst2Wrapper::getChunk(void** data, bool)
{
    MemoryStream componentState, controllerState;
    // If the component cannot save, getChunk returns 0.
    if (component->getState(&componentState) != kResultOk)
        return 0;
    // While a restored controller state waits for the editor's thread, those bytes are saved
    // instead of the controller's older state.
    if (waitingStates > 0)
        controllerState.write(waitingControllerState.data(), int32(waitingControllerState.size()), nullptr);
    else
        controller->getState(&controllerState);
    // There is one buffer per calling thread, so the returned pointer is not overwritten by a save
    // on another thread. The layout is tag, version, component size and bytes, then controller
    // size and bytes: 10 and 6 bytes of state give 4 + 4 + 4 + 10 + 4 + 6 = 32 bytes.
    std::vector<char>& chunk = chunks[std::this_thread::get_id()];
    chunk.clear();
    chunk.insert(chunk.end(), kChunkTag, kChunkTag + 4);
    putInt32(chunk, kChunkVersion);
    putInt32(chunk, int32_t(componentState.getSize()));
    chunk.insert(chunk.end(), componentState.getData(), componentState.getData() + componentState.getSize());
    putInt32(chunk, int32_t(controllerState.getSize()));
    chunk.insert(chunk.end(), controllerState.getData(), controllerState.getData() + controllerState.getSize());
    *data = chunk.data();
    return int32_t(chunk.size());
}

// A chunk this wrapper did not write, or one the processor refuses, changes nothing.
int32_t Vst2Wrapper::setChunk(void* data, int32_t byteSize, bool)
{
    // 12 bytes cover the tag, the version and the component size, the least that any chunk of this
    // layout holds.
    if (!data || byteSize < 12)
        return 0;
    const auto* bytes = static_cast<const char*>(data);
    if (std::memcmp(bytes, kChunkTag, 4) != 0)
        return 0;
    int64_t pos = 4;
    int32_t version = 0, componentSize = 0, controllerSize = 0;
    // componentSize is checked against the bytes that remain, so pos + componentSize stays inside
    // the chunk.
    if (!getInt32(bytes, byteSize, pos, version) || version != kChunkVersion ||
        !getInt32(bytes, byteSize, pos, componentSize) || componentSize < 0 || componentSize > byteSize - pos)
        return 0;
    const char* componentBytes = bytes + pos;
    pos += componentSize;
    // The controller part must fill the rest exactly; any trailing byte makes the chunk invalid.
    if (!getInt32(bytes, byteSize, pos, controllerSize) || controllerSize < 0 || controllerSize != byteSize - pos)
        return 0;
    const char* controllerBytes = bytes + pos;

    MemoryStream componentState(componentBytes, componentSize);
    // Nothing changes until the component accepts its state.
    if (component->setState(&componentState) != kResultOk)
        return 0;
    // The processor holds what was restored; nothing older may follow it to either side.
    for (size_t i = 0; i < ids.size(); ++i) {
        // Pending host or controller values are discarded so they cannot override what was
        // restored.
        toProcessor[i] = 0;
        toController[i] = 0;
    }
    // Copies are taken because the controller side may be restored after this call has returned.
    std::vector<char> componentCopy(componentBytes, componentBytes + componentSize);
    std::vector<char> controllerCopy(controllerBytes, controllerBytes + controllerSize);
    if (mayMoveEditor() && waitingForEditor.empty()) {
        applyControllerState(componentCopy, controllerCopy);
        return 1;
    }
    // The controller moves the open editor: it follows on the editor's thread, and saves
    // meanwhile carry the restored controller state.
    waitingControllerState = controllerCopy;
    ++waitingStates;
    runForController([this, c = std::move(componentCopy), s = std::move(controllerCopy)] {
        applyControllerState(c, s);
        if (--waitingStates == 0)
            waitingControllerState.clear();
    });
    return 1;
}

// Values set since the restore (their flag raised again) stay; the rest come from the controller.
void Vst2Wrapper::applyControllerState(const std::vector<char>& componentBytes,
                                       const std::vector<char>& controllerBytes)
{
    // The component state goes to the controller before its own state, in the same order set-up
    // uses.
    MemoryStream componentState(componentBytes.data(), TSize(componentBytes.size()));
    controller->setComponentState(&componentState);
    MemoryStream controllerState(controllerBytes.data(), TSize(controllerBytes.size()));
    controller->setState(&controllerState);
    // Only parameters with no flag raised since the restore take the controller's restored value.
    for (size_t i = 0; i < ids.size(); ++i)
        if (!toController[i].load())
            values[i] = static_cast<float>(controller->getParamNormalized(ids[i]));
}

bool Vst2Wrapper::getOutputProperties(int32_t index, VstPinProperties* properties)
{
    // Pins 0 and 1 are the left and right channels of the single stereo bus.
    if (index < 0 || index > 1)
        return false;
    *properties = VstPinProperties{};
    BusInfo bus{};
    std::string name = "Out";
    // The label is the bus name, or "Out" if the bus cannot be read, plus the side, as in "Out L".
    if (component->getBusInfo(kAudio, kOutput, 0, bus) == kResultOk)
        name = utf8(bus.name);
    name += index == 0 ? " L" : " R";
    copyText(name, properties->label, kVstMaxLabelLen - 1);
    copyText(index == 0 ? "L" : "R", properties->shortLabel, kVstMaxShortLabelLen - 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    properties->arrangementType = 1;
    return true;
}

bool Vst2Wrapper::getEffectName(char* name)
{
    copyText(effectName, name, kVstMaxEffectNameLen - 1);
    return true;
}

bool Vst2Wrapper::getVendorString(char* text)
{
    copyText(vendor, text, kVstMaxVendorStrLen - 1);
    return true;
}

bool Vst2Wrapper::getProductString(char* text)
{
    // The product string repeats the effect name.
    copyText(effectName, text, kVstMaxProductStrLen - 1);
    return true;
}

int32_t Vst2Wrapper::getVendorVersion()
{
    return vendorVersion;
}

int32_t Vst2Wrapper::canDo(char* text)
{
    // Any query not in this list is answered with 0.
    static constexpr const char* kYes[] = {"receiveVstEvents",  "receiveVstMidiEvent", "receiveVstMidiEvents",
                                           "sendVstEvents",     "sendVstMidiEvent",    "sendVstMidiEvents",
                                           "receiveVstTimeInfo"};
    for (const char* yes : kYes)
        if (std::strcmp(text, yes) == 0)
            return 1;
    return 0;
}

} // namespace Steinberg::Vst
