/*
 * Every virtual in these classes has a do-nothing default, so a plug-in overrides only what it
 * uses; processReplacing alone must be supplied. AudioEffect owns the AEffect record and one
 * editor, and its dispatcher reads the virtuals and the fields below. AudioEffectX adds the later
 * opcodes plus wrappers that call out through callHost. An AEffEditor holds a pointer back to its
 * effect and, between open and close, the host's window handle.
 */
#pragma once
// Base classes of a VST 2 plug-in object: the effect record the host sees, the dispatcher
// that turns opcodes into virtual calls, and the calls back to the host.
#include "Vst2Abi.h"

class AudioEffect;

// The editor of a VST 2 plug-in object, driven by the host's editor opcodes.
class AEffEditor {
public:
    // The editor does not delete its effect; the effect owns and deletes the editor.
    explicit AEffEditor(AudioEffect* e) : effect(e) {}
    virtual ~AEffEditor() = default;

    // The default sets *rect to null and answers false, so the dispatcher reports 0.
    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    // The handle is stored even though false is returned, so isOpen reports true until close.
    virtual bool open(void* parent)
    {
        systemWindow = parent;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffect();
    // Copies are forbidden because cEffect.object holds this, so a copy's record would still lead
    // to the original.
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // The pointer points inside the object, so it stays valid only until effClose deletes it.
    AEffect* getAeffect() { return &cEffect; }
    // The object behind an effect record made by this base, or null.
    static AudioEffect* fromEffect(AEffect* e);

    // Dispatcher opcodes; answers 0 for everything it does not know.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }

    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;
    virtual void setParameter(int32_t index, float value) {}
    virtual float getParameter(int32_t index) { return 0.0f; }

    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgramName(char* name) {}
    // These defaults write an empty string; the dispatcher calls them only with a non-null buffer.
    virtual void getProgramName(char* name) { *name = 0; }
    virtual void getParameterLabel(int32_t index, char* label) { *label = 0; }
    virtual void getParameterDisplay(int32_t index, char* text) { *text = 0; }
    virtual void getParameterName(int32_t index, char* text) { *text = 0; }
    // The dispatcher hands this return value back as the chunk's byte size; the base has no chunk
    // and answers 0.
    virtual int32_t getChunk(void** data, bool isPreset = false) { return 0; }
    virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset = false) { return 0; }

    // Identity and capabilities, set by the derived constructor.
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(int32_t n) { cEffect.numInputs = n; }
    void setNumOutputs(int32_t n) { cEffect.numOutputs = n; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void setInitialDelay(int32_t delay) { cEffect.initialDelay = delay; }
    void setEditor(AEffEditor* e);
    AEffEditor* getEditor() const { return editor; }

    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }
    audioMasterCallback getAudioMaster() const { return audioMaster; }

    // Sets the parameter and tells the host, as an edit of the plug-in's own.
    virtual void setParameterAutomated(int32_t index, float value);
    // Asks the host; 0 without a host.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

protected:
    void setFlag(int32_t flag, bool state);

    // Value-initialised: every field, flags included, starts at zero until the constructor and
    // setters fill it.
    AEffect cEffect{};
    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr; // owned
    // These defaults stand until the host sends effSetSampleRate or effSetBlockSize.
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    // Bounds effSetProgram, so only 0 to numPrograms - 1 reach setProgram.
    int32_t numPrograms;
    int32_t numParams;
    int32_t curProgram = 0;
};

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    virtual int32_t processEvents(VstEvents* events) { return 0; }
    // The default lets the host automate every parameter.
    virtual bool canParameterBeAutomated(int32_t index) { return true; }
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text) { return false; }
    virtual bool getInputProperties(int32_t index, VstPinProperties* properties) { return false; }
    virtual bool getOutputProperties(int32_t index, VstPinProperties* properties) { return false; }
    virtual int32_t getPlugCategory();
    virtual bool getEffectName(char* name) { return false; }
    virtual bool getVendorString(char* text) { return false; }
    virtual bool getProductString(char* text) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) { return 0; }
    virtual int32_t canDo(char* text) { return 0; }
    virtual int32_t getVstVersion() { return kVstVersion; }

    // The flag also decides what getPlugCategory answers.
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }

    // Calls to the host.
    VstTimeInfo* getTimeInfo(int32_t filter);
    bool sendVstEventsToHost(VstEvents* events);
    bool updateDisplay();
    bool sizeWindow(int32_t width, int32_t height);
    bool getHostVendorString(char* text);
    bool getHostProductString(char* text);
    int32_t canHostDo(const char* text);
    intptr_t hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
};
