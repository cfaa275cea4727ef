#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The MIDI ports of the machine as the standalone host uses them: input and output ports
// listed by name and index, an input port that calls back with every message, an output
// port that sends short messages. Failures are the multimedia result codes the host's
// texts are keyed on.
namespace midi {

using MMRESULT = uint32_t;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;
constexpr MMRESULT MIDIERR_NODEVICE = 68;

// Called on the backend's input thread, once per complete message.
using InputHandler = void (*)(const uint8_t* bytes, size_t size, void* user);

class InputPort {
public:
    virtual ~InputPort() = default;
    // After a successful close no handler call is running or will come.
    virtual MMRESULT close() = 0;
};

class OutputPort {
public:
    virtual ~OutputPort() = default;
    virtual MMRESULT send(const uint8_t* bytes, size_t size) = 0;
    virtual MMRESULT close() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::vector<std::string> inputPortNames() = 0;
    virtual std::vector<std::string> outputPortNames() = 0;
    // Port indices are those of the lists above. System-exclusive messages are not passed
    // on; clock, start, continue and stop are.
    virtual MMRESULT openInput(int32_t port, InputHandler handler, void* user, std::unique_ptr<InputPort>& result) = 0;
    virtual MMRESULT openOutput(int32_t port, std::unique_ptr<OutputPort>& result) = 0;
};

// The machine's ports through RtMidi: ALSA sequencer ports, then JACK MIDI ports, each API
// as far as it is available. clientName names our end of every connection.
std::unique_ptr<Backend> makeRtMidiBackend(const std::string& clientName);

} // namespace midi
