#pragma once
// Helpers for the state tests: byte builders, streams that fail or sit behind other bytes,
// an engine with everything changed, and a snapshot that tells whether anything changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BrakmorSynth.h"
#include "IBStreamer.h"
#include "MemoryStream.h"

using Bytes = std::vector<uint8_t>;

// Appends values in a chosen byte order.
struct ByteBuilder {
    Bytes b;
    bool big = false;

    template <class T>
    ByteBuilder& put(T v)
    {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        if (big)
            for (size_t i = sizeof(T); i-- > 0;)
                b.push_back(raw[i]);
        else
            b.insert(b.end(), raw, raw + sizeof(T));
        return *this;
    }
    ByteBuilder& u8(int v) { return put(uint8_t(v)); }
    ByteBuilder& i32(int32_t v) { return put(v); }
    ByteBuilder& i64(int64_t v) { return put(v); }
    ByteBuilder& f32(float v) { return put(v); }
    ByteBuilder& f64(double v) { return put(v); }
    ByteBuilder& text(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    ByteBuilder& zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

// A memory stream holding `prefix` unrelated bytes in front of the data, positioned at the data.
inline Steinberg::IPtr<Steinberg::MemoryStream> streamOf(const Bytes& data, size_t prefix = 0)
{
    Bytes all(prefix, 0xEE);
    all.insert(all.end(), data.begin(), data.end());
    auto s = Steinberg::owned(new Steinberg::MemoryStream(all.data(), Steinberg::TSize(all.size())));
    s->seek(Steinberg::int64(prefix), Steinberg::IBStream::kIBSeekSet);
    return s;
}

inline Bytes bytesOf(const Steinberg::MemoryStream& s, size_t from = 0)
{
    const auto* p = reinterpret_cast<const uint8_t*>(s.getData());
    return Bytes(p + from, p + s.getSize());
}

// Accepts `limit` bytes, then refuses every further write (a full disk, a closed pipe).
class FailingStream : public Steinberg::MemoryStream {
public:
    explicit FailingStream(Steinberg::int64 limitBytes) : limit(limitBytes) {}
    Steinberg::tresult write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        const Steinberg::int64 room = limit - taken;
        const auto n = static_cast<Steinberg::int32>(
            std::max<Steinberg::int64>(0, std::min<Steinberg::int64>(numBytes, room)));
        Steinberg::int32 done = 0;
        Steinberg::MemoryStream::write(buffer, n, &done);
        taken += done;
        if (numBytesWritten)
            *numBytesWritten = done;
        return done == numBytes ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }

private:
    Steinberg::int64 limit;
    Steinberg::int64 taken = 0;
};

// Moves at most `perCall` bytes per read or write (0: no limit), as some hosts' streams do;
// a stream that has stalled answers every later call with success and no bytes.
class TrickleStream : public Steinberg::MemoryStream {
public:
    explicit TrickleStream(Steinberg::int32 bytesPerCall, const Bytes& data = {})
        : MemoryStream(data.data(), Steinberg::TSize(data.size())), perCall(bytesPerCall)
    {
    }
    Steinberg::tresult read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        return MemoryStream::read(buffer, allowed(numBytes), numBytesRead);
    }
    Steinberg::tresult write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        return MemoryStream::write(buffer, allowed(numBytes), numBytesWritten);
    }
    Steinberg::int64 calls = 0;
    Steinberg::int64 stallAfter = -1; // calls before the stream stops moving bytes; -1: never

private:
    Steinberg::int32 allowed(Steinberg::int32 numBytes)
    {
        if (stallAfter >= 0 && calls++ >= stallAfter)
            return 0;
        return perCall > 0 ? std::min(numBytes, perCall) : numBytes;
    }
    Steinberg::int32 perCall;
};

// A stream that cannot seek or tell, as some hosts hand out.
class ForwardOnlyStream : public Steinberg::MemoryStream {
public:
    ForwardOnlyStream(const void* data, Steinberg::TSize size) : MemoryStream(data, size) {}
    Steinberg::tresult seek(Steinberg::int64, Steinberg::int32, Steinberg::int64*) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult tell(Steinberg::int64*) override { return Steinberg::kNotImplemented; }
};

// Everything a state can change, for "nothing changed" checks.
struct EngineSnapshot {
    std::vector<float> params;
    int32_t randomFlags = 0;
    int32_t currentIndex = 0;
    std::vector<int32_t> lengths;
    std::vector<std::string> names;
    std::vector<PatternStep> steps; // all 64 of every pattern

    bool operator==(const EngineSnapshot& o) const
    {
        if (params.size() != o.params.size() || steps.size() != o.steps.size())
            return false;
        for (size_t i = 0; i < params.size(); ++i)
            if (std::memcmp(&params[i], &o.params[i], sizeof(float)) != 0)
                return false;
        for (size_t i = 0; i < steps.size(); ++i) {
            const PatternStep& a = steps[i];
            const PatternStep& b = o.steps[i];
            if (a.note != b.note || a.slide != b.slide || a.accent != b.accent || a.lastNote != b.lastNote ||
                std::memcmp(&a.fineTune, &b.fineTune, 8) || std::memcmp(&a.fineTime, &b.fineTime, 8) ||
                std::memcmp(&a.pan, &b.pan, 8) || std::memcmp(&a.position, &b.position, 8))
                return false;
        }
        return randomFlags == o.randomFlags && currentIndex == o.currentIndex && lengths == o.lengths &&
               names == o.names;
    }
};

inline EngineSnapshot snapshot(BrakmorSynth& s)
{
    EngineSnapshot snap;
    for (uint32_t id = 0; id < kNumParams; ++id)
        snap.params.push_back(s.getParameter(id));
    snap.randomFlags = s.getRandomFlags();
    snap.currentIndex = s.currentPatternIndex();
    for (int i = 0; i < PatternBank::kCount; ++i) {
        const Pattern* p = s.patterns().getPattern(i);
        snap.lengths.push_back(p->length);
        snap.names.push_back(p->name);
        snap.steps.insert(snap.steps.end(), p->steps.begin(), p->steps.end());
    }
    return snap;
}

// Values that survive the format; "Delay Sync" is stored as 0 or 1.
inline double changedParameter(uint32_t id)
{
    switch (id) {
    case kWaveform:
    case kDelay:
    case kDelayPingPong:
    case kDisto:
    case kRecordPattern:
    case kDelaySync:
        return 1.0 - 0.0; // the switches, away from their defaults where they have one
    case kPatternTrigger:
        return 7.0 / 31.0;
    case kSyncType:
        return 1.0 / 3.0 + 0.01; // Internal
    case kNbStep:
        return 0.0;
    default:
        return std::fmod(0.137 + 0.0731 * id, 1.0);
    }
}

// Every pattern a different length (1..64), names empty or long, notes, rests, slides,
// accents and fine values spread out; every stored parameter moved off its default.
inline void changeEngine(BrakmorSynth& s)
{
    for (int i = 0; i < PatternBank::kCount; ++i) {
        Pattern* p = s.patterns().getPattern(i);
        p->setLength(i + 1);
        p->setName(i % 5 == 0 ? std::string() : "p" + std::to_string(i) + std::string(size_t(i), 'x'));
        for (int j = 0; j <= i; ++j) {
            PatternStep& st = p->steps[size_t(j)];
            st.writeNote((i * 7 + j * 3) % 61);
            st.slide = (i + j) % 3 == 0;
            st.accent = (i + j) % 4 == 1;
            st.fineTune = std::fmod(0.1 + 0.013 * (i + j), 1.0);
            st.fineTime = std::fmod(0.9 - 0.011 * j, 1.0);
            st.pan = (j % 7) / 6.0;
        }
    }
    s.setRandomFlags(0x1A5);
    for (uint32_t id = 0; id < kNumParams; ++id) {
        if (id == 13 || id == kNbStep || (id >= kRandomCustom && id <= kPitchBend))
            continue;
        s.setParameter(id, changedParameter(id));
    }
}
