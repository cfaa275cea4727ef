/*
 * Builds the host parameter table once and answers lookups on it. makeTable lists one
 * ParameterSpec per host parameter in registration order through three helpers. plain covers
 * continuous or stepped values, list covers named choices whose step count is entries minus one,
 * and range covers integer plain ranges mapped onto normalised values. parameterTable keeps the
 * result in a function-local static, so every caller shares one table built on first use, and
 * findParameterSpec scans it by id. presonusFlags changes flags for one host, and
 * initialNormalized takes start values from the engine.
 */
#include "ParameterTable.h"

#include "BrakmorSynth.h"
#include "EngineTypes.h"

namespace {

constexpr const char* kWaveforms[] = {"Saw", "Square"};
constexpr const char* kSyncTypes[] = {"HostSync", "Internal", "MIDI In", "Arp"};
constexpr const char* kPatternSyncs[] = {"Free", "1 Step", "1 BEAT", "1 BAR", "AUTO"};
constexpr const char* kDistoTypes[] = {"Overdrive", "Clip Inferno", "Hot Valve", "Ultracrunch", "Bit Reducer"};

// One-letter aliases keep each row short; flags are combined with |.
constexpr int32_t A = kFlagAutomate;
constexpr int32_t L = kFlagList;
constexpr int32_t R = kFlagReadOnly;
constexpr int32_t H = kFlagHidden;

ParameterSpec plain(uint32_t id, const char* title, int32_t steps, double def, int32_t flags, const char* units = "")
{
    return {id, title, ParamKind::Plain, units, steps, def, flags, {}};
}

ParameterSpec list(uint32_t id, const char* title, std::span<const char* const> strings, int32_t flags)
{
    // Four sync types give 3 steps; the default is normalised 0, the first entry.
    return {id, title, ParamKind::List, "", static_cast<int32_t>(strings.size()) - 1, 0.0, flags, strings};
}

ParameterSpec range(uint32_t id, const char* title, double minPlain, double maxPlain, double defPlain, int32_t flags,
                    const char* units = "")
{
    // Each integer plain value is one step. Internal Tempo 40..300 gives 260 steps and a default
    // of (120 − 40) / 260 ≈ 0.308. Nb Step 1..64 gives 63 steps and a default of 15 / 63 ≈ 0.238.
    const auto steps = static_cast<int32_t>(maxPlain - minPlain);
    return {id,    title, ParamKind::Range, units,    steps,   (defPlain - minPlain) / steps,
            flags, {},    minPlain,         maxPlain, defPlain};
}

std::array<ParameterSpec, kNumHostParameters> makeTable()
{
    return {{
        plain(kVolume, "Volume", 0, 1.0, A, "dB"),
        list(kWaveform, "Waveform", kWaveforms, A | L),
        plain(kTuning, "Tuning", 0, 0.5, A),
        plain(kCutOff, "CutOff", 0, 0.15, A),
        plain(kResonance, "Resonance", 0, 1.0, A),
        plain(kEnvMod, "Env Mod", 0, 0.1, A),
        plain(kDecay, "Decay", 0, 0.9, A),
        plain(kAccent, "Accent", 0, 1.0, A),
        plain(kGate, "Gate", 0, 0.5, A),
        plain(kGroove, "Groove", 0, 0.0, A),
        list(kSyncType, "SyncType", kSyncTypes, R),
        range(kNbStep, "Nb Step", 1, 64, 16, A | L, "steps"),
        list(kPatternSync, "Pattern Sync", kPatternSyncs, A),
        plain(kSlideTime, "Slide Time", 0, 0.0, A, "ms"),
        plain(kPatternTrigger, "Pattern Trigger", 31, 0.0, A | L),
        plain(kDelay, "Delay", 1, 0.0, A),
        plain(kDelaySync, "Delay Sync", 1, 1.0, A),
        plain(kDelayPingPong, "Delay Ping Pong", 1, 0.0, A),
        plain(kDelayTime, "Delay Time", 0, 0.5, A),
        plain(kDelayFeedback, "Delay Feedback", 0, 0.3, A),
        plain(kDelayVolume, "Delay Volume", 0, 0.3, A),
        plain(kDelayTune, "Delay Tune", 0, 0.5, A),
        plain(kDisto, "Disto", 1, 0.0, A),
        list(kDistoSelect, "Disto Select", kDistoTypes, A),
        plain(kDistoParam1, "Disto Param1", 0, 0.0, A),
        plain(kDistoParam2, "Disto Param2", 0, 0.5, A),
        plain(kRecordPattern, "Record Pattern", 1, 0.0, A),
        range(kInternalTempo, "Internal Tempo", 40, 300, 120, A),
        plain(kRandomCustom, "RandomCustom", 5, 0.0, R | H),
        plain(kHostPlaying, "HostPlaying", 1, 0.0, R | H),
        plain(kInternalPlaying, "InternalPlaying", 1, 0.0, R | H),
        plain(kHostTempo, "HostTempo", 0, 0.0, R | H),
        plain(kPitchBend, "PitchBend", 0, 0.5, R | H),
        plain(kLegacy, "Legacy", 0, 0.0, R | H),
        plain(kVelocityThreshold, "Velocity Threshold", 0, 0.6725, R | H),
        plain(kMidiOutTranspose, "Midi Out Transpose", 0, 0.5, R | H),
        plain(kVelocityAccent, "Velocity Accent", 0, 1.0, R | H),
        plain(kVelocityNoAccent, "Velocity No Accent", 0, 0.5, R | H),
        plain(kCutoffRaise, "Cutoff Raise", 0, 1.0, R | H),
        plain(kMidiAssign, "MIDI Assign", 0, 0.0, R | H),
        plain(kPitchbendRange, "Pitchbend range", 0, 1.0, R | H),
    }};
}

} // namespace

const std::array<ParameterSpec, kNumHostParameters>& parameterTable()
{
    // Built on the first call; C++ initialises a function-local static once even when first calls
    // run at the same time.
    static const auto table = makeTable();
    return table;
}

const ParameterSpec* findParameterSpec(uint32_t id)
{
    // Linear scan over the rows; the pointer returned refers into the static table and stays valid
    // for the program's lifetime.
    for (const auto& spec : parameterTable()) {
        if (spec.id == id)
            return &spec;
    }
    return nullptr;
}

int32_t presonusFlags(uint32_t id, int32_t flags)
{
    // Clears read-only and hidden and adds automate for SyncType and for every id numerically from
    // kLegacy to kPitchbendRange; all other ids keep their flags.
    if (id == kSyncType || (id >= kLegacy && id <= kPitchbendRange))
        return (flags & ~(kFlagReadOnly | kFlagHidden)) | kFlagAutomate;
    return flags;
}

double initialNormalized(const ParameterSpec& spec)
{
    // A host may never hand the processor's state to the controller, so the controller starts
    // where a new engine starts; the table's default stays the host's reset value. The wheel
    // rests at its centre, which the engine does not report.
    if (spec.id == kPitchBend)
        return spec.defaultNormalized;
    return BrakmorSynth::startValue(spec.id);
}
