#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DeviceHost.h"
#include "PortAudioCalls.h"

// One output device that can be chosen.
struct AudioDeviceEntry {
    int32_t index;       // PortAudio's device index
    std::string name;    // PortAudio's device name
    int32_t hostApiType; // PortAudio's host-API type id
};

// The channel selection an ASIO device is opened with: our own form of the ASIO
// extension's stream info, with the same fields.
struct AsioStreamInfo {
    unsigned long size;
    PaHostApiTypeId hostApiType;
    unsigned long version;
    unsigned long flags;
    int* channelSelectors;
};
constexpr unsigned long kAsioUseChannelSelectors = 1;

// The standalone host's audio output: a stereo, non-interleaved 32-bit float PortAudio
// stream whose callback renders the plug-in. Everything but the callback runs on the
// user-interface thread; a change of device, rate or size stops the stream first, so the
// callback never runs during one.
class AudioDevice {
public:
    explicit AudioDevice(AudioDeviceHost* host, PortAudioCalls& calls = realPortAudio());
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool initialize();
    bool open(const std::string& name, int32_t hostApiType, int32_t firstChannel);
    bool openDefault();
    bool start();
    bool stop();
    bool close();
    bool selectDevice(const std::string& name, int32_t hostApiType, int32_t firstChannel);
    bool changeSampleRate(int32_t rate);
    bool changeBufferSize(int32_t size);

    std::vector<const AudioDeviceEntry*> getDevicesOfHostApi(int32_t type) const;
    std::string getCurrentDeviceName() const;
    int32_t getCurrentHostApiType() const;
    std::string getDefaultDeviceName() const;
    std::vector<int32_t> getHostApiTypes() const { return hostApiTypes; }
    std::vector<int32_t> getSampleRates() const { return sampleRates; }
    std::vector<int32_t> getBufferSizes() const { return bufferSizes; }
    std::vector<const AudioDeviceEntry*> getUsableDevices() const;

    int32_t getSampleRate() const { return sampleRate; }
    int32_t getBufferSize() const { return bufferSize; }
    // Store the value only: what the first open will use.
    void setSampleRate(int32_t rate) { sampleRate = rate; }
    void setBufferSize(int32_t size) { bufferSize = size; }
    int32_t getDeviceIndex() const { return deviceIndex; }
    int32_t getFirstChannel() const { return firstChannel; }
    bool isOpen() const { return open_; }
    // Whether the stream really runs: one that ended by itself no longer counts, and start
    // brings it back.
    bool isStreamRunning() const;

private:
    enum class Reopen { Device, SampleRate, BufferSize };
    bool reopen(const std::string& name, int32_t hostApiType, int32_t channel, Reopen what);
    const AudioDeviceEntry* findDevice(const std::string& name, int32_t type) const;
    void enumerate();
    void forgetEndedStream();
    void writeHostSettings(const std::string& name, int32_t type, int32_t channel);
    void report(const char* format, PaError error) const;

    AudioDeviceHost* host;
    PortAudioCalls& pa;
    std::vector<std::unique_ptr<AudioDeviceEntry>> usableDevices;
    std::vector<int32_t> hostApiTypes;
    std::vector<int32_t> sampleRates;
    std::vector<int32_t> bufferSizes;
    PaStream* stream = nullptr;
    bool open_ = false;
    bool streamRunning = false;
    int32_t sampleRate = 44100;
    int32_t bufferSize = 256;
    int32_t deviceIndex = -1;
    int32_t firstChannel = 0;
    bool initialized = false;
};

// The stream callback; userData is the AudioDeviceHost. Allocates nothing.
int audioCallback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                  PaStreamCallbackFlags status, void* userData);
