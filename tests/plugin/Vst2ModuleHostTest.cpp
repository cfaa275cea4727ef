// The built Brakmor.so as a VST 2 host loads it: dlopen, the entry symbol, and then only
// the effect record.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "LockstepThread.h"
#include "SignalAnalysis.h"
#include "Vst2MidiList.h"
#include "Vst2TestHost.h"

namespace {

using Entry = AEffect* (*)(audioMasterCallback);

constexpr int32_t kBkm3 = ('b' << 24) | ('k' << 16) | ('m' << 8) | '3';

intptr_t silentHost(AEffect*, int32_t, int32_t, intptr_t, void*, float)
{
    return 0; // not even a version
}

class Vst2Module : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle = dlopen(BRAKMOR_VST3_MODULE, RTLD_LAZY | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        entry = reinterpret_cast<Entry>(dlsym(handle, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
    }
    void TearDown() override
    {
        for (auto& h : hosts)
            h->close();
        hosts.clear();
        if (handle)
            dlclose(handle);
    }

    Vst2TestHost& load(Entry e = nullptr)
    {
        hosts.push_back(std::make_unique<Vst2TestHost>());
        Vst2TestHost& host = *hosts.back();
        Vst2TestHost::loading() = &host;
        host.attach((e ? e : entry)(&Vst2TestHost::callback));
        Vst2TestHost::loading() = nullptr;
        EXPECT_NE(host.effect, nullptr);
        return host;
    }

    // The VST 2 index of the parameter with this name, or -1.
    int32_t indexNamed(Vst2TestHost& host, const std::string& name)
    {
        for (int32_t i = 0; i < host.effect->numParams; ++i)
            if (host.text(effGetParamName, i) == name)
                return i;
        return -1;
    }

    static float peak(const std::vector<float>& v, size_t from, size_t to)
    {
        float m = 0.0f;
        for (size_t i = from; i < to && i < v.size(); ++i)
            m = std::max(m, std::fabs(v[i]));
        return m;
    }

    void* handle = nullptr;
    Entry entry = nullptr;
    std::vector<std::unique_ptr<Vst2TestHost>> hosts;
};

TEST_F(Vst2Module, BothEntriesGiveOneInstrumentWithItsIdentity)
{
    auto mainEntry = reinterpret_cast<Entry>(dlsym(handle, "main"));
    ASSERT_NE(mainEntry, nullptr);
    for (Entry e : {entry, mainEntry}) {
        Vst2TestHost& host = load(e);
        AEffect* fx = host.effect;
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->magic, kEffectMagic);
        EXPECT_EQ(fx->uniqueID, kBkm3);
        EXPECT_EQ(fx->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
        EXPECT_EQ(fx->numInputs, 0);
        EXPECT_EQ(fx->numOutputs, 2);
        EXPECT_EQ(fx->numParams, 41);
        EXPECT_EQ(fx->numPrograms, 1);
        EXPECT_NE(fx->processReplacing, nullptr);
        host.dispatch(effOpen);
        EXPECT_EQ(host.dispatch(effGetVstVersion), 2400);
        EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategSynth);
        EXPECT_EQ(host.text(effGetEffectName), "Brakmor");
        EXPECT_EQ(host.text(effGetVendorString), "Veldrinax");
        for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent"})
            EXPECT_EQ(host.dispatch(effCanDo, 0, 0, const_cast<char*>(yes)), 1) << yes;
        EXPECT_EQ(host.dispatch(effCanDo, 0, 0, const_cast<char*>("offline")), 0);
        VstPinProperties pin{};
        EXPECT_EQ(host.dispatch(effGetOutputProperties, 1, 0, &pin), 1);
        EXPECT_EQ(host.dispatch(effGetOutputProperties, 2, 0, &pin), 0);
        EXPECT_EQ(host.dispatch(12345), 0); // unknown opcodes answer 0
    }
    EXPECT_EQ(entry(&silentHost), nullptr);
    EXPECT_EQ(entry(nullptr), nullptr);
}

TEST_F(Vst2Module, ParametersByIndexCarryTheControllersTitlesAndTexts)
{
    Vst2TestHost& host = load();
    host.start();
    std::set<std::string> names;
    for (int32_t i = 0; i < host.effect->numParams; ++i) {
        const std::string name = host.text(effGetParamName, i);
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_LT(name.size(), 32u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), size_t(host.effect->numParams));

    const int32_t volume = indexNamed(host, "Volume");
    const int32_t waveform = indexNamed(host, "Waveform");
    const int32_t sync = indexNamed(host, "SyncType");
    const int32_t playing = indexNamed(host, "HostPlaying");
    ASSERT_GE(volume, 0);
    ASSERT_GE(waveform, 0);
    ASSERT_GE(sync, 0);
    ASSERT_GE(playing, 0);
    EXPECT_EQ(host.text(effGetParamLabel, volume), "dB");
    EXPECT_EQ(host.dispatch(effCanBeAutomated, volume), 1);
    EXPECT_EQ(host.dispatch(effCanBeAutomated, playing), 0);

    AEffect* fx = host.effect;
    fx->setParameter(fx, waveform, 1.0f);
    EXPECT_EQ(fx->getParameter(fx, waveform), 1.0f);
    EXPECT_EQ(host.text(effGetParamDisplay, waveform), "Square");
    fx->setParameter(fx, sync, 2.0f / 3.0f);
    EXPECT_EQ(host.text(effGetParamDisplay, sync), "MIDI In");
    // Values from a host are kept within 0..1; a value that is no number changes nothing.
    fx->setParameter(fx, volume, 1.5f);
    EXPECT_EQ(fx->getParameter(fx, volume), 1.0f);
    fx->setParameter(fx, volume, std::nanf(""));
    EXPECT_EQ(fx->getParameter(fx, volume), 1.0f);
    fx->setParameter(fx, 999, 0.5f);
    EXPECT_EQ(fx->getParameter(fx, 999), 0.0f);
    EXPECT_EQ(host.text(effGetParamName, 999), "");

    char text[] = "Saw";
    EXPECT_EQ(host.dispatch(effString2Parameter, waveform, 0, text), 1);
    EXPECT_EQ(fx->getParameter(fx, waveform), 0.0f);
}

TEST_F(Vst2Module, NotesPlayFromTheirSampleOffsets)
{
    Vst2TestHost& host = load();
    host.start(44100.0f, 512);
    AEffect* fx = host.effect;
    fx->setParameter(fx, indexNamed(host, "SyncType"), 2.0f / 3.0f); // the direct MIDI In voice
    host.process(512);
    host.sendEvents({{200, 0x90, 45, 100}});
    host.process(512);
    EXPECT_EQ(std::count(host.left.begin(), host.left.end(), 1234.0f), 0) << "every sample is written";
    EXPECT_LT(peak(host.left, 0, 200), 1e-4f);
    EXPECT_GT(peak(host.left, 200, 512), 1e-3f);
    host.sendEvents({{0, 0x80, 45, 0}});
    for (int i = 0; i < 40; ++i)
        host.process(512);
    EXPECT_LT(peak(host.left, 0, 512), 1e-3f) << "the note was released";
}

TEST_F(Vst2Module, SequencerFollowsTheHostsTransportAndSendsMidi)
{
    Vst2TestHost& host = load();
    host.start(44100.0f, 512);
    host.setTransport(true, 120.0);
    float loudest = 0.0f;
    for (int i = 0; i < 200; ++i) { // a little over two seconds: four bars of steps
        host.process(512);
        loudest = std::max(loudest, peak(host.left, 0, 512));
    }
    EXPECT_GT(host.timeRequests, 0);
    EXPECT_GT(loudest, 1e-3f);
    const auto noteOns = std::count_if(host.received.begin(), host.received.end(),
                                       [](const Vst2TestHost::Midi& m) { return (m.status & 0xF0) == 0x90; });
    EXPECT_GE(noteOns, 8);
    for (const auto& m : host.received)
        EXPECT_TRUE(m.offset >= 0 && m.offset < 512);

    // Stopped, the sequencer sends nothing new once its last note is closed.
    host.setTransport(false, 120.0);
    for (int i = 0; i < 20; ++i)
        host.process(512);
    host.received.clear();
    for (int i = 0; i < 100; ++i)
        host.process(512);
    EXPECT_TRUE(std::none_of(host.received.begin(), host.received.end(),
                             [](const Vst2TestHost::Midi& m) { return (m.status & 0xF0) == 0x90; }));
}

TEST_F(Vst2Module, MidiControllersMoveTheirParametersThroughTheControllersMap)
{
    Vst2TestHost& host = load();
    host.start();
    AEffect* fx = host.effect;
    const int32_t cutoff = indexNamed(host, "CutOff");
    const int32_t assign = indexNamed(host, "MIDI Assign");
    ASSERT_GE(cutoff, 0);
    ASSERT_GE(assign, 0);
    const float before = fx->getParameter(fx, cutoff);
    host.sendEvents({{0, 0xB0, 21, 127}});
    host.process(256);
    EXPECT_EQ(fx->getParameter(fx, cutoff), before) << "the map is off";

    fx->setParameter(fx, assign, 1.0f);
    host.dispatch(effEditIdle); // the controller learns it on the user-interface thread
    host.sendEvents({{10, 0xB3, 21, 127}});
    host.process(256);
    EXPECT_EQ(fx->getParameter(fx, cutoff), 1.0f);
}

// The host's audio thread, block after block: MIDI through effProcessEvents, automation
// through setParameter, the transport starting, stopping, looping and changing tempo, and
// pattern switches, both asked for by automation and by the host's notes (those go round
// the user-interface thread's timer and the controller). The user-interface thread idles
// between the blocks. Nothing on the audio thread allocates, from its first block on: the
// module makes everything it needs when it is resumed.
TEST_F(Vst2Module, TheAudioThreadAllocatesNothing)
{
    Vst2TestHost& host = load();
    host.start(44100.0f, 256);
    host.setTransport(true, 125.0);
    AEffect* fx = host.effect;
    // The module offers no double-precision processing.
    EXPECT_EQ(fx->flags & effFlagsCanDoubleReplacing, 0);
    EXPECT_EQ(fx->processDoubleReplacing, nullptr);
    const int32_t syncType = indexNamed(host, "SyncType");
    const int32_t patternTrigger = indexNamed(host, "Pattern Trigger");
    const int32_t patternSync = indexNamed(host, "Pattern Sync");
    const int32_t cutoff = indexNamed(host, "CutOff");
    const int32_t hostPlaying = indexNamed(host, "HostPlaying");
    const int32_t hostTempo = indexNamed(host, "HostTempo");
    const int32_t midiAssign = indexNamed(host, "MIDI Assign");
    fx->setParameter(fx, syncType, 0.0f);     // HostSync: host notes below 32 pick patterns
    fx->setParameter(fx, patternSync, 0.25f); // "1 Step": a switch waits for the next step
    fx->setParameter(fx, midiAssign, 1.0f);
    host.dispatch(effEditIdle);
    // What the plug-in sends back lands in the test host's lists: room made beforehand.
    host.received.reserve(100000);
    host.automated.reserve(100000);

    constexpr int kBlocks = 480;
    std::vector<int64_t> allocations(kBlocks, 0);
    std::vector<float> left(512), right(512);
    float* outs[2] = {left.data(), right.data()};
    Vst2MidiList events(5);
    std::set<float> playingSeen, tempoSeen;
    float loudest = 0.0f;
    LockstepThread audio;
    for (int block = 0; block < kBlocks; ++block) {
        // The host's transport: stopped for a quarter of every 240 blocks, four tempi, a loop back.
        const bool playing = (block / 60) % 4 != 3;
        const double tempo = std::array<double, 4>{125.0, 90.0, 174.5, 60.0}[size_t(block / 35) % 4];
        const int note = 40 + (block / 8) % 24;
        const int trigger = (block / 50) % 32; // a host note below 32
        // Blocks shorter than announced, down to one sample, and one longer, rendered in parts.
        const int32_t frames = std::array<int32_t, 5>{256, 64, 1, 200, 512}[size_t(block) % 5];
        events.set(0, block % 8 == 0 ? 0x90 : 0x80, uint8_t(note), 100, block % frames);
        events.set(1, 0xB0, 21, uint8_t(block % 128), std::min(10, frames - 1));
        events.set(2, 0xE0, 0, uint8_t(block % 128), std::min(20, frames - 1));
        events.set(3, block % 50 == 25 ? 0x90 : 0x80, uint8_t(trigger), 100, std::min(30, frames - 1));
        events.set(4, 0x90, 0, 0, frames - 1); // a note-on of velocity 0 ends a note
        audio.run([&] {
            const bool wasPlaying = (host.time.flags & kVstTransportPlaying) != 0;
            host.time.flags = (host.time.flags & ~(kVstTransportPlaying | kVstTransportChanged)) |
                              (playing ? kVstTransportPlaying : 0) | (playing != wasPlaying ? kVstTransportChanged : 0);
            host.time.tempo = tempo;
            // A host whose time info names another rate now and then.
            host.time.sampleRate = block % 100 == 50 ? 48000.0 : 44100.0;
            if (block == 300) {
                host.time.ppqPos = 0.0; // the host's loop jumps back
                host.time.samplePos = 0.0;
                host.time.flags |= kVstTransportChanged;
            }
            AllocationCounter counter;
            fx->dispatcher(fx, effProcessEvents, 0, 0, events.vstEvents(), 0.0f);
            fx->setParameter(fx, cutoff, float(block % 100) / 100.0f);
            if (block % 20 == 10)
                fx->setParameter(fx, patternTrigger, float((block / 20) % 8) / 31.0f);
            // Every other parameter but the sync mode and the controller map, one a block.
            const int32_t swept = block % fx->numParams;
            if (swept != syncType && swept != midiAssign)
                fx->setParameter(fx, swept, float(block % 7) / 6.0f);
            fx->processReplacing(fx, nullptr, outs, frames);
            allocations[size_t(block)] = counter.count();
            if (host.time.flags & kVstTransportPlaying) {
                host.time.samplePos += frames;
                host.time.ppqPos += frames * tempo / (60.0 * 44100.0);
            }
        });
        loudest = std::max(loudest, peak(left, 0, size_t(frames)));
        // The user-interface thread between the blocks: its timer turns the pattern trigger
        // notes into parameter changes for the next block.
        host.dispatch(effEditIdle);
        playingSeen.insert(fx->getParameter(fx, hostPlaying));
        tempoSeen.insert(fx->getParameter(fx, hostTempo));
        if (block % 4 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int block = 0; block < kBlocks; ++block)
        EXPECT_EQ(allocations[size_t(block)], 0) << "block " << block;

    // The blocks did what they were meant to.
    EXPECT_GT(loudest, 1e-3f);
    EXPECT_FALSE(host.received.empty());
    EXPECT_LT(host.received.size(), host.received.capacity());
    EXPECT_EQ(playingSeen.size(), 2u);
    EXPECT_GE(tempoSeen.size(), 4u);
    // A host note's pattern came back through the controller, as an edit of its own.
    EXPECT_TRUE(std::any_of(host.automated.begin(), host.automated.end(),
                            [&](const std::pair<int32_t, float>& a) { return a.first == patternTrigger; }));

    // The counter sees the module's allocations at all: a chunk is made on the heap.
    int64_t chunkAllocations = 0;
    audio.run([&] {
        AllocationCounter counter;
        void* data = nullptr;
        host.dispatch(effGetChunk, 0, 0, &data);
        chunkAllocations = counter.count();
    });
    EXPECT_GT(chunkAllocations, 0);
}

TEST_F(Vst2Module, ChunkRoundTripRestoresTheWholeState)
{
    Vst2TestHost& a = load();
    a.start();
    AEffect* fx = a.effect;
    const std::vector<std::pair<std::string, float>> settings = {
        {"CutOff", 0.3f}, {"Delay", 1.0f}, {"Disto Select", 0.5f}, {"Internal Tempo", 0.25f}, {"Legacy", 1.0f}};
    for (const auto& [name, value] : settings)
        fx->setParameter(fx, indexNamed(a, name), value);
    fx->setParameter(fx, indexNamed(a, "RandomCustom"), 0.3f); // scrambles the current pattern
    a.process(256);

    void* data = nullptr;
    const auto size = int32_t(a.dispatch(effGetChunk, 0, 0, &data));
    ASSERT_GT(size, 12);
    const std::vector<char> saved(static_cast<char*>(data), static_cast<char*>(data) + size);

    Vst2TestHost& fresh = load();
    fresh.start();
    void* freshData = nullptr;
    const auto freshSize = int32_t(fresh.dispatch(effGetChunk, 0, 0, &freshData));
    const std::vector<char> freshChunk(static_cast<char*>(freshData), static_cast<char*>(freshData) + freshSize);
    ASSERT_NE(freshChunk, saved) << "the settings changed the state";

    Vst2TestHost& b = load();
    b.start();
    b.dispatch(effSetProgram, 0, 0);
    ASSERT_EQ(b.dispatch(effSetChunk, 0, size, const_cast<char*>(saved.data())), 1);
    // Everything but the read-only values the processor reports and the randomise trigger.
    const std::set<std::string> notStored = {"RandomCustom", "HostPlaying", "InternalPlaying", "HostTempo",
                                             "PitchBend"};
    for (int32_t i = 0; i < fx->numParams; ++i) {
        if (!notStored.count(a.text(effGetParamName, i))) {
            EXPECT_EQ(b.effect->getParameter(b.effect, i), fx->getParameter(fx, i)) << a.text(effGetParamName, i);
        }
    }
    void* again = nullptr;
    const auto againSize = int32_t(b.dispatch(effGetChunk, 0, 0, &again));
    EXPECT_EQ(std::vector<char>(static_cast<char*>(again), static_cast<char*>(again) + againSize), saved)
        << "patterns, flags and settings came back";

    // A chunk cut anywhere, or one this module did not write, is refused and changes nothing.
    for (int32_t cut = 0; cut < size; cut += (cut < 64 ? 1 : 97))
        EXPECT_EQ(fresh.dispatch(effSetChunk, 0, cut, const_cast<char*>(saved.data())), 0) << cut;
    std::vector<char> foreign = saved;
    foreign[0] ^= 0x20;
    EXPECT_EQ(fresh.dispatch(effSetChunk, 0, size, foreign.data()), 0);
    std::vector<char> badState = saved;
    badState[12] = 7; // the component state's version
    EXPECT_EQ(fresh.dispatch(effSetChunk, 0, size, badState.data()), 0);
    void* after = nullptr;
    const auto afterSize = int32_t(fresh.dispatch(effGetChunk, 0, 0, &after));
    EXPECT_EQ(std::vector<char>(static_cast<char*>(after), static_cast<char*>(after) + afterSize), freshChunk);
}

} // namespace

namespace {

// Blocks of a host playing at 120 BPM from block `first` on, counted at `setupRate`; its
// time info names `timeRate`. The largest magnitude, or infinity when anything was not
// finite; every sample goes to `out` when given.
float playFrom(Vst2TestHost& host, double setupRate, double timeRate, int first, int blocks,
               std::vector<float>* out = nullptr)
{
    host.setTransport(true, 120.0);
    host.time.sampleRate = timeRate;
    host.time.samplePos = double(first) * 512;
    host.time.ppqPos = double(first) * 512 / (setupRate * 0.5);
    float loudest = 0.0f;
    for (int b = 0; b < blocks; ++b) {
        host.sampleRate = float(setupRate); // the test host moves its ppq at this rate
        host.process(512);
        for (const auto* channel : {&host.left, &host.right}) {
            for (float v : *channel)
                loudest = std::isfinite(v) ? std::max(loudest, std::fabs(v)) : INFINITY;
            if (out)
                out->insert(out->end(), channel->begin(), channel->end());
        }
        host.time.flags &= ~kVstTransportChanged;
    }
    return loudest;
}

} // namespace

// Rates and block sizes set through the entry: one no set-up accepts is refused and changes
// nothing; one set while resumed waits for the next resume, the newest winning; the rate the
// host's time info names never reaches the sound; after a suspend and resume the instance
// plays as a clean one.
TEST_F(Vst2Module, RefusedRatesAndOddTimeInfoRatesChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (float setupRate : {44100.0f, 96000.0f}) {
        Vst2TestHost& clean = load();
        clean.start(setupRate, 512);
        std::vector<float> expected;
        ASSERT_GT(playFrom(clean, setupRate, setupRate, 400, 60, &expected), 0.1f);
        clean.close();

        for (double timeRate :
             {0.0, 1.0, 100.0, 7999.0, 16000.0, 22050.0, 44100.0, 192000.0, 1e6, nan, double(INFINITY)}) {
            SCOPED_TRACE(testing::Message() << "set up at " << setupRate << ", time info rate " << timeRate);
            Vst2TestHost& host = load();
            host.start(setupRate, 512);
            // While resumed, changes wait; the last ones put the set-up back.
            host.dispatch(effSetSampleRate, 0, 0, nullptr, 1.0f);
            host.dispatch(effSetSampleRate, 0, 0, nullptr, 7999.0f);
            host.dispatch(effSetSampleRate, 0, 0, nullptr, 16000.0f);
            host.dispatch(effSetBlockSize, 0, 32);
            EXPECT_LT(playFrom(host, setupRate, timeRate, 0, 100), 4.0f) << "with the odd rate";
            EXPECT_LT(playFrom(host, setupRate, setupRate, 100, 50), 4.0f) << "with the rate back";
            host.dispatch(effSetSampleRate, 0, 0, nullptr, setupRate);
            host.dispatch(effSetBlockSize, 0, 512);
            auto resumedPlaysClean = [&](const char* when) {
                std::vector<float> got;
                EXPECT_LT(playFrom(host, setupRate, setupRate, 400, 60, &got), 4.0f) << when;
                EXPECT_EQ(signal_analysis::differingSamples(got, expected), 0u) << when;
            };
            host.dispatch(effMainsChanged, 0, 0);
            host.dispatch(effMainsChanged, 0, 1);
            resumedPlaysClean("resumed");
            host.dispatch(effMainsChanged, 0, 0);
            // Suspended, rates no set-up accepts are refused too.
            for (float refused : {1.0f, 7999.0f, 0.0f, -44100.0f, 1e9f, NAN})
                host.dispatch(effSetSampleRate, 0, 0, nullptr, refused);
            host.dispatch(effSetBlockSize, 0, 0);
            host.dispatch(effSetBlockSize, 0, -512);
            host.dispatch(effMainsChanged, 0, 1);
            resumedPlaysClean("resumed after refused rates");
            // A refused rate set while resumed is refused at the resume.
            host.dispatch(effSetSampleRate, 0, 0, nullptr, 7999.0f);
            host.dispatch(effMainsChanged, 0, 0);
            host.dispatch(effMainsChanged, 0, 1);
            resumedPlaysClean("resumed after a refused rate set while resumed");
            host.close();
        }
    }
}

// A host that sets a new rate while resumed hears the old one until its next suspend and
// resume, and the new one from then on, as from an instance started at it.
TEST_F(Vst2Module, ARateSetWhileResumedTakesEffectAtTheNextResume)
{
    for (auto [from, to] : {std::pair{44100.0f, 96000.0f}, std::pair{96000.0f, 44100.0f}}) {
        SCOPED_TRACE(testing::Message() << from << " to " << to);
        std::vector<float> before, after;
        Vst2TestHost& cleanFrom = load();
        cleanFrom.start(from, 512);
        ASSERT_GT(playFrom(cleanFrom, from, from, 400, 30, &before), 0.1f);
        cleanFrom.close();
        Vst2TestHost& cleanTo = load();
        cleanTo.start(to, 512);
        ASSERT_GT(playFrom(cleanTo, to, to, 400, 30, &after), 0.1f);
        cleanTo.close();

        Vst2TestHost& host = load();
        host.start(from, 512);
        host.dispatch(effSetSampleRate, 0, 0, nullptr, to);
        std::vector<float> got;
        playFrom(host, from, from, 400, 30, &got);
        EXPECT_TRUE(got == before) << "while still resumed";
        host.dispatch(effMainsChanged, 0, 0);
        host.dispatch(effMainsChanged, 0, 1);
        got.clear();
        playFrom(host, to, to, 400, 30, &got);
        EXPECT_TRUE(got == after) << "after the resume";
        host.close();
    }
}

// Host positions at the ends of the sample counters, and blocks longer than announced:
// nothing overflows (the sanitizer build stops at the first that does), the output stays
// finite.
TEST_F(Vst2Module, HostPositionsAtTheEndsOfTheCountersOverflowNothing)
{
    constexpr double kTop = 9223372036854775808.0; // 2^63
    for (double position : {kTop - 1024.0, kTop, -kTop, 1e300, double(NAN), double(INFINITY)}) {
        Vst2TestHost& host = load();
        host.start(44100.0f, 64);
        host.setTransport(true, 120.0);
        host.time.flags |= kVstCyclePosValid | kVstTransportCycleActive;
        host.time.cycleStartPos = -position;
        host.time.cycleEndPos = position;
        for (int b = 0; b < 4; ++b) {
            host.time.samplePos = position;
            host.time.ppqPos = position;
            host.process(4096);
            for (const auto* channel : {&host.left, &host.right})
                EXPECT_TRUE(std::all_of(channel->begin(), channel->end(), [](float v) {
                    return std::isfinite(v) && std::fabs(v) < 4.0f;
                })) << position;
        }
        host.close();
    }
}
