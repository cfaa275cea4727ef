#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dsp/BassVoice.h"
#include "dsp/BitReducerUnit.h"
#include "dsp/ClipInfernoUnit.h"
#include "EngineTypes.h"
#include "dsp/FadeRamp.h"
#include "dsp/HotValveUnit.h"
#include "InstanceDefaults.h"
#include "midi/KeyStamps.h"
#include "dsp/LastResult.h"
#include "midi/MidiInQueue.h"
#include "midi/MidiInVoice.h"
#include "midi/MidiOutQueue.h"
#include "dsp/OverdriveUnit.h"
#include "dsp/Oversampler4x.h"
#include "dsp/UltracrunchUnit.h"
#include "sequencer/Pattern.h"
#include "PatternMessage.h"
#include "midi/RecordKeys.h"
#include "SavedState.h"
#include "sequencer/SequencerClock.h"
#include "rt/Relaxed.h"
#include "dsp/StereoDelay.h"
#include "sequencer/TransportInfo.h"
#include "midi/UiNoteRing.h"
#include "dsp/VoiceFilter.h"
#include "dsp/Wavetables.h"

// The sound engine of one plug-in instance: parameters, pattern bank, sequencer, voice,
// MIDI queues, effects. One thread writes it at a time: while audio runs that is the audio
// thread, and the host side turns the user-interface thread's calls into commands it
// applies at a block start (EngineCommands.h); otherwise the user-interface thread calls it
// directly. Only the note rings (midiInNoteOn/Off, takeKeyboardNotes), the published
// wavetable and the relaxed flags are shared between the two.
class BrakmorSynth {
public:
    BrakmorSynth();
    ~BrakmorSynth();
    BrakmorSynth(const BrakmorSynth&) = delete;
    BrakmorSynth& operator=(const BrakmorSynth&) = delete;

    void prepare(double sampleRate, int32_t maxBlock);
    void setParameter(uint32_t id, double value);
    float getParameter(uint32_t id) const;
    // What getParameter reports on a new engine before the per-user settings and the default
    // pattern are applied.
    static float startValue(uint32_t id);
    void processBlock(float* left, float* right, int32_t n);
    // Distorts the left channel in place with the selected unit; stereo gets a copy.
    void processDistortion(float* left, float* right, int32_t n);

    // Transport commands.
    void restartTransport();
    void stopTransport();
    void setMidiOutTranspose(float x);

    // Play state, for the host side and the display (any thread).
    bool hostPlaying() const { return clock.hostWasPlaying(); }
    bool internalClockPlaying() const { return clock.internalClockPlaying(); }
    bool voiceStopping() const { return clock.isStopping(); }
    bool voiceStopped() const { return clock.isStopped(); }
    bool restartPending() const { return clock.restartPending(); }
    // The step the clock starts next; the display lights the one before it.
    int32_t nextStepIndex() const { return clock.nextStepIndex(); }

    // The set-up prepare took (the host side sizes its blocks by it).
    double preparedRate() const { return sampleRate; }
    int32_t preparedBlock() const { return maxBlock; }
    bool isPrepared() const { return !voice.tableBuffer().empty(); }
    // The host side, before each block: the output's channel count and the host's transport.
    void setOutputChannels(int32_t n) { numChannels = n; }
    int32_t outputChannels() const { return numChannels; }
    TransportInfo& hostTransport() { return transport; }
    const TransportInfo& hostTransport() const { return transport; }
    double hostTempo() const { return lastHostTempo; }
    // After each block: the outgoing notes, handed to send(status, note, velocity, offset)
    // with the Midi Out Transpose applied, then the queue emptied.
    template <class Send>
    void flushMidiOut(Send&& send)
    {
        midiOut.flush(param[kMidiOutTranspose], std::forward<Send>(send));
    }
    const MidiOutQueue& midiOutput() const { return midiOut; }

    // News for the user-interface side: each take reads and clears its flag.
    bool takePatternChanged() { return patternChanged.exchange(0) != 0; }
    bool takePlayStarted() { return playFlag.exchange(0) != 0; }
    bool takePlayStopped() { return stopFlag.exchange(0) != 0; }
    bool takeKeyboardNotes() { return keyboardNotes.exchange(0) != 0; }
    bool takeDistortionChanged() { return distortionChanged.exchange(0) != 0; }
    int32_t takePatternTriggerNote() { return patternTriggerNote.exchange(-1); }
    // The keyboard notes left unread go with the next refresh.
    void keepKeyboardNotes() { keyboardNotes = 1; }
    // The display is refreshed although the engine changed nothing.
    void markPatternChanged() { patternChanged = 1; }

    // Host-specific behaviour and the per-user random flags.
    void setPresonus(bool on) { presonus = on ? 1 : 0; }
    bool presonusHost() const { return presonus != 0; }
    void setNoBypassDetect(bool on) { nobypassdetect = on ? 1 : 0; }
    bool noBypassDetect() const { return nobypassdetect != 0; }
    // The value from which a switch parameter counts as on (an NKS host lowers it).
    void setSwitchThreshold(double x) { onThreshold = x; }
    int32_t getRandomFlags() const { return randomFlags; }
    void setRandomFlags(int32_t flags) { randomFlags = flags; }
    // The current pattern is randomised at the next block start (or the request dropped).
    void requestRandomize() { randomizeRequest = 1; }
    void cancelRandomize() { randomizeRequest = 0; }
    bool randomizePending() const { return randomizeRequest != 0; }
    // What a block start serves for the editor (a replaced pattern shown, a randomise
    // request carried out), for a holder of the engine that renders no block: the editor's
    // commands must not wait for audio that may never come.
    void servePatternRequests() noexcept;
    // Oscillator from the wavetables (the default) or the plain one.
    void setWavetableOscillator(bool on) { wavetableFlag = on ? 1.0f : 0.0f; }
    // The oscillator's tables, where a user's table is published (none before construction ends).
    Wavetables* oscillatorTables() { return voice.tables(); }

    // The pattern bank, for state, chunks and the display; after patterns were written in
    // place, patternsRewritten makes the clock read their steps afresh and the editor show them.
    PatternBank& patterns() { return *bank; }
    const PatternBank& patterns() const { return *bank; }
    int32_t currentPatternIndex() const { return currentIndex; }
    const Pattern* playingPattern() const { return currentPattern; }
    void patternsRewritten()
    {
        stepPositionsDirty = 1;
        patternChanged = 1;
    }

    // Host notes of the coming block and the pitch-bend wheel (0..1), before processBlock.
    void noteOn(int32_t note, int32_t velocity, int32_t offset);
    void noteOff(int32_t note, int32_t velocity, int32_t offset);
    void applyPitchBend(double x);
    // The on-screen keyboard (user-interface thread): played at the next block start, only
    // in MIDI In. False when the note was not taken (other sync type, bad note, ring full).
    bool midiInNoteOn(int32_t note, int32_t velocity);
    bool midiInNoteOff(int32_t note, int32_t velocity);
    // The host notes for the keyboard display (user-interface timer, after the
    // keyboard-notes flag); returns how many were written into out.
    int32_t takeKeyboardNotes(MidiInEvent* out, int32_t maxCount);
    // The key as the display would show it after every one of those notes (any thread); the
    // notes themselves may have been dropped while nobody read them.
    bool keyboardKeyDown(int32_t note) const;

    // Pattern edits (user-interface thread, except a served randomise request).
    void clearPattern();
    void clearAllPatterns();
    void copyPattern(int32_t index);
    void pastePattern(int32_t index);
    void randomizePattern(int32_t index);
    void randomizePatternPart(int32_t part);
    void randomizeAllPatterns();
    void shiftPatternLeft();
    void shiftPatternRight();
    void installPatternData(const PatternMessage& message);
    // The same in two halves, for an engine the audio thread owns: the pattern is built
    // aside (null when the message is refused), then swapped into the slot the message's
    // index names; p is left holding the pattern it replaced, to be freed by the caller once
    // the audio thread has let go. False when no slot is named.
    std::unique_ptr<Pattern> buildPattern(const PatternMessage& message) const;
    bool swapInPattern(int32_t index, std::unique_ptr<Pattern>& p) noexcept;
    int32_t patternSlot(int32_t index) const;
    // What a save reads (SavedState.h): copied into a state made beforehand without
    // allocating, or made afresh by the thread that owns the engine.
    void copyStateTo(SavedState& to) const noexcept;
    SavedState savedState() const;
    // Puts a new pattern into bank slot i; the old one is freed once no block can read it.
    void replacePattern(int32_t i, std::unique_ptr<Pattern> p);
    // Frees replaced patterns that the audio thread can no longer read (user-interface side).
    void freeRetiredPatterns();
    // The pattern the edits work on: bank pattern [current index], or none.
    Pattern* editPattern();
    Pattern* patternAt(int32_t index); // -1 = the current one
    // Starts the process-wide seeding counters afresh (tests).
    static void resetRandomCounters();

    // A new instance's start from the user's defaults, which the model reads (EngineMaker.h),
    // before the first block: the stored settings first, then the default pattern. The
    // settings' output transposition is taken as the one the sounding notes went out with,
    // so it sends no note-offs.
    void applyUserSettings(const UserSettingValues& settings);
    // Sets the pattern's values, then puts it in place of the current pattern.
    void LoadDefaultPattern(DefaultPattern defaultPattern);

    // Static tables, filled once for all instances.
    static constexpr int kNumNotes = 61;
    static const double noteFrequency[kNumNotes];
    static float fineTuneTable[201];
    // The tempi the clock follows; a host's tempo outside is taken as the nearest.
    static constexpr double kLowestTempo = 1.0;
    static constexpr double kHighestTempo = 1000.0;
    // The rates prepare takes; any other is refused.
    static constexpr double kLowestRate = 1000.0;
    static constexpr double kHighestRate = 1.0e6;
    static bool acceptsRate(double rate) { return rate >= kLowestRate && rate <= kHighestRate; }
    static int32_t fineTuneIndex(double fineTune);

private:
    friend struct EngineProbe; // tests only

    // 1. Audio set-up. The host side sets numChannels before each block.
    double sampleRate = 44100.0;
    int32_t maxBlock = 256;
    int32_t numChannels = 2;

    // 2. Parameter mirror: the last normalised value of each id.
    Relaxed<float> param[kNumParams];

    // 3. Derived values.
    Relaxed<int32_t> syncType{kHostSync};
    Relaxed<int32_t> patternSync{kSyncAuto};
    double quantum = 1.0;
    double grooveOffset = 0.0;
    double stepLength = 0.25;
    Relaxed<double> samplesPerBeat{22050.0};
    Relaxed<double> samplesPerStep{5512.5};
    Relaxed<int32_t> glideLength{5512};
    Relaxed<double> internalTempo{120.0};
    Relaxed<double> lastHostTempo{120.0};
    Relaxed<int32_t> distoType{kOverdrive};
    Relaxed<int32_t> randomFlags{kFactoryRandomFlags};
    double pitchBendFactor = 1.0;
    // Lowered in an NKS host by the window thread while the audio thread may read it.
    Relaxed<double> onThreshold{0.5};

    // 4. Pattern state. The audio thread plays currentPattern, taken afresh from the bank
    // at every block start; the request is published index first, pending flag last.
    std::unique_ptr<PatternBank> bank;
    Pattern* currentPattern = nullptr;
    Relaxed<int32_t> currentIndex{0};
    std::atomic<int32_t> requestedIndex{0};
    std::atomic<uint8_t> requestPending{0};
    // Made with the engine so that a copy on the audio thread allocates nothing.
    std::unique_ptr<Pattern> clipboard = std::make_unique<Pattern>(Pattern::kMaxSteps);
    bool clipboardHeld = false;
    Relaxed<uint8_t> stepPositionsDirty{1};
    Relaxed<uint8_t> clearPlayingStepRequest{0};
    Relaxed<uint8_t> randomizeRequest{0};

    // 5. Sequencer state: the clock, and what the voice and the host notes share with it.
    SequencerClock clock;
    // The output transposition the sounding notes went out with (audio side).
    int32_t sentTranspose = 0;
    Relaxed<int32_t> arpTranspose{0};
    Relaxed<int32_t> patternTriggerNote{-1};
    double lastPanLeft = 1.0;
    double lastPanRight = 1.0;
    // True while the voice renders at 44100 Hz for a host rate below 22050 Hz.
    bool renderingAt44k = false;

    // The note the clock plays, which the MIDI In voice shares (the rest belongs to the voice).
    uint8_t voiceOff = 1;
    double frequency = 0.0;
    int32_t tieToNext = 0;
    uint8_t voiceAccent = 0;

    // 6. MIDI.
    MidiOutQueue midiOut;
    KeyStamps arpHeldKeys;
    RecordKeys recordKeys;
    MidiInQueue midiIn;
    MidiInDisplayRing midiInDisplay;
    Relaxed<uint64_t> keyboardKeys[2]; // notes 0..127, written with the display's notes
    UiNoteRing uiNotes;
    MidiInVoice midiVoice;

    // 7. Flags for the user-interface side: set by the engine, cleared by the reader.
    Relaxed<uint8_t> patternChanged{0};
    Relaxed<uint8_t> playFlag{0};
    Relaxed<uint8_t> stopFlag{0};
    Relaxed<uint8_t> keyboardNotes{0};
    Relaxed<uint8_t> distortionChanged{0};

    // 8. Host-specific flags.
    Relaxed<uint8_t> nobypassdetect{0};
    Relaxed<uint8_t> presonus{0};

    // 9. DSP members. The voice, the distortion units and the delay add theirs here.
    float wavetableFlag = 1.0f;
    // The voice (BassVoice.h), which the clock plays through its drive (ClockDrive.h).
    BassVoice voice;
    // Block chain (BlockChain.cpp): declick ramps, last output, output gain.
    FadeRamp distoTypeRamp;
    FadeRamp distoOnOffRamp;
    FadeRamp panRamp;
    double lastOutLeft = 0.0;
    double lastOutRight = 0.0;
    float outputGain = 0.0f;
    Relaxed<uint8_t> distoSwitchFlag{0};
    Relaxed<uint8_t> unitSwitchFlag{0};
    OverdriveUnit overdrive;
    ClipInfernoUnit clipInferno;
    HotValveUnit hotValve;
    UltracrunchUnit ultracrunch;
    BitReducerUnit bitReducer;
    Upsampler4x upsampler;
    Downsampler4x downsampler;
    StereoDelay delay;

    // 10. Buffers, sized by prepare.
    std::vector<float> workBuffer;
    std::vector<double> panGainLeft;
    std::vector<double> panGainRight;
    static constexpr int kDistortionChunk = 64;
    alignas(16) float distortionWork[4 * kDistortionChunk] = {};

    // 11. The host's transport, written by the host side before every block.
    TransportInfo transport;

    // Counts blocks so that replaced patterns are freed only after the audio thread has
    // moved on.
    std::atomic<uint64_t> blocksStarted{0};
    std::atomic<uint64_t> blocksFinished{0};

    double validTempo(double tempo) const;
    void boundTransport();

    struct RetiredPattern {
        std::unique_ptr<Pattern> pattern;
        uint64_t freeAfter;
    };
    std::vector<RetiredPattern> retiredPatterns;

    void setDefaults();
    void clearSignalState();
    int32_t glideSamples(float slideTime) const;
    void writeDefaultPattern();
    void changeSyncType(float f);
    void selectPattern(int32_t k);
    void startStopRamp();
    void beginBlock();
    void endBlock();
    void followMidiOutTranspose();

    // The voice's part of a block: the MIDI In voice or the clock (VoiceRender.cpp), which
    // drives the voice and the pattern slot through a ClockDrive (ClockDrive.h).
    struct ClockDrive;
    void updateStepPositions();
    template <bool lowRate>
    ClockBlock startVoiceBlock(float* left, float* right, int32_t n);
    void renderVoice(float* left, float* right, int32_t n);
    void renderVoiceAt44k(float* work, int32_t m);
    int32_t midiOutVelocity(bool accented) const;

    // The voice's set-up and the hooks the MIDI In voice uses (VoiceHooks.cpp).
    void voiceReset()
    {
        voiceOff = 1;
        tieToNext = 0;
        voiceAccent = 0;
        frequency = 0.0;
        voice.reset();
    }
    void buildWavetables() { voice.buildWavetables(); }
    void voicePrepare();
    // The knobs the voice reads at a block start, for the clock's voice and the MIDI In one.
    BassVoice::Knobs voiceKnobs() const
    {
        return {param[kCutOff],        param[kEnvMod],    param[kAccent],           param[kTuning],
                param[kDecay],         param[kResonance], param[kWaveform] != 0.0f, param[kLegacy] != 0.0f,
                wavetableFlag != 0.0f, pitchBendFactor};
    }
    void voiceBindWaveform(int32_t square) { voice.bindWaveform(square != 0); }
    void renderWavetableBlock(int32_t count) { voice.renderWavetableBlock(count, pitchBendFactor * frequency); }
    bool panApplies(const float* left, const float* right, int32_t n) const;
    bool outputGainRests() const;
    void applyPan(float* left, float* right, int32_t n);
    void applyOutputGain(float* left, float* right, int32_t n);
    void applyPanAndOutputGain(float* left, float* right, int32_t n); // stereo, no delay

    void renderMidiVoice(float* left, float* right, int32_t n);
    void renderMidiVoiceAt44k(float* work, int32_t m);
    void playMidiVoice(float* out, int32_t n, double sr, double c, bool at44k);
    void midiInReset();

    // Effect hooks: the distortion units and the delay fill them in (EffectHooks.cpp).
    void effectsInit();
    void effectsPrepare();
    void distortionParam(uint32_t id, double x, float f);
    void delayParam(uint32_t id, double x, float f);
    void delayTempo(double tempo);
    double delayFollowedTempo() const;
    void distortChunk(float* chunk, int32_t count);

    // Host notes, recording and the MIDI In voice's notes.
    void recordHeldKeys();
    void showKey(int32_t note, bool down);
    void queueMidiInNote(const MidiInEvent& e, bool down);
    void trackRecordKey(int32_t key, int32_t velocity, bool down);
    void arpKeyDown(int32_t note);
    void arpKeyUp(int32_t note);
    void midiInBeginBlock();
    void midiInEndBlock();
    void playMidiInEvent(const MidiInEvent& e, bool queued);
};
