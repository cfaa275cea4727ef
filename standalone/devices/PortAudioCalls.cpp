/*
 * Implements PortAudioCalls by forwarding each call unchanged to the PortAudio library, with one
 * process-wide instance returned by realPortAudio. The only added step is in initialize, which
 * names the JACK client before the library starts up.
 */
#include "PortAudioCalls.h"

#include <pa_jack.h>

namespace {
class RealPortAudio final : public PortAudioCalls {
public:
    PaError initialize() override
    {
        // Our name in the JACK graph, where the streams show up as clients.
        PaJack_SetClientName("Brakmor");
        // The library's error code is returned as it is; the caller decides what a failure means.
        return Pa_Initialize();
    }
    PaError terminate() override { return Pa_Terminate(); }
    PaHostApiIndex getHostApiCount() override { return Pa_GetHostApiCount(); }
    const PaHostApiInfo* getHostApiInfo(PaHostApiIndex api) override { return Pa_GetHostApiInfo(api); }
    PaDeviceIndex getDeviceCount() override { return Pa_GetDeviceCount(); }
    const PaDeviceInfo* getDeviceInfo(PaDeviceIndex device) override { return Pa_GetDeviceInfo(device); }
    PaDeviceIndex getDefaultOutputDevice() override { return Pa_GetDefaultOutputDevice(); }
    PaError isFormatSupported(const PaStreamParameters* input, const PaStreamParameters* output,
                              double sampleRate) override
    {
        return Pa_IsFormatSupported(input, output, sampleRate);
    }
    PaError openStream(PaStream** stream, const PaStreamParameters* input, const PaStreamParameters* output,
                       double sampleRate, unsigned long framesPerBuffer, PaStreamFlags flags,
                       PaStreamCallback* callback, void* userData) override
    {
        // The callback and user data reach PortAudio untouched; they decide which code runs on the
        // audio thread.
        return Pa_OpenStream(stream, input, output, sampleRate, framesPerBuffer, flags, callback, userData);
    }
    PaError openDefaultStream(PaStream** stream, int inputChannels, int outputChannels, PaSampleFormat format,
                              double sampleRate, unsigned long framesPerBuffer, PaStreamCallback* callback,
                              void* userData) override
    {
        return Pa_OpenDefaultStream(stream, inputChannels, outputChannels, format, sampleRate, framesPerBuffer,
                                    callback, userData);
    }
    PaError startStream(PaStream* stream) override { return Pa_StartStream(stream); }
    PaError isStreamStopped(PaStream* stream) override { return Pa_IsStreamStopped(stream); }
    PaError isStreamActive(PaStream* stream) override { return Pa_IsStreamActive(stream); }
    PaError stopStream(PaStream* stream) override { return Pa_StopStream(stream); }
    PaError closeStream(PaStream* stream) override { return Pa_CloseStream(stream); }
    const char* getErrorText(PaError error) override { return Pa_GetErrorText(error); }
};
} // namespace

PortAudioCalls& realPortAudio()
{
    // A function-local static: made on first use, shared by every caller, and never handed to
    // delete.
    static RealPortAudio calls;
    return calls;
}
