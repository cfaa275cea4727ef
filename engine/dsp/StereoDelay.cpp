/*
 * Runs a stereo echo over two delay rings with feedback, a tone filter inside the feedback path, a
 * wet level, ping-pong and a switch-off fade. The setters only store targets or set flags; process
 * first applies that pending work, then splits the block into steady stretches, handled in bulk by
 * processSteady, and single samples that take every step in processSample. In ping-pong the side
 * flips every lineLength samples, counted by sideCounter, and blend then moves the echo from the
 * new near side to the far side over sampleRate / 100 samples.
 */
#include "StereoDelay.h"
#include "rt/HotLoop.h"
#include "DistortionParam.h"
#include "FloatVec8.h"
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

StereoDelay::StereoDelay()
{
    // A square-root rise; the fade multiplies the wet level by 1 - fadeTable, so the echo starts
    // at full level and falls fastest at first.
    for (int j = 0; j < kSwitchOffFade; ++j)
        fadeTable[j] = std::sqrt(static_cast<double>(j) / kSwitchOffFade);
}

int StereoDelay::lengthFor(double samples) const
{
    const double longest = lines[0].maxLength();
    // A NaN or anything below kMinLength gives kMinLength; anything above the rings' capacity is
    // clipped to it.
    if (!(samples >= kMinLength))
        return kMinLength;
    return static_cast<int>(std::min(samples, longest));
}

void StereoDelay::prepare(double rate, double newTempo)
{
    setTempo(newTempo, rate);
    // Room for two beats at kSlowestTempo, the most either time mode asks for, kept below 2^30 as
    // DelayLine requires.
    const double longest = std::ceil(std::max(rate, 1.0) * 60.0 / kSlowestTempo * 2.0);
    const int capacity = static_cast<int>(std::min(longest, double(1 << 30) - 1.0));
    // Sized before setTime, whose lengthFor clips against lines[0].maxLength().
    for (DelayLine& line : lines)
        line.reset(capacity, lineLength);
    wetSmoother.setTime(8.0, sampleRate);
    wetSmoother.reset();
    feedbackSmoother.setTime(8.0, sampleRate);
    feedbackSmoother.reset();
    for (auto& st : hp)
        st[0] = st[1] = st[2] = 0.0;
    for (LadderLowpass4& l : ladder)
        l.reset();
    // Recomputes lineLength for the new tempo and rate from the stored knob position.
    setTime(timeInput);
    for (DelayLine& line : lines)
        line.reset(capacity, lineLength); // a fresh ring needs no catch-up
    // Marks the length as applied so applyPending starts no catch-up, and drops any pending clear
    // because the rings are already silent.
    appliedLength = lineLength;
    clearPending = false;
}

void StereoDelay::setEnabled(bool enable)
{
    // A repeated call with the same state changes nothing, so it cannot restart a fade.
    if (enable == on)
        return;
    on = enable;
    if (!on) {
        // Switching off keeps the echo running: processSample fades the wet share over
        // kSwitchOffFade samples and then clears the rings.
        fadeActive = true;
        fadePos = 0;
        return;
    }
    // Switched back on during the fade: the fade stops, and the rings are cleared at the next
    // process call so the old tail does not return at full level.
    if (fadeActive) {
        fadeActive = false;
        fadePos = 0;
        clearPending = true;
    }
    // Every switch-on fades the input into the rings from zero.
    writeFadePending = true;
}

void StereoDelay::setSynced(bool sync)
{
    synced = sync;
    setTime(timeInput);
}

void StereoDelay::setTime(float x)
{
    x = unitParam(x);
    timeInput = x;
    if (!synced) {
        time = x;
        // Free time reaches up to two beats, truncated to whole samples: x = 0.5 at 120 bpm and
        // 48000 Hz gives 0.5 * 24000 * 2 = 24000.
        setLineLength(lengthFor(std::trunc(double(x) * beatSamples * 2.0)));
        return;
    }
    static constexpr double kDivisions[8] = {1.0 / 8, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1.0, 4.0 / 3, 2.0};
    // x * 7 truncated picks one of eight divisions, so only x = 1 reaches two beats; x = 0.5 gives
    // index 3, half a beat.
    const int d = std::clamp(static_cast<int>(x * 7.0f), 0, 7);
    time = static_cast<float>(d) / 7.0f;
    const int n = lengthFor(std::trunc(beatSamples * kDivisions[d]));
    if (n != lineLength)
        setLineLength(n);
}

void StereoDelay::setTempo(double newTempo, double rate)
{
    // A zero, NaN or infinite tempo or rate leaves the old tempo and rate in place.
    if (newTempo == 0.0 || rate == 0.0 || !std::isfinite(newTempo) || !std::isfinite(rate))
        return;
    tempo = newTempo;
    sampleRate = static_cast<int>(std::clamp(rate, 1.0, 1e7));
    beatSamples = sampleRate * 60.0 / tempo;
}

void StereoDelay::setTone(float x)
{
    x = unitParam(x);
    // Exactly 0.5 turns the filter off; below it the knob is the low-pass cutoff, above it the
    // high-pass coefficient runs from about 0.0068 just past 0.5 to 0.0578 at 1.
    if (x == 0.5f) {
        tone = kToneNone;
    } else if (x < 0.5f) {
        tone = kToneLowPass;
        lowPass = x;
    } else {
        tone = kToneHighPass;
        hpCoef = (2.0f * x - 1.0f) * 0.051f + 0.0068027f;
    }
}

void StereoDelay::setPingPong(bool enable)
{
    pingPong = enable;
    // A mode change while on starts an output crossfade from the last outputs, begun in
    // applyPending.
    if (on)
        declickPending = true;
}

void StereoDelay::setWet(float x)
{
    wet = unitParam(x);
}
void StereoDelay::setFeedback(float x)
{
    feedback = unitParam(x);
}

void StereoDelay::setLineLength(int n)
{
    if (n == lineLength)
        return;
    lineLength = std::clamp(n, kMinLength, lines[0].maxLength());
}

void StereoDelay::applyPending()
{
    // Runs at the start of every process call in this order: the clear comes before the write fade
    // so the fade starts over silent rings, then the output declick from lastL and lastR, then a
    // changed length sets the same catch-up target on both rings.
    if (clearPending) {
        for (DelayLine& line : lines)
            line.clear();
        clearPending = false;
    }
    if (writeFadePending) {
        for (DelayLine& line : lines)
            line.startWriteFade();
        writeFadePending = false;
    }
    if (declickPending) {
        outRamp.start(lastL, lastR);
        outRamp.position = 0;
        declickPending = false;
    }
    if (appliedLength != lineLength) {
        for (DelayLine& line : lines)
            line.setTargetLength(lineLength);
        appliedLength = lineLength;
    }
}

__attribute__((always_inline)) inline float StereoDelay::toneFilter(int ch, float v)
{
    // Three one-pole low-passes in a cascade, each subtracted from the signal, give the high-pass;
    // the clamp to ±1 bounds what goes back into the ring.
    if (tone == kToneHighPass) {
        double x = v;
        for (double& s : hp[ch]) {
            s += (x - s) * hpCoef;
            x -= s;
        }
        return static_cast<float>(std::clamp(x, -1.0, 1.0));
    }
    if (tone == kToneLowPass) {
        // The cutoff has a floor of 0.1 and is squared for the ladder: a knob of 0.3 gives 0.09.
        // The resonance is fixed at 0.1.
        const float f = std::max(0.1f, lowPass);
        return ladder[ch].tick(v, f * f, 0.1f);
    }
    return v;
}

// How many samples from here need none of the rare steps: no switch-off fade, no ramp, no
// catch-up, no ping-pong flip and no ping-pong blend still moving.
int StereoDelay::steadyRun(int n, bool stereo) const
{
    if (!on || fadeActive || outRamp.isRunning() || !lines[0].steady() || !lines[1].steady())
        return 0;
    // A ping-pong blend still moving needs its per-sample mix, so only a blend at 0 lets ping-pong
    // through.
    if (stereo && pingPong && blend != 0.0)
        return 0;
    // Stops one sample short of the flip: with lineLength 1000 and sideCounter 990 the run is 9,
    // and processSample then takes the sample where the counter reaches 1000.
    return std::clamp(lineLength - 1 - sideCounter, 0, n);
}

#pragma GCC diagnostic ignored "-Wpsabi" // see FloatVec8.h
namespace {
enum WetMode { kWetStereo, kWetMono, kWetPongLeft, kWetPongRight };

// The outputs of one or eight samples of a settled stretch. Ping-pong is settled only with
// its blend at 0: the near share is then 0 * echo, the far one the echo times wet, as the
// sample-by-sample steps give them in double precision.
template <int Mode, class V>
__attribute__((always_inline)) inline void wetOut(V x, V y, V oL, V oR, float w, V& outL, V& outR)
{
    if constexpr (Mode == kWetStereo) {
        outL = x + w * oL;
        outR = y + w * oR;
    } else if constexpr (Mode == kWetMono) {
        outL = x + w * oL;
        outR = outL;
    } else {
        // Multiplying by 0 instead of using a plain zero keeps NaN and infinite echoes as NaN,
        // just as blend * w * oL does on the per-sample path.
        const V toNear = 0.0f * oL, toFar = w * oL;
        outL = x + (Mode == kWetPongLeft ? toNear : toFar);
        outR = y + (Mode == kWetPongLeft ? toFar : toNear);
    }
}

// A settled stretch where neither ring wraps: the samples do not depend on one another.
template <int Mode>
__attribute__((always_inline)) inline void echoRun(float* L, float* R, const float* readL, float* writeL,
                                                   const float* readR, float* writeR, int n, float fb, float w)
{
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const Vec8 x = load8(L + k), y = load8(R + k), oL = load8(readL + k), oR = load8(readR + k);
        store8(writeL + k, x + oL * fb);
        store8(writeR + k, y + oR * fb);
        Vec8 outL, outR;
        wetOut<Mode>(x, y, oL, oR, w, outL, outR);
        store8(L + k, outL);
        // Mono leaves R unwritten, as processSample does.
        if constexpr (Mode != kWetMono)
            store8(R + k, outR);
    }
    for (; k < n; ++k) {
        const float x = L[k], y = R[k], oL = readL[k], oR = readR[k];
        writeL[k] = x + oL * fb;
        writeR[k] = y + oR * fb;
        float outL, outR;
        wetOut<Mode>(x, y, oL, oR, w, outL, outR);
        L[k] = outL;
        if constexpr (Mode != kWetMono)
            R[k] = outR;
    }
}

bool restsAt(OnePoleSmoother s, float target)
{
    // s is a copy, so stepping it changes nothing here; equal bits mean that skipping the steps
    // leaves the smoother exactly where stepping would have.
    const float z = s.value();
    return std::bit_cast<uint32_t>(s.step(target)) == std::bit_cast<uint32_t>(z);
}
} // namespace

// True when the stretch can go in blocks: no tone filter, both smoothers at their fixed
// point (every step gives the value again) and each ring's reads at least n behind its writes.
bool StereoDelay::settledFor(int n) const
{
    if (tone != kToneNone || !restsAt(feedbackSmoother, feedback) || !restsAt(wetSmoother, wet))
        return false;
    for (const DelayLine& line : lines) {
        // The distance from read to write is the current delay, so with a 100-sample delay a
        // 256-sample stretch would read samples written inside it and fails this test.
        if (((line.writeIndex() - line.readIndex()) & line.maxLength()) < n)
            return false;
    }
    return true;
}

// The steps of processSteady once settled, in pieces where neither ring wraps.
template <int Mode>
__attribute__((always_inline)) inline void StereoDelay::processSettled(float* L, float* R, int n)
{
    float* const lineL = lines[0].samples();
    float* const lineR = lines[1].samples();
    const int maskL = lines[0].maxLength(), maskR = lines[1].maxLength();
    const int readL = lines[0].readIndex(), readR = lines[1].readIndex();
    const int writeL = lines[0].writeIndex(), writeR = lines[1].writeIndex();
    const float fb = feedbackSmoother.value(), w = wetSmoother.value();
    for (int i = 0; i < n;) {
        const int rl = (readL + i) & maskL, wl = (writeL + i) & maskL;
        const int rr = (readR + i) & maskR, wr = (writeR + i) & maskR;
        // Each piece ends where any of the four indexes would wrap, so echoRun sees contiguous
        // memory: with mask 131071, a read at 131000 and n = 500, the first piece is 72 and the
        // next one starts at index 0.
        const int piece = std::min({n - i, maskL + 1 - rl, maskL + 1 - wl, maskR + 1 - rr, maskR + 1 - wr});
        echoRun<Mode>(L + i, R + i, lineL + rl, lineL + wl, lineR + rr, lineR + wr, piece, fb, w);
        i += piece;
    }
}

// The per-sample steps of process for such a stretch, in the same order and arithmetic.
template <int Tone>
__attribute__((always_inline)) inline void StereoDelay::processSteady(float* L, float* R, int n, bool stereo)
{
    const bool pong = stereo && pingPong;
    if (Tone == kToneNone && settledFor(n)) {
        if (pong)
            side ? processSettled<kWetPongRight>(L, R, n) : processSettled<kWetPongLeft>(L, R, n);
        else
            stereo ? processSettled<kWetStereo>(L, R, n) : processSettled<kWetMono>(L, R, n);
        // lastL and lastR hold the final outputs for a later declick; in mono both take L.
        lastL = L[n - 1];
        lastR = stereo ? R[n - 1] : L[n - 1];
        endSteady(n, pong);
        return;
    }
    float* const lineL = lines[0].samples();
    float* const lineR = lines[1].samples();
    const int maskL = lines[0].maxLength(), maskR = lines[1].maxLength();
    const int readL = lines[0].readIndex(), readR = lines[1].readIndex();
    const int writeL = lines[0].writeIndex(), writeR = lines[1].writeIndex();
    OnePoleSmoother fbSmoother = feedbackSmoother, wSmoother = wetSmoother;
    const float fbTarget = feedback, wTarget = wet;
    // steadyRun lets ping-pong through only with blend at 0, so here near is 0 and far is 1 for
    // the whole stretch.
    const double near = blend, far = 1.0 - blend;
    float outL = lastL, outR = lastR;
    for (int i = 0; i < n; ++i) {
        const float fb = fbSmoother.step(fbTarget);
        const float oL = lineL[(readL + i) & maskL];
        const float oR = lineR[(readR + i) & maskR];
        float sL = L[i] + oL * fb;
        float sR = R[i] + oR * fb;
        if constexpr (Tone != kToneNone) {
            sL = toneFilter(0, sL);
            sR = toneFilter(1, sR);
        }
        lineL[(writeL + i) & maskL] = sL;
        lineR[(writeR + i) & maskR] = sR;
        const float w = wSmoother.step(wTarget);
        outL = L[i];
        outR = stereo ? R[i] : L[i];
        if (pong) {
            const float toNear = static_cast<float>(near * w * oL);
            const float toFar = static_cast<float>(far * w * oL);
            (side ? outR : outL) += toNear;
            (side ? outL : outR) += toFar;
        } else if (stereo) {
            outL += w * oL;
            outR += w * oR;
        } else {
            outL += w * oL;
            outR = outL;
        }
        L[i] = outL;
        if (stereo)
            R[i] = outR;
    }
    feedbackSmoother = fbSmoother;
    wetSmoother = wSmoother;
    lastL = outL;
    lastR = outR;
    endSteady(n, pong);
}

void StereoDelay::endSteady(int n, bool pong)
{
    for (DelayLine& line : lines)
        line.skip(n);
    sideCounter += n;
    // Outside ping-pong the blend still decays here, one step per sample with the same max and
    // subtraction as processSample, so the rounding matches.
    if (!pong) {
        for (int i = 0; i < n && blend > 0.0; ++i)
            blend = std::max(0.0, blend - 100.0 / std::max(sampleRate, 1));
    }
}

// One sample with every step; false when the switch-off fade ended here, which leaves the
// rest of the block unchanged.
__attribute__((always_inline)) inline bool StereoDelay::processSample(float* L, float* R, bool stereo, double blendStep)
{
    // The order matches processSteady: feedback step, both reads, tone filter on the input plus
    // feedback, both writes, then the wet step.
    const float fb = feedbackSmoother.step(feedback);
    const float oL = lines[0].read();
    const float oR = lines[1].read();
    const float sL = toneFilter(0, *L + oL * fb);
    const float sR = toneFilter(1, *R + oR * fb);
    lines[0].write(sL);
    lines[1].write(sR);
    float w = wetSmoother.step(wet);

    if (!on && fadeActive) {
        // The fade has ended: the rings are cleared, and this sample and the rest of the block
        // pass dry, although this sample's write already happened.
        if (fadePos >= kSwitchOffFade) {
            fadeActive = false;
            fadePos = 0;
            for (DelayLine& line : lines)
                line.clear();
            return false;
        }
        // The wet level times 1 - sqrt(fadePos / kSwitchOffFade): a quarter of the way through the
        // fade it is halved.
        w = static_cast<float>(w * (1.0 - fadeTable[fadePos]));
        ++fadePos;
    }

    // Every lineLength samples the side flips and blend restarts at 1, which puts the whole echo
    // on the new near side.
    if (++sideCounter >= lineLength) {
        sideCounter = 0;
        side = !side;
        blend = 1.0;
    }

    float outL = *L, outR = stereo ? *R : *L;
    // Ping-pong feeds only the left ring's echo to the outputs, split by blend between the near
    // and the far side.
    if (stereo && pingPong) {
        const float near = static_cast<float>(blend * w * oL);
        const float far = static_cast<float>((1.0 - blend) * w * oL);
        (side ? outR : outL) += near;
        (side ? outL : outR) += far;
    } else if (stereo) {
        outL += w * oL;
        outR += w * oR;
    } else {
        outL += w * oL;
        outR = outL;
    }
    // Decays in every mode, so blend reaches 0 within sampleRate / 100 samples of the last flip.
    blend = std::max(0.0, blend - blendStep);

    // The declick crossfade from the last outputs; it changes nothing unless applyPending started
    // it.
    outRamp.apply(outL, outR);
    *L = outL;
    if (stereo)
        *R = outR;
    lastL = outL;
    lastR = outR;
    return true;
}

BRAKMOR_HOT_LOOP void StereoDelay::process(float* L, float* R, int count, int channels)
{
    applyPending();
    // Off with the fade finished: the whole block passes unchanged.
    if (!on && !fadeActive)
        return;

    // The feedback ceiling depends on the tone: 0.85 with no filter, 0.975 with the clamped
    // high-pass, none with the low-pass. The stored target itself is lowered, not only this
    // block's copy.
    if (tone == kToneNone)
        feedback = std::min(feedback, 0.85f);
    else if (tone == kToneHighPass)
        feedback = std::min(feedback, 0.975f);

    // Processed as mono when there is one channel or when both pointers are the same buffer.
    const bool stereo = channels >= 2 && R != L;
    // Blend falls by 100 / rate each sample: from 1 to 0 in 480 samples at 48000 Hz.
    const double blendStep = 100.0 / std::max(sampleRate, 1);
    for (int i = 0; i < count;) {
        if (const int run = steadyRun(count - i, stereo); run > 0) {
            if (tone == kToneNone)
                processSteady<kToneNone>(L + i, R + i, run, stereo);
            else
                processSteady<kToneLowPass>(L + i, R + i, run, stereo);
            i += run;
            continue;
        }
        if (!processSample(L + i, R + i, stereo, blendStep))
            return; // the rest of the block passes unchanged
        ++i;
    }
}
