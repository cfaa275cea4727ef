#pragma once
// A VST 2 plug-in object that drives the processor and the edit controller of a VST3 module:
// VST 2 hosts load the same module and see one instrument.
//
// Threads: the host's audio thread only ever reaches the processor (processReplacing,
// effProcessEvents, setParameter/getParameter through atomics) and never waits or locks.
// Every other opcode may come from any number of host threads (Ardour: a GUI thread for the
// editor and the restores it routes, the main thread for saves); they take turns through one
// lock for the whole module, as the run loop their idle calls tick serves every instance. The
// editor, and whatever moves its controls (the controller's parameters, the processor's
// messages), is reached only on the thread that opened it: from other threads that work waits
// for the editor's next idle. Parameter values cross between the sides through per-parameter
// atomics and flags.
#include "AudioEffectX.h"

#include "IAudioProcessor.h"
#include "IComponent.h"
#include "IEditController.h"
#include "IMessage.h"
#include "IPluginFactory.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Steinberg::Vst {

class Vst2Wrapper : public AudioEffectX {
public:
    // Null when the factory cannot make or initialise the two objects.
    static Vst2Wrapper* create(IPluginFactory* factory, const TUID processorCid, int32_t vst2UniqueId,
                               audioMasterCallback audioMaster);
    ~Vst2Wrapper() override;

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    void open() override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;

    int32_t processEvents(VstEvents* events) override;
    bool canParameterBeAutomated(int32_t index) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t canDo(char* text) override;

    // The host's product name, which the plug-in sees as the host application's name.
    std::string hostName();

    // Parameters the controller edited (its own edits and what the processor reported)
    // arrive here on the user-interface thread.
    void controllerEdit(ParamID id, ParamValue value, int32_t what);
    void controllerRestart(int32 flags);

    static constexpr int32_t kMaxEvents = 512;
    static constexpr int32_t kMaxParameters = 256;

    // Internal pieces, declared in the source file.
    class HostContext;
    class ComponentHandler;
    class ParameterChanges;
    class EventList;
    class MessageRelay;

private:
    Vst2Wrapper(audioMasterCallback master, int32_t paramCount);
    bool setUp(IPluginFactory* factory, const TUID processorCid, int32_t uniqueId);
    int32_t indexOf(ParamID id) const;
    // The dispatcher's opcodes that are not audio, one caller at a time.
    intptr_t userInterfaceCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    // Hands the values that changed elsewhere to the controller (user-interface thread).
    void syncController();
    // Whether this thread may reach the controller's parameters and the processor's messages:
    // anyone while no editor is open, else only the editor's thread.
    bool mayMoveEditor() const;
    // Runs now when this thread may move the editor and nothing is waiting, else in order on
    // the editor's thread (or any thread once it is closed).
    void runForController(std::function<void()> work);
    // What waited for the editor's thread, then the parameters that changed elsewhere.
    void catchUpController();
    void applyControllerState(const std::vector<char>& componentBytes, const std::vector<char>& controllerBytes);
    tresult messageFromProcessor(IMessage* message);
    void readMidiMapping();
    void readTransport(Vst::ProcessContext& context, bool& valid);

    IPtr<IComponent> component;
    IPtr<IAudioProcessor> processor;
    IPtr<IEditController> controller;
    IPtr<IConnectionPoint> componentConnection;
    IPtr<IConnectionPoint> controllerConnection;
    // The processor's peer: its messages reach the controller on the editor's thread.
    MessageRelay* relay = nullptr;
    HostContext* hostContext = nullptr;
    ComponentHandler* handler = nullptr;

    std::string effectName;
    std::string vendor;
    int32_t vendorVersion = 0;

    std::vector<ParamID> ids; // by VST 2 index
    std::unique_ptr<std::atomic<float>[]> values;
    std::unique_ptr<std::atomic<uint8_t>[]> toProcessor;
    std::unique_ptr<std::atomic<uint8_t>[]> toController;
    // Controller number (0..129, 129 pitch bend) to parameter id per channel, -1 for none.
    std::unique_ptr<std::atomic<int32_t>[]> midiMap;

    std::unique_ptr<ParameterChanges> inputChanges;
    std::unique_ptr<ParameterChanges> outputChanges;
    std::unique_ptr<EventList> inputEvents;
    std::unique_ptr<EventList> outputEvents;

    struct OutEvents {
        int32_t numEvents = 0;
        intptr_t reserved = 0;
        VstEvent* events[kMaxEvents] = {};
    };
    OutEvents outEvents;
    std::array<VstMidiEvent, kMaxEvents> outMidi{};

    std::atomic<bool> active{false};
    bool processing = false;
    float pendingRate = 0.0f; // set while resumed, tried at the next resume; 0: none
    // Handed to the host until that thread's next getChunk: one per calling thread, so that a
    // save on one thread cannot free the bytes another is still copying.
    std::map<std::thread::id, std::vector<char>> chunks;

    // The rest is guarded by the module's user-interface lock.
    bool editorOpen = false;
    std::thread::id editorThread;
    std::vector<std::function<void()>> waitingForEditor;
    // The controller state of the newest restore still waiting, for saves meanwhile.
    std::vector<char> waitingControllerState;
    int32_t waitingStates = 0;
};

} // namespace Steinberg::Vst
