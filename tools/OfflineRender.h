#pragma once
#include <cstdint>
#include <functional>

#include "BrakmorSynth.h"

// Drives an engine the way a host does, block by block, for a number of bars: the
// render tool, its golden test and the benchmarks share this path.
struct RenderOptions {
    double rate = 44100.0;
    int block = 256;
    double tempo = 120.0;
    double bars = 8.0;
    SyncType sync = kInternal;
};

using BlockSink = std::function<void(const float* left, const float* right, int n)>;
using MidiSink = std::function<void(int64_t sample, bool on, int note, int velocity)>;

// Prepares the engine and starts its clock in the chosen sync type.
void setUpRender(BrakmorSynth& synth, const RenderOptions& o);
int64_t renderLength(const RenderOptions& o);
// One host block at sample `done` of the render: the transport is written, the block rendered.
void renderBlock(BrakmorSynth& synth, const RenderOptions& o, int64_t done, float* left, float* right, int n);
// Renders renderLength(o) samples; either sink may be empty.
void runRender(BrakmorSynth& synth, const RenderOptions& o, const BlockSink& onBlock, const MidiSink& onMidi);
