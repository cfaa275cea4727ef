/*
 * Writes and reads the processor's saved state and applies it to the synth. The stream holds an
 * int64 version, the low parameter block and the high block from kHighFirst as doubles, the random
 * flags, and a pattern count. Each pattern then follows: index, length, per step a note, slide,
 * accent and three fine doubles, then a name length and the name bytes. readProcessorState checks
 * the version and hands over to readProcessorStateBody, which can also read a stream already past
 * its version. A short read or an out-of-range count refuses the whole state. Unusable parameters,
 * by contrast, are only left out, and step values are bounded.
 */
#include "ProcessorState.h"
#include "StepBounds.h"

#include <algorithm>
#include <cmath>

using Steinberg::IBStreamer;

int32_t storedNote(int64_t raw)
{
    return boundedNote(raw);
}

double storedFine(double raw)
{
    // Bounded first, then rounded through float: 0.1 comes back as 0.100000001490116.
    return static_cast<double>(static_cast<float>(boundedFine(raw)));
}

StoredStep storedStep(int64_t note, bool slide, bool accent, double fineTune, double fineTime, double pan)
{
    return {storedNote(note), slide, accent, storedFine(fineTune), storedFine(fineTime), storedFine(pan)};
}

bool usableParameter(double value)
{
    return std::isfinite(value) && value >= 0.0 && value <= 1.0;
}

std::string storedName(const char* bytes, size_t n)
{
    // Bytes past kMaxNameBytes are ignored and the name stops at the first NUL, so "ab\0cd" gives
    // "ab".
    n = std::min(n, StateFormat::kMaxNameBytes);
    const auto* end = std::find(bytes, bytes + n, '\0');
    return std::string(bytes, end);
}

namespace {

double storedParameter(const SavedState& state, uint32_t id, bool delaySyncAsSwitch)
{
    const double v = state.getParameter(id);
    // With delaySyncAsSwitch the value snaps to a switch: 0.49 stores 0 and 0.5 stores 1.
    if (id == kDelaySync && delaySyncAsSwitch)
        return v >= 0.5 ? 1.0 : 0.0;
    return v;
}

bool writePattern(IBStreamer& out, int32_t index, const Pattern& p)
{
    // Clamping to 1..kMaxSteps keeps the written length within what readPattern accepts; only that
    // many steps are written.
    const int32_t length = std::clamp(p.length, 1, int32_t(Pattern::kMaxSteps));
    if (!out.writeInt32(index) || !out.writeInt32(length))
        return false;
    for (int32_t i = 0; i < length; ++i) {
        const PatternStep& s = p.steps[size_t(i)];
        if (!out.writeInt32(s.note) || !out.writeInt32(s.slide ? 1 : 0) || !out.writeInt32(s.accent ? 1 : 0) ||
            !out.writeDouble(s.fineTune) || !out.writeDouble(s.fineTime) || !out.writeDouble(s.pan))
            return false;
    }
    // A longer name is cut to kMaxStoredNameLength bytes rather than refused.
    const auto n = static_cast<int32_t>(std::min<size_t>(p.name.size(), StateFormat::kMaxStoredNameLength));
    if (!out.writeInt32(n))
        return false;
    return n == 0 || out.writeRaw(p.name.data(), n) == n;
}

// Reads n name bytes, keeping the first ones; the rest is read and dropped.
std::optional<std::string> readName(IBStreamer& in, int32_t n)
{
    if (n < 0 || n > StateFormat::kMaxStoredNameLength)
        return std::nullopt;
    char kept[StateFormat::kMaxNameBytes];
    // At most sizeof(kept) bytes are kept. The remaining n − keep bytes are read in 256-byte
    // pieces and dropped, so the stream ends at the pattern's end and the next pattern reads from
    // the right place.
    const int32_t keep = std::min<int32_t>(n, int32_t(sizeof(kept)));
    if (keep > 0 && in.readRaw(kept, keep) != keep)
        return std::nullopt;
    char drop[256];
    for (int32_t left = n - keep; left > 0;) {
        const int32_t chunk = std::min<int32_t>(left, int32_t(sizeof(drop)));
        if (in.readRaw(drop, chunk) != chunk)
            return std::nullopt;
        left -= chunk;
    }
    return storedName(kept, size_t(keep));
}

std::optional<StoredPattern> readPattern(IBStreamer& in)
{
    StoredPattern p;
    if (!in.readInt32(p.index) || p.index < 0 || p.index >= PatternBank::kCount)
        return std::nullopt;
    if (!in.readInt32(p.length) || p.length < 1 || p.length > Pattern::kMaxSteps)
        return std::nullopt;
    for (int32_t i = 0; i < p.length; ++i) {
        int32_t note = 0, slide = 0, accent = 0;
        double tune = 0, time = 0, pan = 0;
        if (!in.readInt32(note) || !in.readInt32(slide) || !in.readInt32(accent) || !in.readDouble(tune) ||
            !in.readDouble(time) || !in.readDouble(pan))
            return std::nullopt;
        // storedStep bounds the note and the fine values before they are stored.
        p.steps[size_t(i)] = storedStep(note, slide != 0, accent != 0, tune, time, pan);
    }
    int32_t n = 0;
    if (!in.readInt32(n))
        return std::nullopt;
    auto name = readName(in, n);
    if (!name)
        return std::nullopt;
    p.name = std::move(*name);
    return p;
}

} // namespace

bool writeProcessorState(IBStreamer& out, const SavedState& state, bool delaySyncAsSwitch)
{
    if (!out.writeInt64(StateFormat::kVersion))
        return false;
    for (uint32_t id = 0; id < uint32_t(StateFormat::kLowParams); ++id)
        if (!out.writeDouble(storedParameter(state, id, delaySyncAsSwitch)))
            return false;
    for (uint32_t id = StateFormat::kHighFirst; id < StateFormat::kHighFirst + StateFormat::kHighParams; ++id)
        if (!out.writeDouble(storedParameter(state, id, delaySyncAsSwitch)))
            return false;
    if (!out.writeInt32(state.randomFlags))
        return false;
    const auto count = static_cast<int32_t>(state.patterns.size());
    if (!out.writeInt32(count))
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!writePattern(out, i, state.patterns[size_t(i)]))
            return false;
    return true;
}

std::optional<ProcessorStateData> readProcessorState(IBStreamer& in)
{
    int64_t version = 0;
    if (!in.readInt64(version) || version != StateFormat::kVersion)
        return std::nullopt;
    return readProcessorStateBody(in);
}

std::optional<ProcessorStateData> readProcessorStateBody(IBStreamer& in)
{
    ProcessorStateData state;
    // A parameter is kept only if both the double and its float rounding lie in 0..1. Others are
    // left out rather than refusing the state, so applyProcessorState leaves those ids untouched.
    auto keep = [&state](uint32_t id, double v) {
        const double rounded = static_cast<float>(v);
        if (usableParameter(v) && usableParameter(rounded))
            state.parameters.push_back({id, rounded});
    };
    for (uint32_t id = 0; id < uint32_t(StateFormat::kLowParams); ++id) {
        double v = 0;
        if (!in.readDouble(v))
            return std::nullopt;
        keep(id, v);
    }
    for (uint32_t id = StateFormat::kHighFirst; id < StateFormat::kHighFirst + StateFormat::kHighParams; ++id) {
        double v = 0;
        if (!in.readDouble(v))
            return std::nullopt;
        keep(id, v);
    }
    int32_t count = 0;
    // A count above PatternBank::kCount refuses the whole state, as does any pattern that fails
    // readPattern.
    if (!in.readInt32(state.randomFlags) || !in.readInt32(count) || count < 0 || count > PatternBank::kCount)
        return std::nullopt;
    state.patterns.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        auto p = readPattern(in);
        if (!p)
            return std::nullopt;
        state.patterns.push_back(std::move(*p));
    }
    return state;
}

void applyStoredPatterns(BrakmorSynth& synth, const std::vector<StoredPattern>& patterns, bool withFineValues)
{
    for (const StoredPattern& stored : patterns) {
        Pattern* p = synth.patterns().getPattern(stored.index);
        // An index the bank has no pattern for is skipped.
        if (!p)
            continue;
        // The length is set first; steps beyond the stored length keep their current contents.
        p->setLength(stored.length);
        for (int32_t i = 0; i < stored.length; ++i) {
            const StoredStep& from = stored.steps[size_t(i)];
            PatternStep& to = p->steps[size_t(i)];
            to.writeNote(from.note);
            to.slide = from.slide;
            to.accent = from.accent;
            // Without fine values, the pattern's existing fine tune, fine time and pan stay as
            // they are.
            if (withFineValues) {
                to.fineTune = from.fineTune;
                to.fineTime = from.fineTime;
                to.pan = from.pan;
            }
        }
        p->setName(stored.name);
    }
    // Notified once after all patterns are written, and not at all for an empty list.
    if (!patterns.empty())
        synth.patternsRewritten();
}

void applyProcessorState(BrakmorSynth& synth, const ProcessorStateData& state)
{
    // Random flags first, then patterns, then parameters.
    synth.setRandomFlags(state.randomFlags);
    applyStoredPatterns(synth, state.patterns, true);
    // kNbStep is not set from the state; the lengths come from the stored patterns applied above.
    for (const ParameterValue& p : state.parameters)
        if (p.id != kNbStep)
            synth.setParameter(p.id, p.value);
}
