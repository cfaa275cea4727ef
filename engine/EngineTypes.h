/*
 * Declares the engine's shared vocabulary. Parameter ids index arrays sized by kNumParams. Small
 * enumerations give the choices that normalised parameter values select among: clock source,
 * pattern sync and distortion model. Bit flags choose what a randomisation changes.
 */
#pragma once
#include <cstdint>

// Parameter ids: every parameter crosses every boundary as a normalised value 0..1.
enum ParamId : uint32_t {
    kVolume = 0,
    kWaveform = 1,
    kTuning = 2,
    kCutOff = 3,
    kResonance = 4,
    kEnvMod = 5,
    kDecay = 6,
    kAccent = 7,
    kGate = 8,
    kGroove = 9,
    kNbStep = 10,
    kPatternSync = 11,
    kSlideTime = 12,
    // 13 is a slot without a parameter
    kPatternTrigger = 14,
    kDelay = 15,
    kDelaySync = 16,
    kDelayPingPong = 17,
    kDelayTime = 18,
    kDelayVolume = 19,
    kDelayFeedback = 20,
    kDelayTune = 21,
    kDisto = 22,
    kDistoSelect = 23,
    kDistoParam1 = 24,
    kDistoParam2 = 25,
    kSyncType = 26,
    kInternalTempo = 27,
    kRecordPattern = 28,
    kRandomCustom = 29,
    kHostPlaying = 30,
    kInternalPlaying = 31,
    kHostTempo = 32,
    kPitchBend = 33,
    kLegacy = 34,
    kVelocityThreshold = 35,
    kMidiOutTranspose = 36,
    kVelocityAccent = 37,
    kVelocityNoAccent = 38,
    kCutoffRaise = 39,
    kMidiAssign = 40,
    kPitchbendRange = 41,
    // One past the highest id, so arrays of this size also hold slot 13, which no parameter uses.
    kNumParams = 42
};

enum SyncType : int32_t { kHostSync = 0, kInternal = 1, kMidiIn = 2, kArp = 3 };

enum PatternSync : int32_t { kSyncFree = 0, kSyncStep = 1, kSyncBeat = 2, kSyncBar = 3, kSyncAuto = 4 };

enum DistoType : int32_t { kOverdrive = 0, kClipInferno = 1, kHotValve = 2, kUltracrunch = 3, kBitReducer = 4 };

// Each flag is a power of two, so any subset combines with bitwise OR into one int32_t mask; the
// nine flags use bits 0 to 8.
enum RandomFlag : int32_t {
    kRandomNotes = 1,
    kRandomSlides = 2,
    kRandomAccents = 4,
    kRandomFineTune = 8,
    kRandomFineTime = 16,
    kRandomPan = 32,
    kRandomParameters = 64,
    kRandomDistortion = 128,
    kRandomDelay = 256
};
// Notes, slides and accents only: 1 | 2 | 4 = 7.
inline constexpr int32_t kFactoryRandomFlags = kRandomNotes | kRandomSlides | kRandomAccents;
