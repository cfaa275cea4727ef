#pragma once
#include <cstdint>

// What the audio device and the MIDI ports need of the built-in host and of the plug-in
// object it plays. The host implements both; tests put small fakes in its place.

// The audio side. Everything runs on the user-interface thread except the three calls
// marked for the audio thread.
class AudioDeviceHost {
public:
    virtual bool hasPlugin() const = 0;
    // The plug-in's rate, as the device compares it with the stream's.
    virtual float getSampleRate() const = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void setSampleRate(float rate) = 0;
    virtual void setBlockSize(int32_t frames) = 0;
    // The rate in the transport record the plug-in reads.
    virtual void setTimeInfoSampleRate(int32_t rate) = 0;

    // Audio thread: whether to render at all, the queued MIDI into the plug-in, one block.
    virtual bool isRunning() const = 0;
    virtual void sendMidiToPlugin() = 0;
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) = 0;

protected:
    ~AudioDeviceHost() = default;
};

// The MIDI side. Messages are status | data1 << 8 | data2 << 16. They come from the MIDI
// input thread of the open port, and from the user-interface thread when a port is
// stopped (controller 126) or closed (the release of held notes).
class MidiPortHost {
public:
    virtual void pushMidiMessage(uint32_t message) = 0;
    virtual void pushController126() = 0;
    // Start, continue, stop, song position, active sensing and reset.
    virtual void onMidiTransport(uint32_t message) = 0;
    virtual void onMidiClock() = 0;

protected:
    ~MidiPortHost() = default;
};
