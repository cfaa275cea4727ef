#include <algorithm>
#include <cmath>

#include "BrakmorSynth.h"

void BrakmorSynth::beginBlock()
{
    blocksStarted.fetch_add(1, std::memory_order_seq_cst);
}

void BrakmorSynth::endBlock()
{
    blocksFinished.fetch_add(1, std::memory_order_release);
}

void BrakmorSynth::processBlock(float* left, float* right, int32_t n)
{
    beginBlock();
    if (!left || n <= 0 || n > maxBlock) {
        endBlock();
        return;
    }
    if (!right || numChannels < 2)
        right = left;

    if (sampleRate >= 22050.0) {
        renderVoice(left, right, n);
        if (right != left)
            std::copy(left, left + n, right);
    } else {
        const double c = 44100.0 / sampleRate;
        const int32_t m = std::min(int32_t(std::ceil(n * c)), int32_t(workBuffer.size()));
        if (m <= 0) {
            std::fill(left, left + n, 0.0f);
            std::fill(right, right + n, 0.0f);
            lastHostTempo = validTempo(transport.tempo);
            endBlock();
            return;
        }
        float* w = workBuffer.data();
        std::fill(workBuffer.begin(), workBuffer.end(), 0.0f);
        renderVoiceAt44k(w, m);
        for (int32_t i = 0; i < n; ++i) {
            double p = i * c;
            int32_t k = std::min(int32_t(p), m - 1);
            float v = k + 1 < m ? float(w[k] + (w[k + 1] - w[k]) * (p - k)) : w[k];
            left[i] = v;
            right[i] = v;
        }
    }

    const double tempo = validTempo(transport.tempo);
    if (tempo != lastHostTempo && syncType == kHostSync) {
        const double sr = validRate(transport.sampleRate);
        delayTempo(tempo);
        sampleCounter = transport.musicalPosition * (sr * 60.0 / tempo);
    }
    lastHostTempo = tempo;
    endBlock();
}
