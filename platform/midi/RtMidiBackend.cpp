/*
 * Implements midi::Backend on RtMidi. Each names call builds a fresh list of PortRef entries, ALSA
 * ports first and then JACK, and keeps it. The open calls take an index into that kept list, find
 * the port again by name, and wrap the open RtMidi client in RtInputPort or RtOutputPort. JACK
 * output clients are parked in IdleJackOutputs and reused rather than destroyed. resultOf turns
 * RtMidi errors into the MMRESULT codes.
 */
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "DebugOutput.h"
#include "MidiBackend.h"

namespace midi {
namespace {

// A listed port: the API it came from and its name. Its position in that API's own list is not
// kept.
struct PortRef {
    RtMidi::Api api;
    std::string name;
};

MMRESULT resultOf(const RtMidiError& e)
{
    // Bad device and bad parameter both read as a bad device id. Any type not listed becomes the
    // generic error.
    switch (e.getType()) {
    case RtMidiError::INVALID_DEVICE:
    case RtMidiError::INVALID_PARAMETER:
        return MMSYSERR_BADDEVICEID;
    case RtMidiError::NO_DEVICES_FOUND:
        return MIDIERR_NODEVICE;
    case RtMidiError::MEMORY_ERROR:
        return MMSYSERR_NOMEM;
    default:
        return MMSYSERR_ERROR;
    }
}

// Errors after a port is open come on the backend's threads: they are reported, never thrown.
void reportError(RtMidiError::Type, const std::string& text, void*)
{
    win::OutputDebugStringA((text + "\n").c_str());
}

std::vector<RtMidi::Api> usedApis()
{
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    std::vector<RtMidi::Api> out;
    // The order is fixed, ALSA then JACK, and each is used only if RtMidi was built with it.
    for (RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK})
        if (std::find(compiled.begin(), compiled.end(), api) != compiled.end())
            out.push_back(api);
    return out;
}

template <class Port>
std::vector<PortRef> listPorts(const std::string& clientName)
{
    // One throwaway client is made per API. Example: two ALSA ports and one JACK port give indices
    // 0 and 1 for ALSA and 2 for JACK.
    std::vector<PortRef> out;
    for (RtMidi::Api api : usedApis()) {
        try {
            Port p(api, clientName);
            p.setErrorCallback(reportError, nullptr);
            const unsigned n = p.getPortCount();
            for (unsigned i = 0; i < n; ++i)
                out.push_back({api, p.getPortName(i)});
        } catch (const RtMidiError&) {
            // An API without its server or device (no ALSA sequencer, no JACK server) lists nothing.
        }
    }
    return out;
}

// RtMidi's JACK output frees its ring buffer before it closes its client, whose process
// callback may still be reading that buffer: destroying one that had a port open can crash.
// A JACK output is therefore closed and kept for the next open, never destroyed.
class IdleJackOutputs {
public:
    static std::unique_ptr<RtMidiOut> take(RtMidi::Api api, const std::string& clientName)
    {
        // Only JACK outputs are reused: the first parked one with the same client name. Any other
        // API gets a new client.
        if (api == RtMidi::UNIX_JACK) {
            Pool& pool = instance();
            std::lock_guard<std::mutex> lock(pool.mutex);
            for (auto it = pool.outputs.begin(); it != pool.outputs.end(); ++it) {
                if (it->first == clientName) {
                    std::unique_ptr<RtMidiOut> out = std::move(it->second);
                    pool.outputs.erase(it);
                    return out;
                }
            }
        }
        return std::make_unique<RtMidiOut>(api, clientName);
    }

    static void giveBack(std::unique_ptr<RtMidiOut> out, const std::string& clientName)
    {
        // A null or non-JACK output is destroyed on return. A failing closePort is ignored, since
        // the output is parked either way.
        if (!out || out->getCurrentApi() != RtMidi::UNIX_JACK)
            return;
        try {
            out->closePort();
        } catch (const RtMidiError&) {
        }
        Pool& pool = instance();
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.outputs.emplace_back(clientName, std::move(out));
    }

private:
    struct Pool {
        std::mutex mutex;
        std::vector<std::pair<std::string, std::unique_ptr<RtMidiOut>>> outputs;
    };
    // Left to the end of the process on purpose: its destruction is the crash avoided.
    static Pool& instance()
    {
        static Pool* pool = new Pool;
        return *pool;
    }
};

// Ports come and go while we run: the index is looked up again by name at open.
template <class Port>
MMRESULT openByName(Port& p, const PortRef& ref, const char* ourPortName)
{
    // The first port with a matching name is opened. If the name is gone, the result is a bad
    // device id.
    const unsigned n = p.getPortCount();
    for (unsigned i = 0; i < n; ++i) {
        if (p.getPortName(i) == ref.name) {
            p.openPort(i, ourPortName);
            return p.isPortOpen() ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
        }
    }
    return MMSYSERR_BADDEVICEID;
}

class RtInputPort final : public InputPort {
public:
    // The port may start empty, because openInput gives this object as callback data before the
    // client is opened.
    RtInputPort(std::unique_ptr<RtMidiIn> p, InputHandler h, void* u) : port(std::move(p)), handler(h), user(u) {}
    ~RtInputPort() override { close(); }

    static void onMessage(double, std::vector<unsigned char>* message, void* self)
    {
        auto* me = static_cast<RtInputPort*>(self);
        // Empty messages are dropped.
        if (message && !message->empty())
            me->handler(message->data(), message->size(), me->user);
    }

    MMRESULT close() override
    {
        // After a close the port is null, so a second close, such as the destructor's, does
        // nothing and returns the invalid-handle code.
        if (!port)
            return MMSYSERR_INVALHANDLE;
        try {
            port->closePort();
            port->cancelCallback();
        } catch (const RtMidiError& e) {
            return resultOf(e);
        }
        // Destroying the client joins its input thread.
        port.reset();
        return MMSYSERR_NOERROR;
    }

    std::unique_ptr<RtMidiIn> port;
    InputHandler handler;
    void* user;
};

class RtOutputPort final : public OutputPort {
public:
    RtOutputPort(std::unique_ptr<RtMidiOut> p, std::string client) : port(std::move(p)), clientName(std::move(client))
    {
    }
    ~RtOutputPort() override { close(); }

    MMRESULT send(const uint8_t* bytes, size_t size) override
    {
        if (!port)
            return MMSYSERR_INVALHANDLE;
        try {
            port->sendMessage(bytes, size);
        } catch (const RtMidiError& e) {
            return resultOf(e);
        }
        return MMSYSERR_NOERROR;
    }

    MMRESULT close() override
    {
        if (!port)
            return MMSYSERR_INVALHANDLE;
        try {
            port->closePort();
        } catch (const RtMidiError& e) {
            return resultOf(e);
        }
        // The closed client goes to IdleJackOutputs, which parks a JACK one and destroys any
        // other.
        IdleJackOutputs::giveBack(std::move(port), clientName);
        return MMSYSERR_NOERROR;
    }

    std::unique_ptr<RtMidiOut> port;
    std::string clientName;
};

class RtMidiBackend final : public Backend {
public:
    explicit RtMidiBackend(std::string name) : clientName(std::move(name)) {}

    // Overwrites the kept input list. The indices openInput takes refer to the latest call, and
    // before any call no index is valid.
    std::vector<std::string> inputPortNames() override
    {
        inputs = listPorts<RtMidiIn>(clientName);
        return namesOf(inputs);
    }

    std::vector<std::string> outputPortNames() override
    {
        outputs = listPorts<RtMidiOut>(clientName);
        return namesOf(outputs);
    }

    MMRESULT openInput(int32_t index, InputHandler handler, void* user, std::unique_ptr<InputPort>& result) override
    {
        if (index < 0 || size_t(index) >= inputs.size())
            return MMSYSERR_BADDEVICEID;
        if (!handler)
            return MMSYSERR_INVALPARAM;
        try {
            auto p = std::make_unique<RtMidiIn>(inputs[size_t(index)].api, clientName);
            // Keep clock, start, continue and stop; system exclusive and active sensing are
            // of no use to the host.
            p->ignoreTypes(true, false, true);
            // This object is made before the port is opened so its address can be given to
            // setCallback. If opening fails, both objects are destroyed on return.
            auto port = std::make_unique<RtInputPort>(nullptr, handler, user);
            p->setCallback(&RtInputPort::onMessage, port.get());
            const MMRESULT r = openByName(*p, inputs[size_t(index)], "MIDI In");
            if (r != MMSYSERR_NOERROR)
                return r;
            // The error callback is installed only once the port is open, so failures while
            // opening reach the catch and are mapped by resultOf.
            p->setErrorCallback(reportError, nullptr);
            port->port = std::move(p);
            result = std::move(port);
        } catch (const RtMidiError& e) {
            return resultOf(e);
        }
        return MMSYSERR_NOERROR;
    }

    MMRESULT openOutput(int32_t index, std::unique_ptr<OutputPort>& result) override
    {
        if (index < 0 || size_t(index) >= outputs.size())
            return MMSYSERR_BADDEVICEID;
        std::unique_ptr<RtMidiOut> p;
        try {
            p = IdleJackOutputs::take(outputs[size_t(index)].api, clientName);
            const MMRESULT r = openByName(*p, outputs[size_t(index)], "MIDI Out");
            // A client that failed to open goes back too, so a reused JACK client is not
            // destroyed.
            if (r != MMSYSERR_NOERROR) {
                IdleJackOutputs::giveBack(std::move(p), clientName);
                return r;
            }
            p->setErrorCallback(reportError, nullptr);
            result = std::make_unique<RtOutputPort>(std::move(p), clientName);
        } catch (const RtMidiError& e) {
            // If take itself threw, p is still null and giveBack does nothing.
            IdleJackOutputs::giveBack(std::move(p), clientName);
            return resultOf(e);
        }
        return MMSYSERR_NOERROR;
    }

private:
    static std::vector<std::string> namesOf(const std::vector<PortRef>& ports)
    {
        std::vector<std::string> out;
        for (const PortRef& p : ports)
            out.push_back(p.name);
        return out;
    }

    std::string clientName;
    std::vector<PortRef> inputs;
    std::vector<PortRef> outputs;
};

} // namespace

std::unique_ptr<Backend> makeRtMidiBackend(const std::string& clientName)
{
    return std::make_unique<RtMidiBackend>(clientName);
}

} // namespace midi
