/*
 * Fake MIDI ports and a fake host let tests run the MIDI code with no devices. FakeMidiBackend
 * reads port names from a FakeMidiPorts it shares with the test. Each open either returns an error
 * preset for that port, or records the handler and open flag there and hands out an In or Out port
 * that holds the same shared state. Closing a port clears its flag and sending appends to the sent
 * list under sentMutex; the test feeds inputs with play and reads outputs with takeSent or
 * sentCount. FakeMidiHost writes each call it gets as a line of text in events.
 */
#pragma once
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceHost.h"
#include "MidiBackend.h"

// MIDI ports made up by the test. The test keeps the shared state to play into open
// input ports and to read what the output ports sent.
struct FakeMidiPorts {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    // A port listed in one of these four maps makes the matching open or close return that code
    // and change nothing else.
    std::map<int32_t, midi::MMRESULT> inputOpenErrors;
    std::map<int32_t, midi::MMRESULT> inputCloseErrors;
    std::map<int32_t, midi::MMRESULT> outputOpenErrors;
    std::map<int32_t, midi::MMRESULT> outputCloseErrors;

    struct OpenInput {
        midi::InputHandler handler;
        void* user;
        bool open;
    };
    // Entries stay after a close with open set to false, and reopening the same port overwrites
    // its handler and user.
    std::map<int32_t, OpenInput> openInputs;
    std::map<int32_t, bool> openOutputs;

    // Only sent is guarded by this mutex; the port lists, error maps and open flags are read and
    // written without a lock.
    std::mutex sentMutex;
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> sent; // port, bytes

    // A message arriving at an input port, as the backend's input thread hands it on.
    void play(int32_t port, std::vector<uint8_t> bytes)
    {
        // at throws std::out_of_range for a port that was never opened; a closed port's message is
        // dropped just below.
        const OpenInput& in = openInputs.at(port);
        if (in.open)
            in.handler(bytes.data(), bytes.size(), in.user);
    }
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> takeSent()
    {
        std::lock_guard<std::mutex> lock(sentMutex);
        // A moved-from vector is valid but unspecified, so the clear makes sure sent is empty for
        // the next take.
        auto out = std::move(sent);
        sent.clear();
        return out;
    }
    size_t sentCount()
    {
        std::lock_guard<std::mutex> lock(sentMutex);
        return sent.size();
    }
};

class FakeMidiBackend final : public midi::Backend {
public:
    explicit FakeMidiBackend(std::shared_ptr<FakeMidiPorts> p) : ports(std::move(p)) {}

    std::vector<std::string> inputPortNames() override { return ports->inputs; }
    std::vector<std::string> outputPortNames() override { return ports->outputs; }

    midi::MMRESULT openInput(int32_t port, midi::InputHandler handler, void* user,
                             std::unique_ptr<midi::InputPort>& result) override
    {
        // The error check comes first, so a failed open leaves result and openInputs as they were.
        if (auto it = ports->inputOpenErrors.find(port); it != ports->inputOpenErrors.end())
            return it->second;
        ports->openInputs[port] = {handler, user, true};
        // The port holds its own shared_ptr to the state, so it keeps working even if it outlives
        // the backend.
        result = std::make_unique<In>(ports, port);
        return midi::MMSYSERR_NOERROR;
    }
    midi::MMRESULT openOutput(int32_t port, std::unique_ptr<midi::OutputPort>& result) override
    {
        if (auto it = ports->outputOpenErrors.find(port); it != ports->outputOpenErrors.end())
            return it->second;
        ports->openOutputs[port] = true;
        result = std::make_unique<Out>(ports, port);
        return midi::MMSYSERR_NOERROR;
    }

private:
    struct In final : midi::InputPort {
        In(std::shared_ptr<FakeMidiPorts> p, int32_t i) : ports(std::move(p)), port(i) {}
        midi::MMRESULT close() override
        {
            if (auto it = ports->inputCloseErrors.find(port); it != ports->inputCloseErrors.end())
                return it->second;
            ports->openInputs[port].open = false;
            return midi::MMSYSERR_NOERROR;
        }
        std::shared_ptr<FakeMidiPorts> ports;
        int32_t port;
    };
    struct Out final : midi::OutputPort {
        Out(std::shared_ptr<FakeMidiPorts> p, int32_t i) : ports(std::move(p)), port(i) {}
        midi::MMRESULT send(const uint8_t* bytes, size_t size) override
        {
            // This is the same mutex that takeSent and sentCount take, so the test can read the
            // list while sends are being added.
            std::lock_guard<std::mutex> lock(ports->sentMutex);
            ports->sent.push_back({port, std::vector<uint8_t>(bytes, bytes + size)});
            return midi::MMSYSERR_NOERROR;
        }
        midi::MMRESULT close() override
        {
            if (auto it = ports->outputCloseErrors.find(port); it != ports->outputCloseErrors.end())
                return it->second;
            ports->openOutputs[port] = false;
            return midi::MMSYSERR_NOERROR;
        }
        std::shared_ptr<FakeMidiPorts> ports;
        int32_t port;
    };
    std::shared_ptr<FakeMidiPorts> ports;
};

// The host as the MIDI ports see it; everything it is given is written down.
class FakeMidiHost final : public MidiPortHost {
public:
    std::vector<std::string> events;

    void pushMidiMessage(uint32_t m) override { events.push_back("msg " + hex(m)); }
    void pushController126() override { events.push_back("cc126"); }
    void onMidiTransport(uint32_t m) override { events.push_back("transport " + hex(m)); }
    void onMidiClock() override { events.push_back("clock"); }

    // The output has at least six uppercase hex digits, with the low byte last. For example, a
    // note-on of 60 at velocity 0x70, packed as 0x703C90, reads "703C90". Sixteen chars hold up to
    // eight digits plus the terminator.
    static std::string hex(uint32_t m)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%06X", unsigned(m));
        return text;
    }
};
