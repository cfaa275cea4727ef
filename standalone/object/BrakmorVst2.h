#pragma once
// The standalone program's own VST 2 plug-in object: one engine, its parameter table, its
// chunk and preset files, and the commands of its editor, called directly.
//
// Threads: processReplacing and processEvents run on the audio thread; everything else on
// the window thread. While resumed the audio thread is the engine's one writer: what the
// window thread changes (parameters, the editor's commands, chunks and files) reaches the
// engine through its owner's command queue at the start of the next block. The editor is
// only ever called from the window thread: a parameter changed anywhere reaches it through
// a set of atomic bits that the editor's idle drains.
#include "AudioEffectX.h"
#include "BrakmorEditorPort.h"
#include "BrakmorParamTable.h"
#include "BrakmorSynth.h"
#include "EditorCommands.h"
#include "EngineMaker.h"
#include "EngineOwner.h"
#include "HiddenParams.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class Brakmor : public AudioEffectX {
public:
    explicit Brakmor(audioMasterCallback audioMaster);
    ~Brakmor() override;

    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setProgram(int32_t program) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t getChunk(void** data, bool isPreset = false) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset = false) override;
    bool canParameterBeAutomated(int32_t index) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    int32_t processEvents(VstEvents* events) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t canDo(char* text) override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;

    // Audio and MIDI path.
    void readHostTimeInfo();
    void flushMidiOut();
    void applyMidiCC(int32_t controller, int32_t value);
    void applyPitchBend(int32_t d1, int32_t d2);

    bool setHiddenParam(int32_t index, double value);
    double getHiddenParam(int32_t index) const;
    // False when the file was not loaded; nothing changed then.
    bool openCommandLinePattern(const std::string& path);

    // Preset files (8-bit paths). False when the file was not loaded; nothing changed then.
    bool readBankFile(const std::string& path);
    bool readNksfFile(const std::string& path);
    bool readFxbFile(const std::string& path);

    // The editor's commands and the engine's news for the editor.
    enum CommandKind : int32_t { kFloatCommand = 0, kIntCommand = 1, kByteCommand = 2, kStringCommand = 3 };
    // False for a command refused before it ran (a bad size, an unknown text command) and a
    // file a text command could not load.
    // An export that wrote nothing is refused too, its writer's errno kept for the editor.
    bool handleEditorMessage(int32_t kind, const char* command, float floatValue, int64_t intValue, const void* data);
    int lastExportError() const { return exportError; }
    void refreshEditorFromEngine();

    void setEditorPort(BrakmorEditorPort* port) { editorPort = port; }
    BrakmorSynth& getEngine() { return *engine; }
    EngineOwner& getOwner() { return owner; }
    int32_t getInstanceIndex() const { return instanceIndex; }
    bool isNksHost() const { return nksHost.load(std::memory_order_relaxed); }
    // The value from which an NKS host's switches count as on (0.5 elsewhere).
    static constexpr double kNksSwitchThreshold = 0.0625;

    // An NKS host's vendor-specific calls (BrakmorNks.cpp). Selectors are the low 16 bits
    // of the call's index; the high 16 bits name the family.
    bool getNksValue(int32_t selector, void* ptr);
    bool getNksValueSize(int32_t selector, int64_t& size, bool& flag);
    bool onNksNotify(int32_t selector, const void* ptr, intptr_t byteSize);
    bool callHostNks(int32_t selector, void* data, int32_t byteSize);
    void sendNksControllerMap();
    void runDeferredNksInit();
    // The process-wide 20 ms tick that finishes each object's NKS set-up on the window thread.
    static void nksTimerProc();
    static bool nksTimerRunning();

    static constexpr int32_t kMaxMidiOut = 255;
    static constexpr int32_t kInstanceSlots = 1024;
    static Brakmor* instanceAt(int32_t index);
    static int32_t instancesCreated();
    static int32_t instancesAlive();

private:
    int exportError = 0;
    void readUserSettings();
    void readHostQuirks();
    // What a chunk of each version carries, applied after the whole chunk was checked.
    int32_t setLegacyChunk(const void* data, int32_t size);
    int32_t setProgramChunk(const void* data, int32_t size);
    void markEditorParameter(int32_t index);
    void prepareEngine(double rate, int32_t block);
    // Audio thread, inside a block.
    void applyInputEvents();
    void applyParameterInBlock(int32_t index, float value);

    std::unique_ptr<BrakmorSynth> engine = makeEngine();
    EngineOwner owner{*engine};
    EditorCommands::PatternDataRequest patternData{[this](const PatternMessage& m) {
        patternMessage = m;
        if (editorPort)
            editorPort->showPattern(patternMessage);
    }};
    // Hosts set parameters from any thread, the audio thread among them: while the engine
    // runs a value waits here, one bit per id, until the engine's holder applies it before
    // the block's commands. getParameter answers a waiting value.
    std::array<Relaxed<float>, kNumParamSlots> shownParams{};
    std::atomic<uint64_t> pendingParams{0};
    static_assert(kNumParamSlots <= 64, "one bit per parameter slot");
    void applyPendingParams(BrakmorSynth& synth);
    // The steps parameter comes from the current pattern, which belongs to the audio thread
    // while the engine is active: that thread publishes it after each block.
    Relaxed<float> stepsShown{0.0f};
    void activateEngine();
    ParamTable paramTable;
    PatternMessage patternMessage;
    HiddenParams hidden;
    int32_t instanceIndex = 0;
    void startNksTimer();
    void stopNksTimer();

    // Set by the host's thread, read by the window thread's timer.
    std::atomic<bool> nksHost{false};
    bool nksSetupPending = true;
    BrakmorEditorPort* editorPort = nullptr;
    // Parameters the editor has yet to show, one bit per id: set anywhere, drained by idle.
    std::atomic<uint64_t> editorParamsDirty{0};

    struct MidiOutList {
        int32_t numEvents = 0;
        intptr_t reserved = 0;
        VstEvent* events[kMaxMidiOut] = {};
    };
    MidiOutList midiOutList;
    std::array<VstMidiEvent, kMaxMidiOut> midiOutEvents{};

    // MIDI events handed over before a block, played at its start (audio thread only).
    struct InputEvent {
        int32_t status, data1, data2, delta;
    };
    static constexpr int32_t kMaxInputEvents = 512;
    std::array<InputEvent, kMaxInputEvents> inputEvents{};
    int32_t inputEventCount = 0;

    std::vector<uint8_t> chunk;
};
