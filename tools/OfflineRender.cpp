/*
 * setUpRender prepares the engine, fills its host transport and picks the sync mode. runRender
 * then calls renderBlock over and over; each call moves the transport position to the current
 * sample before processing. Each block and its MIDI output go to the sinks. setUpRender must run
 * first, because renderBlock's position math relies on the rate and tempo it sets.
 */
#include "OfflineRender.h"

#include <algorithm>
#include <cmath>
#include <vector>

void setUpRender(BrakmorSynth& synth, const RenderOptions& o)
{
    synth.prepare(o.rate, o.block);
    synth.hostTransport().sampleRate = o.rate;
    synth.hostTransport().tempo = o.tempo;
    // At 44100 Hz and 120 BPM this is 22050 samples per beat.
    synth.hostTransport().samplesPerBeat = o.rate * 60.0 / o.tempo;
    synth.hostTransport().transportSeen = true;

    if (o.sync == kInternal) {
        synth.setParameter(kSyncType, 1.0 / 3.0);
        // Maps tempo 40 to 0 and tempo 300 to 1; 120 BPM gives 80 / 260 ≈ 0.308.
        synth.setParameter(kInternalTempo, (o.tempo - 40.0) / 260.0);
        synth.restartTransport();
    } else if (o.sync == kArp) {
        synth.setParameter(kSyncType, 1.0);
        synth.restartTransport();
    } else {
        synth.setParameter(kSyncType, 0.0);
    }
}

int64_t renderLength(const RenderOptions& o)
{
    // Counts four beats per bar: 8 bars at 120 BPM and 44100 Hz give 32 × 22050 = 705600 samples.
    return int64_t(std::llround(o.bars * 4.0 * o.rate * 60.0 / o.tempo));
}

void renderBlock(BrakmorSynth& synth, const RenderOptions& o, int64_t done, float* left, float* right, int n)
{
    synth.hostTransport().playing = true;
    synth.hostTransport().projectTime = done;
    // Position in beats: sample 22050 at 120 BPM and 44100 Hz is beat 1.0.
    synth.hostTransport().musicalPosition = double(done) * o.tempo / (o.rate * 60.0);
    synth.processBlock(left, right, n);
}

void runRender(BrakmorSynth& synth, const RenderOptions& o, const BlockSink& onBlock, const MidiSink& onMidi)
{
    const int64_t total = renderLength(o);
    std::vector<float> left(size_t(o.block)), right(size_t(o.block));
    int64_t done = 0;
    // Host transport: the block before the first one is stopped, so the first block starts it.
    while (done < total) {
        // Only the last block can be shorter than o.block.
        const int n = int(std::min<int64_t>(o.block, total - done));
        renderBlock(synth, o, done, left.data(), right.data(), n);
        // An engine with one output channel has its left buffer passed as both channels.
        if (onBlock)
            onBlock(left.data(), synth.outputChannels() >= 2 ? right.data() : left.data(), n);
        // MIDI offsets are relative to the block; adding done turns them into absolute sample
        // positions.
        synth.flushMidiOut([&](uint8_t status, int note, int velocity, int offset) {
            if (onMidi)
                onMidi(done + offset, status == MidiOutEvent::kNoteOn, note, velocity);
        });
        done += n;
    }
}
