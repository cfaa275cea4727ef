/*
 * Wires the distortion units and the delay into the synth. effectsInit designs the oversampling
 * filters and replays the stored distortion and delay parameters into the units. effectsPrepare
 * gives the units the current rate and tempo. The two parameter handlers route each id to the
 * units that use it.
 */
#include "BrakmorSynth.h"
#include "dsp/HalfbandDesign.h"

// The distortion units' and the delay's side of construction, prepare and parameters.

void BrakmorSynth::effectsInit()
{
    double narrow[oversampling::kNarrowCoefs];
    double wide[oversampling::kWideCoefs];
    designHalfbandCoefs(narrow, 69.0, 0.01);
    designHalfbandCoefs(wide, 69.0, 0.2);
    upsampler.setChannelCount(1);
    downsampler.setChannelCount(1);
    upsampler.setCoefs(0, narrow, wide);
    downsampler.setCoefs(0, narrow, wide);

    // Replaying each stored value through the handlers leaves the units matching param[] before
    // any change arrives.
    for (uint32_t id : {kDistoParam1, kDistoParam2})
        distortionParam(id, param[id], param[id]);
    for (uint32_t id : {kDelay, kDelayVolume, kDelayFeedback, kDelayTime, kDelayPingPong, kDelaySync, kDelayTune})
        delayParam(id, param[id], param[id]);
}

double BrakmorSynth::delayFollowedTempo() const
{
    return syncType == kInternal ? double(internalTempo) : double(lastHostTempo);
}

void BrakmorSynth::effectsPrepare()
{
    const int rate = static_cast<int>(sampleRate);
    clipInferno.prepare(rate);
    hotValve.prepare(rate);
    upsampler.clearBuffers();
    downsampler.clearBuffers();
    // The time is set again once the delay has been prepared with the new rate and tempo.
    delay.prepare(sampleRate, delayFollowedTempo());
    delay.setTime(param[kDelayTime]);
}

void BrakmorSynth::distortionParam(uint32_t id, double x, float f)
{
    if (id == kDistoParam1) {
        overdrive.setParam1(f);
        clipInferno.setParam1(f);
        hotValve.setParam1(f);
        // Only ultracrunch takes the double value, and hotValve receives no second parameter here.
        ultracrunch.setParam1(x);
        bitReducer.setParam1(f);
    } else if (id == kDistoParam2) {
        overdrive.setParam2(f);
        clipInferno.setParam2(f);
        ultracrunch.setParam2(x);
        bitReducer.setParam2(f);
    }
}

void BrakmorSynth::delayParam(uint32_t id, double x, float f)
{
    // Switch ids count as on when x is at or above onThreshold.
    const bool on = x >= onThreshold;
    switch (id) {
    case kDelay:
        delay.setEnabled(on);
        break;
    case kDelaySync:
        delay.setSynced(on);
        // The time knob is applied again because the delay's handling of it depends on sync, as in
        // delayTempo.
        delay.setTime(param[kDelayTime]);
        break;
    case kDelayPingPong:
        delay.setPingPong(on);
        break;
    case kDelayTime:
        delay.setTime(f);
        break;
    case kDelayVolume:
        delay.setWet(f);
        break;
    case kDelayFeedback:
        delay.setFeedback(f);
        break;
    case kDelayTune:
        delay.setTone(f);
        break;
    default:
        break;
    }
}

void BrakmorSynth::delayTempo(double tempo)
{
    delay.setTempo(tempo, sampleRate);
    delay.setTime(param[kDelayTime]);
}
