#pragma once
#include <cstdint>

// The host's transport as the host side hands it to the engine before every block.
struct TransportInfo {
    bool playing = false;
    bool transportSeen = false;
    bool cycleActive = false;
    bool musicalPositionValid = false;
    bool barPositionValid = false;
    bool tempoValid = false;
    double tempo = 120.0;
    double timeSigNumerator = 4.0;
    double timeSigDenominator = 4.0;
    int64_t projectTime = 0;
    int64_t continuousTime = 0;
    int64_t systemTime = 0;
    double barPosition = 0.0;
    double musicalPosition = 0.0;
    double sampleRate = 44100.0; // carried only: the engine renders and counts at its set-up rate
    double samplesPerBeat = 22050.0;
    double cycleStart = 0.0;
    double cycleEnd = 0.0;
};
