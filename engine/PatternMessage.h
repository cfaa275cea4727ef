#pragma once
#include <cstdint>
#include <string>

// The transport form of one pattern step.
struct PatternMessageStep {
    int32_t note = 25;
    uint8_t slide = 0;
    uint8_t accent = 0;
    double position = 0.0;
    double fineTime = 0.5;
    double fineTune = 0.5;
    double pan = 0.5;
    // The step's remembered note, so the editor can show a rest with the note it comes back
    // with. Installing a pattern does not read it: pattern files know none.
    int32_t lastNote = 25;
};

// The copy of one pattern exchanged between processor and editor and built by
// every pattern-file reader. The wire form lives with the messages; this is the
// in-memory record.
struct PatternMessage {
    static constexpr int kNumSteps = 64;
    int32_t index = 0;
    int32_t length = 16;
    uint8_t reserved = 0;
    int32_t playingStep = 0;
    PatternMessageStep steps[kNumSteps];
    std::string name;
};
