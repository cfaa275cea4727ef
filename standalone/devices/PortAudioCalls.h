/*
 * Declares the abstract set of PortAudio calls the audio device makes and the accessor for the
 * forwarding version. Each method mirrors one library function with its parameters and return
 * value, so a test double returns PortAudio's error codes in the same way.
 */
#pragma once
#include <portaudio.h>

// The PortAudio calls the audio device makes, behind one seam so that tests can stand in
// for the library. realPortAudio() passes each call straight on.
class PortAudioCalls {
public:
    virtual PaError initialize() = 0;
    virtual PaError terminate() = 0;
    virtual PaHostApiIndex getHostApiCount() = 0;
    virtual const PaHostApiInfo* getHostApiInfo(PaHostApiIndex api) = 0;
    virtual PaDeviceIndex getDeviceCount() = 0;
    virtual const PaDeviceInfo* getDeviceInfo(PaDeviceIndex device) = 0;
    virtual PaDeviceIndex getDefaultOutputDevice() = 0;
    virtual PaError isFormatSupported(const PaStreamParameters* input, const PaStreamParameters* output,
                                      double sampleRate) = 0;
    virtual PaError openStream(PaStream** stream, const PaStreamParameters* input, const PaStreamParameters* output,
                               double sampleRate, unsigned long framesPerBuffer, PaStreamFlags flags,
                               PaStreamCallback* callback, void* userData) = 0;
    virtual PaError openDefaultStream(PaStream** stream, int inputChannels, int outputChannels, PaSampleFormat format,
                                      double sampleRate, unsigned long framesPerBuffer, PaStreamCallback* callback,
                                      void* userData) = 0;
    virtual PaError startStream(PaStream* stream) = 0;
    // As in PortAudio, 1 means yes, 0 means no, and a negative value is an error code.
    virtual PaError isStreamStopped(PaStream* stream) = 0;
    virtual PaError isStreamActive(PaStream* stream) = 0;
    virtual PaError stopStream(PaStream* stream) = 0;
    virtual PaError closeStream(PaStream* stream) = 0;
    // Returns the library's text for an error code, used when a failure is reported.
    virtual const char* getErrorText(PaError error) = 0;

protected:
    // The destructor is protected and not virtual, so an instance cannot be deleted through this
    // interface; its owner destroys it as its own type.
    ~PortAudioCalls() = default;
};

PortAudioCalls& realPortAudio();
