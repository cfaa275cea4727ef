#pragma once
// The small VST 2 host inside the standalone program: it plays the program's own plug-in
// object through the audio device, feeds it the MIDI of the input ports and the computer
// keyboard, gives it a transport from MIDI clock and passes its MIDI output to the ports.
//
// Threads: construction, start, destruction, the keyboard and the settings on the
// user-interface thread; sendMidiToPlugin, processReplacing and the plug-in's calls back on
// the audio thread; pushMidiMessage, onMidiTransport and onMidiClock on the MIDI input thread.
#include "AudioDevice.h"
#include "ClockTransport.h"
#include "DeviceHost.h"
#include "KeyboardHook.h"
#include "MidiEventQueue.h"
#include "MidiIn.h"
#include "Vst2Abi.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class AudioEffect;

class StandaloneHost final : public AudioDeviceHost, public MidiPortHost {
public:
    explicit StandaloneHost(AEffect* effect);
    ~StandaloneHost();
    StandaloneHost(const StandaloneHost&) = delete;
    StandaloneHost& operator=(const StandaloneHost&) = delete;

    // Opens the stored (or default) audio device and MIDI input and starts them.
    void start();
    // Stores the sync type and stops and closes the devices; the destructor does it too.
    void shutdown();

    static constexpr int32_t kSyncTypeParam = 26;
    // The stored sync type, or the value that selects the internal clock.
    static double readStoredSyncType();
    static void storeSyncType(double value);

    // The current host, for the plug-in's calls back.
    static StandaloneHost* current();

    // MidiPortHost
    void pushMidiMessage(uint32_t message) override;
    void pushController126() override;
    void onMidiTransport(uint32_t message) override;
    void onMidiClock() override;

    // Audio thread.
    void fillVstEvents();
    void sendMidiToPlugin() override;
    int32_t forwardMidiOut(const VstEvents* list);
    const VstTimeInfo* getTimeInfo() const { return timeInfo; }
    // What the last fillVstEvents gathered.
    const VstEvents* vstEvents() const { return reinterpret_cast<const VstEvents*>(&events); }

    // AudioDeviceHost
    bool hasPlugin() const override { return plugin != nullptr; }
    float getSampleRate() const override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    void setTimeInfoSampleRate(int32_t rate) override { transport.setSampleRate(rate); }
    bool isRunning() const override { return running.load(std::memory_order_acquire); }
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;

    // The computer keyboard. up: 0 for a press, 1 for a release; vk: a virtual-key code.
    void setKeyboardHook(KeyboardHook* hook) { keyboardHook = hook; }
    void setKeyboardCapture(bool on);
    bool isKeyboardCaptureOn() const { return captureOn; }
    void onComputerKey(int up, int virtualKey, bool altHeld = false);
    void initKeyMap();

    // The main window the size-window answer looks at (an X11 window id, 0 for none).
    static void setMainWindow(unsigned long window);
    static unsigned long mainWindow();

    // Takes devices made elsewhere (over other audio or MIDI layers) in place of start's own;
    // given before start, start keeps them as they are.
    void useDevices(std::unique_ptr<AudioDevice> audio, std::unique_ptr<MidiIn> midi);
    AudioDevice* getAudioDevice() const { return audioDevice.get(); }
    MidiIn* getMidiIn() const { return midiIn.get(); }
    ClockTransport& getTransport() { return transport; }
    AEffect* getEffect() const { return effect; }

    // What the program's devices would be without a stored one; tests swap in their own.
    static constexpr int32_t kDefaultFirstChannel = 2;
    static constexpr int32_t kDefaultSampleRate = 44100;
    static constexpr int32_t kDefaultBufferSize = 512;

private:
    struct EventList {
        int32_t numEvents = 0;
        intptr_t reserved = 0;
        VstEvent* events[255] = {};
    };

    AEffect* effect;
    AudioEffect* plugin = nullptr;
    MidiEventQueue midiQueue;
    EventList events;
    std::array<VstMidiEvent, 255> midiEvents{};
    std::array<int32_t, 256> keyMap{};
    std::array<uint8_t, 256> keyDown{};
    std::unique_ptr<AudioDevice> audioDevice;
    std::unique_ptr<MidiIn> midiIn;
    std::string storedDeviceName;
    std::atomic<bool> running{false};
    bool shutDown = false;
    bool captureOn = false;
    KeyboardHook* keyboardHook = nullptr;
    std::thread::id userInterfaceThread;
    ClockTransport transport;
    // The audio thread's copy for the current block.
    const VstTimeInfo* timeInfo = nullptr;
};

// The audioMaster callback the plug-in object is made with.
intptr_t hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
