#include "StandaloneHost.h"

#include "AudioEffectX.h"
#include "DebugOutput.h"
#include "HostSettingsKey.h"
#include "WinRegistry.h"

#include <cstring>

namespace {
std::atomic<StandaloneHost*> currentHost{nullptr};
std::atomic<unsigned long> mainWindowId{0};

constexpr const char* kHostSettingsKey = "Software\\Veldrinax\\Brakmor\\hostsettings";
// The float nearest 1/3, widened: the internal clock.
constexpr double kDefaultSyncType = 0.3333333432674408;
constexpr int32_t kLargestAcceptedWidth = 1800;

int32_t readDwordOr(const char* value, int32_t fallback)
{
    const auto v = HostSettingsKey::readDword(value);
    return v ? int32_t(*v) : fallback;
}
} // namespace

StandaloneHost::StandaloneHost(AEffect* e) : effect(e), userInterfaceThread(std::this_thread::get_id())
{
    currentHost.store(this, std::memory_order_release);
    if (effect) {
        plugin = AudioEffect::fromEffect(effect);
        effect->user = this;
    }
    keyMap.fill(-1);
    initKeyMap();
    for (size_t i = 0; i < midiEvents.size(); ++i) {
        midiEvents[i].type = kVstMidiType;
        midiEvents[i].byteSize = int32_t(sizeof(VstMidiEvent));
        midiEvents[i].flags = kVstMidiEventIsRealtime;
        events.events[i] = reinterpret_cast<VstEvent*>(&midiEvents[i]);
    }
    timeInfo = &transport.refresh();
}

StandaloneHost::~StandaloneHost()
{
    shutdown();
    StandaloneHost* self = this;
    currentHost.compare_exchange_strong(self, nullptr);
}

StandaloneHost* StandaloneHost::current()
{
    return currentHost.load(std::memory_order_acquire);
}

void StandaloneHost::setMainWindow(unsigned long window)
{
    mainWindowId.store(window, std::memory_order_relaxed);
}

unsigned long StandaloneHost::mainWindow()
{
    return mainWindowId.load(std::memory_order_relaxed);
}

double StandaloneHost::readStoredSyncType()
{
    double value = kDefaultSyncType;
    win::HKEY key = nullptr;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kHostSettingsKey, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return value;
    uint8_t bytes[8] = {};
    win::DWORD size = sizeof(bytes);
    win::DWORD type = 0;
    if (win::RegQueryValueExA(key, "synctype", nullptr, &type, bytes, &size) == win::ERROR_SUCCESS &&
        size == sizeof(bytes)) {
        double stored;
        std::memcpy(&stored, bytes, sizeof(stored));
        // The parameter is 0..1; anything else in the file is not ours.
        if (stored >= 0.0 && stored <= 1.0)
            value = stored;
    }
    win::RegCloseKey(key);
    return value;
}

void StandaloneHost::storeSyncType(double value)
{
    win::HKEY key = nullptr;
    if (win::RegCreateKeyExA(win::HKEY_CURRENT_USER, kHostSettingsKey, 0, nullptr, win::REG_OPTION_NON_VOLATILE,
                             win::KEY_WRITE, nullptr, &key, nullptr) != win::ERROR_SUCCESS)
        return;
    uint8_t bytes[8];
    std::memcpy(bytes, &value, sizeof(bytes));
    win::RegSetValueExA(key, "synctype", 0, win::REG_BINARY, bytes, sizeof(bytes));
    win::RegCloseKey(key);
}

void StandaloneHost::useDevices(std::unique_ptr<AudioDevice> audio, std::unique_ptr<MidiIn> midi)
{
    audioDevice = std::move(audio);
    midiIn = std::move(midi);
}

void StandaloneHost::start()
{
    storedDeviceName.clear();
    int32_t deviceType = 0;
    int32_t firstChannel = kDefaultFirstChannel;
    int32_t rate = kDefaultSampleRate;
    int32_t bufferSize = kDefaultBufferSize;
    if (auto name = HostSettingsKey::readString("audiooutputdevicename"))
        storedDeviceName = *name;
    deviceType = readDwordOr("audiooutputdevicetype", deviceType);
    firstChannel = readDwordOr("audiooutputdevicenbchannel", firstChannel);
    rate = readDwordOr("audiooutputdevicesamplerate", rate);
    bufferSize = readDwordOr("audiooutputdevicebuffersize", bufferSize);

    // Devices handed over with useDevices come opened by whoever made them.
    if (!audioDevice) {
        audioDevice = std::make_unique<AudioDevice>(this);
        audioDevice->setSampleRate(rate);
        audioDevice->setBufferSize(bufferSize);
        if (audioDevice->initialize() && audioDevice->open(storedDeviceName, deviceType, firstChannel))
            audioDevice->start();
    }

    if (!midiIn) {
        midiIn = std::make_unique<MidiIn>(this);
        if (auto name = HostSettingsKey::readString("midiindevicename")) {
            const int32_t port = midiIn->findInPort(*name);
            if (midiIn->open(port))
                midiIn->start(port);
        } else if (midiIn->openDefault()) {
            midiIn->start(0);
        }
    }

    keyDown.fill(0);
    keyMap.fill(-1);
    initKeyMap();
    transport.setSampleRate(audioDevice->getSampleRate());
    timeInfo = &transport.refresh();

    if (plugin) {
        plugin->resume();
        plugin->setSampleRate(float(audioDevice->getSampleRate()));
        plugin->setBlockSize(audioDevice->getBufferSize());
    }
    // Publishes the devices to the audio thread, which renders only from here on.
    running.store(true, std::memory_order_release);
}

void StandaloneHost::shutdown()
{
    if (shutDown)
        return;
    shutDown = true;
    if (plugin)
        storeSyncType(double(plugin->getParameter(kSyncTypeParam)));
    if (keyboardHook && captureOn) {
        keyboardHook->remove();
        captureOn = false;
    }
    running.store(false, std::memory_order_release);
    if (audioDevice) {
        audioDevice->stop();
        audioDevice->close();
    }
    midiIn.reset();
    audioDevice.reset();
}

void StandaloneHost::pushMidiMessage(uint32_t message)
{
    // The input ports call from their own thread, a port being closed from this one.
    auto& ring = std::this_thread::get_id() == userInterfaceThread ? midiQueue.fromUserInterface
                                                                   : midiQueue.fromMidiInput;
    ring.push(message & 0xFFFFFF);
}

void StandaloneHost::pushController126()
{
    pushMidiMessage(0x7EB0);
}

void StandaloneHost::onMidiTransport(uint32_t message)
{
    transport.onTransport(message);
}

void StandaloneHost::onMidiClock()
{
    transport.onClock();
}

void StandaloneHost::fillVstEvents()
{
    events.numEvents = 0;
    uint32_t message = 0;
    auto take = [&](SpscRing<uint32_t, MidiEventQueue::kSlots>& ring) {
        while (events.numEvents < int32_t(midiEvents.size()) && ring.pop(message)) {
            VstMidiEvent& e = midiEvents[size_t(events.numEvents++)];
            e.deltaFrames = 0;
            e.midiData[0] = char(message & 0xFF);
            e.midiData[1] = char((message >> 8) & 0xFF);
            e.midiData[2] = char((message >> 16) & 0xFF);
            e.midiData[3] = 0;
        }
    };
    // What does not fit waits for the next block.
    take(midiQueue.fromMidiInput);
    take(midiQueue.fromUserInterface);
}

void StandaloneHost::sendMidiToPlugin()
{
    timeInfo = &transport.refresh();
    fillVstEvents();
    if (events.numEvents > 0 && effect)
        effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0.0f);
}

int32_t StandaloneHost::forwardMidiOut(const VstEvents* list)
{
    MidiIn* ports = midiIn.get();
    if (!list || !ports || !ports->hasOpenOutPort())
        return 0;
    for (int32_t i = 0; i < list->numEvents; ++i) {
        const VstEvent* e = list->events[i];
        if (!e || e->type != kVstMidiType)
            continue;
        const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
        const uint32_t message = (uint32_t(uint8_t(m->midiData[0])) & 0xF0) | uint32_t(uint8_t(m->midiData[1])) << 8 |
                                 uint32_t(uint8_t(m->midiData[2])) << 16;
        ports->sendShortMessage(message);
    }
    return 1;
}

float StandaloneHost::getSampleRate() const
{
    return plugin ? plugin->getSampleRate() : 0.0f;
}

void StandaloneHost::suspend()
{
    if (plugin)
        plugin->suspend();
}

void StandaloneHost::resume()
{
    if (plugin)
        plugin->resume();
}

void StandaloneHost::setSampleRate(float rate)
{
    if (plugin)
        plugin->setSampleRate(rate);
}

void StandaloneHost::setBlockSize(int32_t frames)
{
    if (plugin)
        plugin->setBlockSize(frames);
}

void StandaloneHost::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    if (plugin)
        plugin->processReplacing(inputs, outputs, frames);
}

void StandaloneHost::initKeyMap()
{
    static constexpr std::pair<int, int> kKeys[] = {{'A', 60}, {'2', 61}, {'Z', 62}, {'3', 63}, {'E', 64}, {'R', 65},
                                                    {'5', 66}, {'T', 67}, {'6', 68}, {'Y', 69}, {'7', 70}, {'U', 71},
                                                    {'I', 72}, {'W', 48}, {'S', 49}, {'X', 50}, {'D', 51}, {'C', 52},
                                                    {'V', 53}, {'G', 54}, {'B', 55}, {'H', 56}, {'N', 57}, {'J', 58},
                                                    {188, 59}, {190, 60}};
    for (const auto& [key, note] : kKeys)
        keyMap[size_t(key)] = note;
}

void StandaloneHost::setKeyboardCapture(bool on)
{
    if (on) {
        if (captureOn)
            return;
        if (keyboardHook && keyboardHook->install())
            captureOn = true;
        else
            win::OutputDebugStringA("Keyboard hook failed\n");
        return;
    }
    if (!captureOn)
        return;
    if (keyboardHook)
        keyboardHook->remove();
    captureOn = false;
    for (size_t vk = 0; vk < keyDown.size(); ++vk) {
        if (!keyDown[vk])
            continue;
        keyDown[vk] = 0;
        if (keyMap[vk] >= 0)
            pushMidiMessage(0x80u | uint32_t(keyMap[vk]) << 8);
    }
}

void StandaloneHost::onComputerKey(int up, int vk, bool altHeld)
{
    if (vk < 0 || vk >= 256)
        return;
    const auto k = size_t(vk);
    if (!up) {
        // Keys pressed with Alt are the window manager's and the menus', not notes.
        if (altHeld || keyDown[k])
            return;
        if (keyMap[k] >= 0)
            pushMidiMessage(0x90u | uint32_t(keyMap[k]) << 8 | 0x70u << 16);
        keyDown[k] = 1;
        return;
    }
    // A release always ends the note, Alt or not: a note started before Alt went down
    // would otherwise hang.
    if (keyMap[k] >= 0)
        pushMidiMessage(0x80u | uint32_t(keyMap[k]) << 8);
    keyDown[k] = 0;
}

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t, void* ptr, float)
{
    StandaloneHost* host = StandaloneHost::current();
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime:
        return host ? reinterpret_cast<intptr_t>(host->getTimeInfo()) : 0;
    case audioMasterProcessEvents:
        return host ? host->forwardMidiOut(static_cast<const VstEvents*>(ptr)) : 0;
    case audioMasterSizeWindow:
        if (index > kLargestAcceptedWidth)
            return 0;
        // The editor base resizes the window itself; the answer only has to allow it.
        return StandaloneHost::mainWindow() != 0 ? 1 : 0;
    case audioMasterGetVendorString:
        if (!ptr)
            return 0;
        std::strcpy(static_cast<char*>(ptr), "Veldrinax");
        return 1;
    case audioMasterGetProductString:
        if (!ptr)
            return 0;
        std::strcpy(static_cast<char*>(ptr), "Gobrin Host v1.2");
        return 1;
    default:
        return 0;
    }
}
