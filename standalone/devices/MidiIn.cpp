/*
 * Manages MIDI input and output ports over a backend. Input ports are opened, then started; the
 * backend's input thread calls onInput with a per-port context, and only a started context passes
 * messages on to handleMessage. handleMessage packs the bytes for the host and keeps per-note
 * counts of held notes, which close uses to send note-offs. Output messages are queued by
 * sendShortMessage on the audio thread and drained by a sender thread that exists only while some
 * output port is open. outMutex guards the output handles and the list of open output ports shared
 * with that thread.
 */
#include "MidiIn.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "DebugOutput.h"
#include "HostSettingsKey.h"

namespace {

// Text for the open errors that have one; any other code gives null, and the caller then logs
// nothing.
const char* inOpenErrorText(midi::MMRESULT r)
{
    switch (r) {
    case midi::MMSYSERR_BADDEVICEID:
        return "The specified device identifier is out of range";
    case midi::MMSYSERR_ALLOCATED:
        return "The specified resource is already allocated";
    case midi::MMSYSERR_NOMEM:
        return "The system is unable to allocate or lock memory";
    case midi::MMSYSERR_INVALFLAG:
        return "The flags specified by dwFlags are invalid";
    case midi::MMSYSERR_INVALPARAM:
        return "The specified pointer or structure is invalid";
    default:
        return nullptr;
    }
}

const char* outOpenErrorText(midi::MMRESULT r)
{
    switch (r) {
    case midi::MMSYSERR_BADDEVICEID:
        return "The specified device identifier is out of range.";
    case midi::MMSYSERR_ALLOCATED:
        return "The specified resource is already allocated.";
    case midi::MMSYSERR_NOMEM:
        return "The system is unable to allocate or lock memory.";
    case midi::MMSYSERR_INVALPARAM:
        return "The specified pointer or structure is invalid.";
    case midi::MIDIERR_NODEVICE:
        return "No MIDI port was found.";
    default:
        return nullptr;
    }
}

const char* outCloseErrorText(midi::MMRESULT r)
{
    switch (r) {
    case midi::MMSYSERR_INVALHANDLE:
        return "The specified device handle is invalid.";
    case midi::MMSYSERR_NOMEM:
        return "The system is unable to load mapper string description.";
    case midi::MIDIERR_STILLPLAYING:
        return "Buffers are still in the queue.";
    default:
        return nullptr;
    }
}

// Bytes of a short message by its status; a running-status byte goes out as it came.
size_t shortMessageLength(uint8_t status)
{
    // Bytes below 0x80 are data bytes; 3 are sent so a running-status message keeps both data
    // bytes.
    if (status < 0x80)
        return 3;
    if (status >= 0xF8)
        return 1;
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        // Examples: 0xC5 gives 2, 0xF2 gives 3, 0xF1 and 0xF3 give 2, 0xF6 gives 1, 0xF8 and above
        // give 1.
        return status == 0xF2 ? 3 : (status == 0xF1 || status == 0xF3) ? 2 : 1;
    default:
        return 3;
    }
}

void removeAll(std::vector<int32_t>& list, int32_t port)
{
    list.erase(std::remove(list.begin(), list.end(), port), list.end());
}

bool contains(const std::vector<int32_t>& list, int32_t port)
{
    return std::find(list.begin(), list.end(), port) != list.end();
}

} // namespace

MidiIn::MidiIn(MidiPortHost* owner) : MidiIn(owner, midi::makeRtMidiBackend("Brakmor")) {}

MidiIn::MidiIn(MidiPortHost* owner, std::unique_ptr<midi::Backend> ports) : host(owner), backend(std::move(ports))
{
    // Each held-note count starts at zero before any port can deliver input.
    for (auto& count : heldNoteCount)
        count.store(0, std::memory_order_relaxed);
    enumeratePorts();
}

MidiIn::~MidiIn()
{
    closeAll();
}

// The lists are made once: ports plugged in later are seen at the next program start.
void MidiIn::enumeratePorts()
{
    if (!backend)
        return;
    inPortNames = backend->inputPortNames();
    // With duplicate port names the later index replaces the earlier one in the map.
    for (size_t i = 0; i < inPortNames.size(); ++i)
        inPortIndexByName[inPortNames[i]] = int32_t(i);
    outPortNames = backend->outputPortNames();
    inPortCount = int32_t(inPortNames.size());
    outPortCount = int32_t(outPortNames.size());
}

void MidiIn::writePortName(const char* value, const std::string& name)
{
    HostSettingsKey key;
    // An unopened key or an empty name writes nothing and reports nothing.
    if (key.isOpen() && !name.empty())
        key.setString(value, name);
}

int32_t MidiIn::findInPort(const std::string& name) const
{
    const auto it = inPortIndexByName.find(name);
    // An unknown name maps to port 0, the same port openDefault opens.
    return it == inPortIndexByName.end() ? 0 : it->second;
}

int32_t MidiIn::getOpenInPort() const
{
    // With several ports open, the first one opened is reported.
    return openInPorts.empty() ? -1 : openInPorts.front();
}

int32_t MidiIn::getOpenOutPort() const
{
    return openOutPorts.empty() ? -1 : openOutPorts.front();
}

bool MidiIn::open(int32_t port)
{
    if (port < 0 || port >= inPortCount || contains(openInPorts, port))
        return false;
    // The context is made before the open, because the backend can call onInput as soon as the
    // port is open; started is still false, so those early messages are dropped.
    auto context = std::make_unique<InputContext>();
    context->owner = this;
    std::unique_ptr<midi::InputPort> handle;
    const midi::MMRESULT r = backend->openInput(port, &MidiIn::onInput, context.get(), handle);
    // On failure the context is freed here and nothing is recorded, so the port can be tried
    // again.
    if (r != midi::MMSYSERR_NOERROR || !handle) {
        if (const char* why = inOpenErrorText(r)) {
            char text[256];
            std::snprintf(text, sizeof text, "MidiIn::open port:%d ERROR:%s", int(port), why);
            win::OutputDebugStringA(text);
        }
        return false;
    }
    win::OutputDebugStringA("Midi in device opened");
    inContexts[port] = std::move(context);
    inHandles[port] = std::move(handle);
    openInPorts.push_back(port);
    // The name is saved only after a successful open.
    writePortName("midiindevicename", inPortNames[size_t(port)]);
    return true;
}

bool MidiIn::start(int32_t port)
{
    if (port < 0 || port >= inPortCount || !inHandles.count(port))
        return false;
    // From here onInput forwards this port's messages; no thread is started, the flag alone gates
    // input.
    inContexts[port]->started.store(true, std::memory_order_relaxed);
    if (!contains(startedInPorts, port))
        startedInPorts.push_back(port);
    return true;
}

bool MidiIn::stop(int32_t port)
{
    if (port < 0 || port >= inPortCount || !inHandles.count(port))
        return false;
    inContexts[port]->started.store(false, std::memory_order_relaxed);
    // Stopping sends controller 126 to the host, even if the port was open but never started.
    if (host)
        host->pushController126();
    removeAll(startedInPorts, port);
    return true;
}

bool MidiIn::close(int32_t port)
{
    if (port < 0 || port >= inPortCount || !inHandles.count(port))
        return false;
    // Stopping first means the host gets controller 126 before the port goes away.
    if (contains(startedInPorts, port))
        stop(port);
    // If the backend's close fails, the port stays open, started state aside, and nothing is
    // released.
    if (inHandles[port]->close() != midi::MMSYSERR_NOERROR)
        return false;
    // The handle is erased before its context, since the closed port no longer calls into it.
    inHandles.erase(port);
    inContexts.erase(port);
    removeAll(openInPorts, port);
    releaseHeldNotes();
    return true;
}

// The port is closed: no input thread runs, so the counts are ours alone.
void MidiIn::releaseHeldNotes()
{
    if (!host)
        return;
    for (uint32_t note = 0; note < 128; ++note)
        if (heldNoteCount[note].exchange(0, std::memory_order_relaxed) != 0)
            host->pushMidiMessage(0x80 | note << 8);
}

// A note-off before its note-on releases nothing: the count stays at zero, so the next
// note-on counts as held. Two input threads may meet here.
void MidiIn::releaseOne(std::atomic<int32_t>& count)
{
    int32_t n = count.load(std::memory_order_relaxed);
    // compare_exchange_weak reloads n on failure, so the loop retries with the current count and
    // stops once another thread has brought it to zero.
    while (n > 0 && !count.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) {
    }
}

void MidiIn::onInput(const uint8_t* bytes, size_t size, void* context)
{
    // The static trampoline recovers the port's context; a stopped port's messages are dropped
    // here, before any packing.
    auto* c = static_cast<InputContext*>(context);
    if (!c || !c->started.load(std::memory_order_relaxed))
        return;
    c->owner->handleMessage(bytes, size);
}

void MidiIn::handleMessage(const uint8_t* bytes, size_t size)
{
    if (!host || !bytes || size == 0)
        return;
    const uint8_t status = bytes[0];
    // Data bytes without a status and pieces of system-exclusive messages mean nothing here.
    if (status < 0x80 || status == 0xF0 || status == 0xF7)
        return;
    // Data bytes are masked to 7 bits, so data1 always indexes within the 128 note counts.
    const uint8_t data1 = size > 1 ? bytes[1] & 0x7F : 0;
    const uint8_t data2 = size > 2 ? bytes[2] & 0x7F : 0;
    // Example: 0x90 0x3C 0x64 packs to 0x643C90, a note-on for note 60 at velocity 100.
    const uint32_t message = status | uint32_t(data1) << 8 | uint32_t(data2) << 16;
    switch (status) {
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xF2:
    case 0xFE:
    case 0xFF:
        // Transport and clock messages go only to their own host calls and are not pushed as MIDI
        // messages.
        host->onMidiTransport(message);
        return;
    case 0xF8:
        host->onMidiClock();
        return;
    default:
        break;
    }
    host->pushMidiMessage(message);
    const uint8_t kind = status & 0xF0;
    // A note-on with velocity 0 counts as a release, as does any note-off, whatever its channel.
    if (kind == 0x90 && data2 > 0)
        heldNoteCount[data1].fetch_add(1, std::memory_order_relaxed);
    else if (kind == 0x80 || kind == 0x90)
        releaseOne(heldNoteCount[data1]);
}

bool MidiIn::openOut(int32_t port)
{
    if (port < 0 || port >= outPortCount || contains(openOutPorts, port))
        return false;
    std::unique_ptr<midi::OutputPort> handle;
    const midi::MMRESULT r = backend->openOutput(port, handle);
    if (r != midi::MMSYSERR_NOERROR || !handle) {
        if (const char* why = outOpenErrorText(r))
            win::OutputDebugStringA(why);
        return false;
    }
    {
        // The list and map change under the lock because a running sender thread may be walking
        // them.
        std::lock_guard<std::mutex> lock(outMutex);
        openOutPorts.push_back(port);
        outHandles[port] = std::move(handle);
    }
    // The count is stored outside the lock for the audio thread, which reads only this atomic.
    openOutCount.store(int32_t(openOutPorts.size()), std::memory_order_relaxed);
    // The exchange starts the sender thread only on the first open output port; later opens reuse
    // it.
    if (!senderRunning.exchange(true))
        sender = std::thread([this] { sendLoop(); });
    writePortName("midioutdevicename", outPortNames[size_t(port)]);
    return true;
}

bool MidiIn::closeOut(int32_t port)
{
    if (port < 0 || port >= outPortCount || !outHandles.count(port))
        return false;
    {
        // The sender holds the lock while it sends: no send reaches a port being closed.
        std::lock_guard<std::mutex> lock(outMutex);
        const midi::MMRESULT r = outHandles[port]->close();
        if (r != midi::MMSYSERR_NOERROR) {
            if (const char* why = outCloseErrorText(r))
                win::OutputDebugStringA(why);
            // A failed close leaves the port listed and the handle kept, so sends to it continue.
            return false;
        }
        outHandles.erase(port);
        removeAll(openOutPorts, port);
    }
    openOutCount.store(int32_t(openOutPorts.size()), std::memory_order_relaxed);
    // The thread stops only once the last output port closes; stopSender joins it after a final
    // drain.
    if (openOutPorts.empty())
        stopSender();
    return true;
}

bool MidiIn::sendShortMessage(uint32_t message)
{
    if (!hasOpenOutPort())
        return false;
    // A full queue drops the message and returns false; the audio thread never blocks here.
    return outQueue.push(message);
}

void MidiIn::sendLoop()
{
    while (senderRunning.load(std::memory_order_relaxed)) {
        drainOutQueue();
        // Polling each millisecond bounds how long a queued message waits before it is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last drain after the stop flag empties what was queued meanwhile.
    drainOutQueue();
}

void MidiIn::drainOutQueue()
{
    uint32_t message = 0;
    // An empty queue returns before taking the lock, so idle polling never contends with port
    // changes.
    if (!outQueue.pop(message))
        return;
    std::lock_guard<std::mutex> lock(outMutex);
    do {
        const uint8_t bytes[3] = {uint8_t(message), uint8_t(message >> 8), uint8_t(message >> 16)};
        const size_t length = shortMessageLength(bytes[0]);
        // Every message goes to every open output port, in the order the ports were opened.
        for (int32_t port : openOutPorts) {
            const auto it = outHandles.find(port);
            if (it != outHandles.end())
                it->second->send(bytes, length);
        }
    } while (outQueue.pop(message));
}

void MidiIn::stopSender()
{
    // The exchange makes a second call, or a call with no thread started, return at once.
    if (!senderRunning.exchange(false))
        return;
    if (sender.joinable())
        sender.join();
}

void MidiIn::closeAll()
{
    // Clearing the flags first makes input callbacks drop their messages while the handles are
    // closed.
    for (int32_t port : startedInPorts)
        inContexts[port]->started.store(false, std::memory_order_relaxed);
    startedInPorts.clear();
    for (auto& [port, handle] : inHandles)
        handle->close();
    inHandles.clear();
    inContexts.clear();
    openInPorts.clear();
    // Zeroing the count first makes the audio thread stop queuing before the output ports go away.
    openOutCount.store(0, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(outMutex);
        for (auto& [port, handle] : outHandles)
            handle->close();
        outHandles.clear();
        openOutPorts.clear();
    }
    // The sender's final drain now finds no open ports, so messages still queued are dropped.
    stopSender();
}
