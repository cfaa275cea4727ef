/*
 * Wraps PortAudio for the standalone host. initialize lists as usable each device with outputs,
 * and any ASIO device. open looks up a stored name and host API among those and falls back to the
 * default output; start, stop and close follow the stream. A change of device, rate or buffer size
 * goes through reopen, which stops, closes, opens and starts again. audioCallback zeroes two
 * non-interleaved float channels and lets the host fill them while its plug-in runs.
 */
#include "AudioDevice.h"

#include <cstdio>
#include <cstring>

#include "DebugOutput.h"
#include "HostApiNames.h"
#include "HostSettingsKey.h"

namespace {
// Float samples with one buffer per channel, which is why audioCallback treats the output as
// float**.
constexpr PaSampleFormat kStreamFormat = paFloat32 | paNonInterleaved;
constexpr int32_t kDefaultRate = 44100;
constexpr int32_t kDefaultBufferSize = 256;
} // namespace

// Fixed lists of rates, from 22050 to 96000, and buffer sizes, from 32 to 4096 frames.
AudioDevice::AudioDevice(AudioDeviceHost* owner, PortAudioCalls& calls)
    : host(owner), pa(calls), sampleRates{22050, 44100, 48000, 96000}, bufferSizes{32,  48,  64,   128,  256,
                                                                                   384, 512, 1024, 2048, 4096}
{
}

AudioDevice::~AudioDevice()
{
    // Only a successful initialize is matched by terminate.
    if (!initialized)
        return;
    const PaError err = pa.terminate();
    if (err != paNoError)
        report("Portaudio terminate error : %s\n", err);
}

void AudioDevice::report(const char* format, PaError error) const
{
    char text[512];
    const char* why = pa.getErrorText(error);
    // The format takes the PortAudio error text for its one %s; a null text prints as empty.
    std::snprintf(text, sizeof text, format, why ? why : "");
    win::OutputDebugStringA(text);
}

bool AudioDevice::initialize()
{
    const PaError err = pa.initialize();
    if (err != paNoError) {
        report("Portaudio Initialize error : %s\n", err);
        return false;
    }
    // Set before enumerate, so the destructor terminates even when no device is found.
    initialized = true;
    enumerate();
    return true;
}

void AudioDevice::enumerate()
{
    // Both lists are rebuilt from scratch, so a second call does not duplicate entries.
    hostApiTypes.clear();
    usableDevices.clear();
    const PaHostApiIndex apis = pa.getHostApiCount();
    for (PaHostApiIndex i = 0; i < apis; ++i) {
        const PaHostApiInfo* info = pa.getHostApiInfo(i);
        // One slot per host API index, with 0 where no info came back, so the indices stay aligned
        // with PortAudio's.
        hostApiTypes.push_back(info ? int32_t(info->type) : 0);
    }
    const PaDeviceIndex devices = pa.getDeviceCount();
    for (PaDeviceIndex i = 0; i < devices; ++i) {
        const PaDeviceInfo* info = pa.getDeviceInfo(i);
        if (!info)
            continue;
        const PaHostApiInfo* api = pa.getHostApiInfo(info->hostApi);
        // A device whose host API gives no info gets type 0, and findDevice then matches it only
        // to a stored type 0.
        const int32_t type = api ? int32_t(api->type) : 0;
        const char* name = info->name ? info->name : "";
        // Duplex devices are the rule with ALSA and JACK: any device with outputs can play.
        if (type == paASIO || info->maxOutputChannels > 0)
            usableDevices.push_back(std::make_unique<AudioDeviceEntry>(AudioDeviceEntry{i, name, type}));
        // Every device is logged, usable or not; snprintf cuts a line longer than the buffer.
        char text[768];
        std::snprintf(text, sizeof text, "index=%d API=%s name=%s max in ch = %d max out ch=%d \n", int(i),
                      hostApiName(type).c_str(), name, info->maxInputChannels, info->maxOutputChannels);
        win::OutputDebugStringA(text);
    }
    if (devices <= 0)
        win::OutputDebugStringA("no audio device found");
}

// Both name and host API must match, so the same name under ALSA and under JACK gives two entries.
const AudioDeviceEntry* AudioDevice::findDevice(const std::string& name, int32_t type) const
{
    for (const auto& e : usableDevices)
        if (e->name == name && e->hostApiType == type)
            return e.get();
    return nullptr;
}

bool AudioDevice::open(const std::string& name, int32_t hostApiType, int32_t channel)
{
    // An empty name, a name no longer listed, or a device without info opens the default output
    // instead, at 44100 Hz and 256 frames unless it refuses that rate.
    if (name.empty())
        return openDefault();
    const AudioDeviceEntry* entry = findDevice(name, hostApiType);
    if (!entry)
        return openDefault();
    const PaDeviceInfo* info = pa.getDeviceInfo(entry->index);
    if (!info)
        return openDefault();
    deviceIndex = entry->index;
    // Kept for reopen, which passes it back in when only the rate or the size changes.
    firstChannel = channel;

    // ASIO plays two channels starting at channel, so channel 2 plays on 2 and 3. Other host APIs
    // get a null info pointer, so these selectors never reach them.
    int selectors[2] = {channel, channel + 1};
    AsioStreamInfo asio{sizeof(AsioStreamInfo), paASIO, 1, kAsioUseChannelSelectors, selectors};
    PaStreamParameters out{};
    out.device = entry->index;
    out.channelCount = 2;
    out.sampleFormat = kStreamFormat;
    out.suggestedLatency = info->defaultLowOutputLatency;
    out.hostApiSpecificStreamInfo = entry->hostApiType == paASIO ? &asio : nullptr;

    // Outside ASIO, a rate the device refuses is replaced by its default rate. Asking 96000 of a
    // device that defaults to 48000 opens it at 48000, and that rate is what gets stored.
    if (entry->hostApiType != paASIO && pa.isFormatSupported(nullptr, &out, sampleRate) != paFormatIsSupported)
        sampleRate = int32_t(info->defaultSampleRate);

    // The host is the callback's user data, so it must outlive the stream.
    const PaError err = pa.openStream(&stream, nullptr, &out, sampleRate, unsigned(bufferSize), paNoFlag, audioCallback,
                                      host);
    if (err != paNoError) {
        stream = nullptr;
        report("Portaudio open error : %s\n", err);
        return false;
    }
    // The plug-in is suspended only when the stream's rate differs from its own; an unchanged rate
    // leaves it running.
    if (host && host->hasPlugin() && int32_t(host->getSampleRate()) != sampleRate) {
        host->suspend();
        host->setTimeInfoSampleRate(sampleRate);
        host->setSampleRate(float(sampleRate));
        host->resume();
    }
    // Stored only after a successful open, so a device that failed to open is not saved as the
    // choice.
    writeHostSettings(name, hostApiType, channel);
    open_ = true;
    return true;
}

void AudioDevice::writeHostSettings(const std::string& name, int32_t type, int32_t channel)
{
    HostSettingsKey key;
    if (!key.isOpen())
        return;
    key.setString("audiooutputdevicename", name);
    key.setDword("audiooutputdevicetype", uint32_t(type));
    key.setDword("audiooutputdevicenbchannel", uint32_t(channel));
    key.setDword("audiooutputdevicesamplerate", uint32_t(sampleRate));
    key.setDword("audiooutputdevicebuffersize", uint32_t(bufferSize));
}

bool AudioDevice::openDefault()
{
    // The stored rate and size are dropped here, and bufferSize is reset to 256 as well.
    sampleRate = kDefaultRate;
    bufferSize = kDefaultBufferSize;
    // A default device that runs at another rate (a JACK server at 48 kHz) is opened at its own.
    if (const PaDeviceInfo* info = pa.getDeviceInfo(pa.getDefaultOutputDevice())) {
        PaStreamParameters out{};
        out.device = pa.getDefaultOutputDevice();
        out.channelCount = 2;
        out.sampleFormat = kStreamFormat;
        out.suggestedLatency = info->defaultLowOutputLatency;
        // A device that reports no default rate stays at 44100.
        if (pa.isFormatSupported(nullptr, &out, kDefaultRate) != paFormatIsSupported && info->defaultSampleRate > 0)
            sampleRate = int32_t(info->defaultSampleRate);
    }
    // The plug-in is told the default block size and rate while suspended.
    if (host && host->hasPlugin()) {
        host->suspend();
        host->setBlockSize(kDefaultBufferSize);
        host->setSampleRate(float(sampleRate));
    }
    // The time info follows the rate even when no plug-in is loaded.
    if (host)
        host->setTimeInfoSampleRate(sampleRate);
    const PaError err = pa.openDefaultStream(&stream, 0, 2, kStreamFormat, sampleRate, kDefaultBufferSize,
                                             audioCallback, host);
    if (err != paNoError) {
        stream = nullptr;
        report("Portaudio open default error : %s", err);
        return false;
    }
    // getCurrentDeviceName looks this index up among usable devices; an unlisted default reads as
    // "No audio device".
    deviceIndex = pa.getDefaultOutputDevice();
    open_ = true;
    return true;
}

bool AudioDevice::isStreamRunning() const
{
    // The flag alone is not enough: a stream the device ended is no longer active and reads as not
    // running.
    return streamRunning && stream && pa.isStreamActive(stream) == 1;
}

// A stream can end without us (the device went away): it is no longer running, and it
// has to be stopped before PortAudio starts it again.
void AudioDevice::forgetEndedStream()
{
    // Acts only when the flag says running but PortAudio reports the stream inactive (0); a
    // negative error from isStreamActive also returns here.
    if (!streamRunning || !stream || pa.isStreamActive(stream) != 0)
        return;
    if (pa.isStreamStopped(stream) == 0)
        pa.stopStream(stream);
    streamRunning = false;
}

bool AudioDevice::start()
{
    forgetEndedStream();
    // Returns false when nothing is open or the stream already runs. forgetEndedStream first
    // clears the flag of a stream that ended on its own, so it can start again.
    if (!open_ || !stream || streamRunning)
        return false;
    const PaError err = pa.startStream(stream);
    if (err != paNoError) {
        report("Portaudio start stream error : %s\n", err);
        return false;
    }
    streamRunning = true;
    return true;
}

bool AudioDevice::stop()
{
    if (!open_ || !stream || !streamRunning)
        return false;
    // 1 means stopped, 0 running, and a negative value an error.
    const PaError stopped = pa.isStreamStopped(stream);
    if (stopped == 1) {
        // Stopped behind our back: the flag follows the stream.
        streamRunning = false;
        return false;
    }
    if (stopped < 0) {
        report("Portaudio stop stream error : %s\n", stopped);
        return false;
    }
    const PaError err = pa.stopStream(stream);
    if (err != paNoError) {
        report("Portaudio stop stream error : %s", err);
        return false;
    }
    streamRunning = false;
    return true;
}

bool AudioDevice::close()
{
    // A failed close leaves the stream, open_ and streamRunning as they were.
    if (!open_ || !stream)
        return false;
    const PaError err = pa.closeStream(stream);
    if (err != paNoError) {
        report("Portaudio Close stream error : %s\n", err);
        return false;
    }
    stream = nullptr;
    open_ = false;
    streamRunning = false;
    return true;
}

bool AudioDevice::selectDevice(const std::string& name, int32_t hostApiType, int32_t channel)
{
    // The channel is not compared, so the same device on another channel returns false without
    // reopening.
    if (name == getCurrentDeviceName() && hostApiType == getCurrentHostApiType())
        return false;
    return reopen(name, hostApiType, channel, Reopen::Device);
}

bool AudioDevice::changeSampleRate(int32_t rate)
{
    if (rate == sampleRate)
        return false;
    const std::string name = getCurrentDeviceName();
    const int32_t type = getCurrentHostApiType();
    // Set before reopen so that open tries the new rate. With no current device, "No audio device"
    // finds no entry and the default output opens at 44100 instead.
    sampleRate = rate;
    return reopen(name, type, firstChannel, Reopen::SampleRate);
}

bool AudioDevice::changeBufferSize(int32_t size)
{
    if (size == bufferSize)
        return false;
    const std::string name = getCurrentDeviceName();
    const int32_t type = getCurrentHostApiType();
    // open uses the new size, but openDefault opens at 256 regardless.
    bufferSize = size;
    return reopen(name, type, firstChannel, Reopen::BufferSize);
}

// A new device keeps the plug-in running: open() itself tells it a rate the device forced.
// A new rate or size suspends it across the reopen and, once the stream is open, tells it the
// value and resumes it; a failed open leaves it suspended.
bool AudioDevice::reopen(const std::string& name, int32_t hostApiType, int32_t channel, Reopen what)
{
    // Stop and close first, ignoring their results, so that open starts from a closed stream.
    if (streamRunning)
        stop();
    if (open_)
        close();
    if (what != Reopen::Device && host && host->hasPlugin())
        host->suspend();
    bool ok = open(name, hostApiType, channel);
    if (ok) {
        // This is the rate open settled on, which may differ from the one asked for.
        if (what == Reopen::SampleRate && host)
            host->setTimeInfoSampleRate(sampleRate);
        if (what != Reopen::Device && host && host->hasPlugin()) {
            if (what == Reopen::SampleRate)
                host->setSampleRate(float(sampleRate));
            else
                host->setBlockSize(bufferSize);
            host->resume();
        }
        // The result is that of start: a stream that opens but fails to start returns false and
        // stays open.
        ok = start();
    }
    return ok;
}

std::vector<const AudioDeviceEntry*> AudioDevice::getDevicesOfHostApi(int32_t type) const
{
    std::vector<const AudioDeviceEntry*> out;
    for (const auto& e : usableDevices)
        if (e->hostApiType == type)
            out.push_back(e.get());
    return out;
}

std::vector<const AudioDeviceEntry*> AudioDevice::getUsableDevices() const
{
    std::vector<const AudioDeviceEntry*> out;
    for (const auto& e : usableDevices)
        out.push_back(e.get());
    return out;
}

std::string AudioDevice::getCurrentDeviceName() const
{
    // Found by PortAudio index among the usable devices. With no match the placeholder is
    // returned, which findDevice will not find.
    for (const auto& e : usableDevices)
        if (e->index == deviceIndex)
            return e->name;
    return "No audio device";
}

int32_t AudioDevice::getCurrentHostApiType() const
{
    for (const auto& e : usableDevices)
        if (e->index == deviceIndex)
            return e->hostApiType;
    // 0 when the current index is not listed.
    return 0;
}

std::string AudioDevice::getDefaultDeviceName() const
{
    const PaDeviceIndex index = pa.getDefaultOutputDevice();
    // paNoDevice has no info, so it is checked before asking.
    const PaDeviceInfo* info = index == paNoDevice ? nullptr : pa.getDeviceInfo(index);
    if (!info || !info->name) {
        win::OutputDebugStringA("Error: No default output device");
        return "No output device";
    }
    return info->name;
}

int audioCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                  PaStreamCallbackFlags, void* userData)
{
    auto** channels = static_cast<float**>(output);
    const auto n = int32_t(frames);
    // Silence first, so the device plays zeros while no plug-in runs.
    std::memset(channels[0], 0, sizeof(float) * size_t(n));
    std::memset(channels[1], 0, sizeof(float) * size_t(n));
    auto* host = static_cast<AudioDeviceHost*>(userData);
    if (host && host->hasPlugin() && host->isRunning()) {
        // Pending MIDI reaches the plug-in before the block is rendered. channels serves as both
        // input and output, so the plug-in's input is the zeros.
        host->sendMidiToPlugin();
        host->processReplacing(channels, channels, n);
    }
    // The callback never ends the stream; only stop or close do.
    return paContinue;
}
