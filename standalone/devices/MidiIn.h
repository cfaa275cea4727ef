#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceHost.h"
#include "MidiBackend.h"
#include "SpscRing.h"

// The standalone host's MIDI ports, input and output. Port changes run on the
// user-interface thread; input arrives on the backend's input thread; the plug-in's MIDI
// output is handed over on the audio thread and sent from a thread of our own, so that
// the audio thread never waits on a port or touches the list of open ones.
class MidiIn {
public:
    // The machine's ports through RtMidi.
    explicit MidiIn(MidiPortHost* host);
    MidiIn(MidiPortHost* host, std::unique_ptr<midi::Backend> backend);
    ~MidiIn();
    MidiIn(const MidiIn&) = delete;
    MidiIn& operator=(const MidiIn&) = delete;

    // Input ports.
    bool open(int32_t port);
    bool openDefault() { return open(0); }
    bool start(int32_t port);
    bool stop(int32_t port);
    bool close(int32_t port);
    int32_t findInPort(const std::string& name) const;
    int32_t getOpenInPort() const;
    std::vector<std::string> getInPortNames() const { return inPortNames; }

    // Output ports.
    bool openOut(int32_t port);
    bool closeOut(int32_t port);
    int32_t getOpenOutPort() const;
    std::vector<std::string> getOutPortNames() const { return outPortNames; }
    // Audio thread (one thread only): whether a send can reach a port, and the send
    // itself, which only queues the message. False when no port is open or the queue is full.
    bool hasOpenOutPort() const { return openOutCount.load(std::memory_order_relaxed) > 0; }
    bool sendShortMessage(uint32_t message);

    void closeAll();

    // How many unreleased note-ons the inputs have seen for a note, over all channels.
    int32_t heldNotes(int32_t note) const { return heldNoteCount[size_t(note & 127)].load(std::memory_order_relaxed); }

private:
    struct InputContext {
        MidiIn* owner;
        std::atomic<bool> started{false};
    };

    static void onInput(const uint8_t* bytes, size_t size, void* context);
    void handleMessage(const uint8_t* bytes, size_t size);
    void releaseHeldNotes();
    static void releaseOne(std::atomic<int32_t>& count);
    void enumeratePorts();
    void writePortName(const char* value, const std::string& name);
    void sendLoop();
    void drainOutQueue();
    void stopSender();

    MidiPortHost* host;
    std::unique_ptr<midi::Backend> backend;
    int32_t inPortCount = 0;
    int32_t outPortCount = 0;
    std::map<std::string, int32_t> inPortIndexByName;
    std::vector<std::string> inPortNames;
    std::vector<int32_t> openInPorts;
    std::vector<int32_t> startedInPorts;
    std::vector<std::string> outPortNames;
    std::vector<int32_t> openOutPorts;
    // Destroyed after the ports, which may still call into their contexts until closed.
    std::map<int32_t, std::unique_ptr<InputContext>> inContexts;
    std::map<int32_t, std::unique_ptr<midi::InputPort>> inHandles;
    // Written on the user-interface thread under outMutex; the sender reads it under the same lock.
    std::map<int32_t, std::unique_ptr<midi::OutputPort>> outHandles;
    std::mutex outMutex;
    std::atomic<int32_t> openOutCount{0};
    SpscRing<uint32_t, 1024> outQueue;
    std::thread sender;
    std::atomic<bool> senderRunning{false};
    std::array<std::atomic<int32_t>, 128> heldNoteCount{};
};
