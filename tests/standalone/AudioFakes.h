/*
 * Stands in for PortAudio and for the audio device's host in tests, recording what they are asked.
 * Tests add host APIs and devices, which rebuild the info arrays that the query calls hand out by
 * pointer. Calls that go through log are appended to calls, and a failures entry keyed by the
 * call's first word makes them return that error. One stream slot holds whatever openStream or
 * openDefaultStream installed, and render drives its stored callback. FakeAudioHost writes each
 * call down and adds fixed offsets to the buffers it renders.
 */
#pragma once
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AudioDevice.h"
#include "DebugTexts.h"
#include "DeviceHost.h"

// PortAudio with devices made up by the test, one stream at a time, and any call made to
// fail with a chosen error.
class FakePortAudio final : public PortAudioCalls {
public:
    // api is a host API index, as returned by addApi.
    struct Device {
        std::string name;
        int api;
        int inputs;
        int outputs;
        double defaultRate;
        std::vector<double> rates; // the rates the format test accepts
    };
    // Holds what the open call received, for tests to inspect. active and stopped are separate, so
    // a stream can be inactive without being stopped.
    struct Stream {
        PaDeviceIndex device = paNoDevice;
        bool isDefault = false;
        int channels = 0;
        PaSampleFormat format = 0;
        double latency = 0;
        double rate = 0;
        unsigned long frames = 0;
        PaStreamCallback* callback = nullptr;
        void* user = nullptr;
        bool hasAsio = false;
        AsioStreamInfo asio{};
        // Remains -1 unless ASIO stream info was passed.
        int selectors[2] = {-1, -1};
        bool active = false;
        bool stopped = true;
    };

    // A type's position here is its host API index.
    std::vector<PaHostApiTypeId> apis;
    std::vector<Device> devices;
    PaDeviceIndex defaultOutput = paNoDevice;
    std::map<std::string, PaError> failures; // call name -> the error it answers
    // Every call made through log, with its arguments as text, in order, whether or not it failed.
    std::vector<std::string> calls;
    // The only stream; its address is the PaStream pointer handed to the caller.
    std::unique_ptr<Stream> stream;
    // Counts successful installs only; an open refused by failures or by an occupied slot is not
    // counted.
    int streamsOpened = 0;

    // Returns the new index, so the first API added is 0.
    int addApi(PaHostApiTypeId type)
    {
        apis.push_back(type);
        rebuild();
        return int(apis.size()) - 1;
    }
    int addDevice(Device d)
    {
        devices.push_back(std::move(d));
        rebuild();
        return int(devices.size()) - 1;
    }
    // The stream ends without being asked, as when the sound server goes away.
    void endStreamByItself() { stream->active = false; }

    // One callback as PortAudio's audio thread would make it.
    int render(std::vector<float>& left, std::vector<float>& right, unsigned long frames)
    {
        // Both buffers are filled with 9.0 first, so any frame the callback leaves unwritten still
        // shows 9.
        left.assign(frames, 9.0f);
        right.assign(frames, 9.0f);
        float* out[2] = {left.data(), right.data()};
        // Needs an open stream; input, time info and status flags are passed as null or zero.
        return stream->callback(nullptr, out, frames, nullptr, 0, stream->user);
    }

    PaError initialize() override { return log("initialize"); }
    PaError terminate() override { return log("terminate"); }
    PaHostApiIndex getHostApiCount() override { return PaHostApiIndex(apiInfos.size()); }
    const PaHostApiInfo* getHostApiInfo(PaHostApiIndex i) override
    {
        return i >= 0 && size_t(i) < apiInfos.size() ? &apiInfos[size_t(i)] : nullptr;
    }
    PaDeviceIndex getDeviceCount() override { return PaDeviceIndex(deviceInfos.size()); }
    const PaDeviceInfo* getDeviceInfo(PaDeviceIndex i) override
    {
        return i >= 0 && size_t(i) < deviceInfos.size() ? &deviceInfos[size_t(i)] : nullptr;
    }
    PaDeviceIndex getDefaultOutputDevice() override { return defaultOutput; }
    // Not logged through log, so failures cannot make it fail. Only an exact rate match passes;
    // for example, rates {44100, 48000} refuse 96000. A bad device index throws from devices.at.
    PaError isFormatSupported(const PaStreamParameters*, const PaStreamParameters* out, double rate) override
    {
        calls.push_back("isFormatSupported " + std::to_string(int(rate)));
        for (double r : devices.at(size_t(out->device)).rates)
            if (r == rate)
                return paFormatIsSupported;
        return paInvalidSampleRate;
    }
    PaError openStream(PaStream** s, const PaStreamParameters*, const PaStreamParameters* out, double rate,
                       unsigned long frames, PaStreamFlags, PaStreamCallback* cb, void* user) override
    {
        // Logged before anything else, so a refused open is still in calls.
        if (PaError e = log("openStream " + std::to_string(out->device) + " " + std::to_string(int(rate)) + " " +
                            std::to_string(frames)))
            return e;
        auto st = std::make_unique<Stream>();
        st->device = out->device;
        st->channels = out->channelCount;
        st->format = out->sampleFormat;
        st->latency = out->suggestedLatency;
        st->rate = rate;
        st->frames = frames;
        st->callback = cb;
        st->user = user;
        // Any non-null host-specific info is read as AsioStreamInfo; its first two channel
        // selectors are copied at open.
        if (out->hostApiSpecificStreamInfo) {
            st->hasAsio = true;
            st->asio = *static_cast<const AsioStreamInfo*>(out->hostApiSpecificStreamInfo);
            st->selectors[0] = st->asio.channelSelectors[0];
            st->selectors[1] = st->asio.channelSelectors[1];
        }
        return install(s, std::move(st));
    }
    PaError openDefaultStream(PaStream** s, int inputs, int outputs, PaSampleFormat format, double rate,
                              unsigned long frames, PaStreamCallback* cb, void* user) override
    {
        if (PaError e = log("openDefaultStream " + std::to_string(inputs) + " " + std::to_string(outputs) + " " +
                            std::to_string(int(rate)) + " " + std::to_string(frames)))
            return e;
        auto st = std::make_unique<Stream>();
        st->isDefault = true;
        // The device is whatever defaultOutput holds at open time; latency stays 0.
        st->device = defaultOutput;
        st->channels = outputs;
        st->format = format;
        st->rate = rate;
        st->frames = frames;
        st->callback = cb;
        st->user = user;
        return install(s, std::move(st));
    }
    PaError startStream(PaStream* s) override
    {
        if (PaError e = check(s, "startStream"))
            return e;
        // A stream ended by endStreamByItself is inactive but not stopped, so starting it fails
        // until stopStream runs.
        if (!stream->stopped)
            return paStreamIsNotStopped;
        stream->active = true;
        stream->stopped = false;
        return paNoError;
    }
    PaError isStreamStopped(PaStream* s) override
    {
        if (PaError e = check(s, "isStreamStopped"))
            return e;
        // Answers 1 or 0, or an error from check.
        return stream->stopped ? 1 : 0;
    }
    PaError isStreamActive(PaStream* s) override
    {
        // Not logged and cannot be made to fail; only the pointer is checked.
        if (!stream || s != stream.get())
            return paBadStreamPtr;
        return stream->active ? 1 : 0;
    }
    PaError stopStream(PaStream* s) override
    {
        if (PaError e = check(s, "stopStream"))
            return e;
        stream->active = false;
        stream->stopped = true;
        return paNoError;
    }
    PaError closeStream(PaStream* s) override
    {
        if (PaError e = check(s, "closeStream"))
            return e;
        // Frees the stream, so the next open may install a new one.
        stream.reset();
        return paNoError;
    }
    // Error texts come from the real PortAudio.
    const char* getErrorText(PaError e) override { return Pa_GetErrorText(e); }

private:
    PaError log(const std::string& call)
    {
        calls.push_back(call);
        // Only the text before the first space is looked up: failures["openStream"] matches
        // "openStream 0 48000 256".
        const auto it = failures.find(call.substr(0, call.find(' ')));
        return it == failures.end() ? paNoError : it->second;
    }
    PaError check(PaStream* s, const std::string& call)
    {
        if (PaError e = log(call))
            return e;
        // log runs first, so a configured failure wins even over a bad stream pointer.
        return stream && s == stream.get() ? paNoError : paBadStreamPtr;
    }
    PaError install(PaStream** s, std::unique_ptr<Stream> st)
    {
        if (stream)
            return paInternalError; // the device never opens a second stream over the first
        stream = std::move(st);
        *s = stream.get();
        ++streamsOpened;
        return paNoError;
    }
    // Must run after every change to apis or devices, because the names point into the devices'
    // strings. Info pointers handed out before addApi or addDevice may no longer be valid
    // afterwards.
    void rebuild()
    {
        apiInfos.clear();
        for (PaHostApiTypeId t : apis) {
            PaHostApiInfo info{};
            info.structVersion = 1;
            info.type = t;
            info.name = "api";
            apiInfos.push_back(info);
        }
        deviceInfos.clear();
        for (const Device& d : devices) {
            PaDeviceInfo info{};
            info.structVersion = 2;
            info.name = d.name.c_str();
            info.hostApi = d.api;
            info.maxInputChannels = d.inputs;
            info.maxOutputChannels = d.outputs;
            info.defaultLowOutputLatency = 0.005;
            info.defaultHighOutputLatency = 0.05;
            info.defaultSampleRate = d.defaultRate;
            deviceInfos.push_back(info);
        }
    }
    std::vector<PaHostApiInfo> apiInfos;
    std::vector<PaDeviceInfo> deviceInfos;
};

// The host and plug-in as the audio device sees them; every call is written down.
class FakeAudioHost final : public AudioDeviceHost {
public:
    // Answered by hasPlugin; tests turn it off to act as a host without a plug-in.
    bool plugin = true;
    float pluginRate = 44100.0f;
    // Atomic, since isRunning may be read from another thread than the one the test runs on.
    std::atomic<bool> running{true};
    std::vector<std::string> calls;
    int blocks = 0;

    bool hasPlugin() const override { return plugin; }
    float getSampleRate() const override { return pluginRate; }
    void suspend() override { calls.push_back("suspend"); }
    void resume() override { calls.push_back("resume"); }
    // Also changes what getSampleRate answers.
    void setSampleRate(float rate) override
    {
        pluginRate = rate;
        calls.push_back("setSampleRate " + std::to_string(int(rate)));
    }
    void setBlockSize(int32_t frames) override { calls.push_back("setBlockSize " + std::to_string(frames)); }
    void setTimeInfoSampleRate(int32_t rate) override { calls.push_back("timeInfo " + std::to_string(rate)); }
    bool isRunning() const override { return running; }
    void sendMidiToPlugin() override { calls.push_back("midi"); }
    void processReplacing(float** inputs, float** outputs, int32_t frames) override
    {
        // Logs "render in place N" when inputs and outputs are the same arrays, otherwise plain
        // "render".
        calls.push_back(inputs == outputs ? "render in place " + std::to_string(frames) : "render");
        for (int32_t i = 0; i < frames; ++i) {
            // Fixed offsets make rendered blocks recognisable: after render fills with 9.0, left
            // holds 9.25 and right 9.5.
            outputs[0][i] += 0.25f;
            outputs[1][i] += 0.5f;
        }
        ++blocks;
    }
};
