#pragma once
#include <cmath>
#include <cstdint>

#include "BassVoice.h"

// A busy phrase for the voice on its own, as the sequencer would play it: sixteenths at
// 120 BPM over two octaves, with rests, accents, slides and the gate closing half-way
// through each step. Steps start at the first block boundary at or after their time.
class BassVoicePhrase {
public:
    BassVoicePhrase(double rate, int32_t maxBlock, bool square, bool wavetable) : stepSamples(int64_t(rate / 8.0))
    {
        voice.prepare(rate, maxBlock);
        knobs.cutOff = 0.3f;
        knobs.resonance = 0.8f;
        knobs.envMod = 0.5f;
        knobs.decay = 0.4f;
        knobs.accent = 0.7f;
        knobs.square = square;
        knobs.wavetable = wavetable;
    }

    void render(float* out, int32_t n)
    {
        if (at >= nextStep)
            startStep();
        if (at >= gateAt)
            note.off = 1;
        voice.render(out, n, knobs, note);
        at += n;
    }

private:
    static constexpr int kNotes[16] = {1, 13, 0, 25, 8, 20, 0, 15, 3, 25, 12, 0, 18, 6, 24, 10};

    static double hzOf(int n) { return n == 0 ? 0.0 : 130.813 * std::exp2((n - 1) / 12.0); }

    void startStep()
    {
        const int i = step % 16;
        const bool slideIn = (i + 15) % 3 == 1 && kNotes[(i + 15) % 16] != 0 && kNotes[i] != 0 && !note.off;
        const bool accent = i % 4 == 2 || i == 9;
        if (slideIn)
            voice.glide(note.frequency, hzOf(kNotes[i]), knobs.tuning, int32_t(stepSamples));
        else
            voice.play(note, hzOf(kNotes[i]), accent);
        note.accent = accent ? 1 : 0;
        if (slideIn)
            voice.setAccent(accent);
        gateAt = i % 3 == 1 ? nextStep + 2 * stepSamples : nextStep + stepSamples / 2; // a slide holds the gate
        nextStep += stepSamples;
        ++step;
    }

    BassVoice voice;
    BassVoice::Knobs knobs;
    BassVoice::Note note;
    int64_t stepSamples;
    int64_t at = 0;
    int64_t nextStep = 0;
    int64_t gateAt = 0;
    int step = 0;
};
