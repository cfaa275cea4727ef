// A small host of our own: loads the built Brakmor.so with dlopen and drives it only
// through the raw binary interface (vtable slots, byte offsets), as a C host would.
#include "RawHostObjects.h"
#include "RawModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <array>
#include <algorithm>
#include <vector>

namespace {

using namespace brakmor::test::raw;

// Reads a fixed-size UTF-16 field one char16_t at a time, two bytes apart, and stops at the first
// zero or after chars units; for example, a 64-unit field at byte 52 is never read past byte 180.
std::u16string wide(const void* base, size_t offset, size_t chars)
{
    std::u16string s;
    for (size_t i = 0; i < chars; ++i) {
        const auto c = at<char16_t>(base, offset + 2 * i);
        if (!c)
            break;
        s += c;
    }
    return s;
}

// The plug-in calls this host only through table slots, so the order qi, addRef, release, getName,
// createInstance is the binary interface and must not change.
struct HostApp : HostObject<HostApp> {
    static tresult getName(void*, char16_t* name)
    {
        // Copies the terminator too: sizeof(u"Raw Host") is 9 char16_t, or 18 bytes.
        std::memcpy(name, u"Raw Host", sizeof(u"Raw Host"));
        return kOk;
    }
    static tresult createInstance(void*, const void*, const void*, void** obj)
    {
        *obj = nullptr;
        return kFalse; // this host makes no messages
    }
    void* table[5] = {(void*)&qi, (void*)&addRef, (void*)&rel, (void*)&getName, (void*)&createInstance};
    HostApp()
    {
        vtable = table;
        answers = {kFUnknown, kHostApplication};
    }
};

class ModuleHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed load stops SetUp fatally, so the test body never runs with a null handle or
        // factory.
        ASSERT_NO_FATAL_FAILURE(module.load(BRAKMOR_VST3_MODULE));
        handle = module.handle;
        getFactory = module.getFactory;
        factory = module.factory;
    }
    void TearDown() override { module.unload(); }

    LoadedModule module;
    void* handle = nullptr;
    void* (*getFactory)() = nullptr;
    void* factory = nullptr;
};

TEST_F(ModuleHost, ExportsOnlyTheEntryPoints)
{
    // Neither an SDK base-class method nor the synth's own code may be visible through dlsym; only
    // the entry points are exported.
    EXPECT_EQ(dlsym(handle, "_ZN9Steinberg7FObject6addRefEv"), nullptr);
    EXPECT_EQ(dlsym(handle, "_ZN12BrakmorSynth12processBlockEPfS0_i"), nullptr);
    void* again = getFactory();
    EXPECT_EQ(again, factory);
    // Slot 1 is addRef and returns the new count; slot 2 on the next line drops that extra
    // reference again.
    EXPECT_EQ(call<uint32_t>(factory, 1), 4u); // module, first, second, and this addRef
    call<uint32_t>(factory, 2);
    // Drops the reference taken by the second getFactory call.
    release(again);
}

TEST_F(ModuleHost, FactoryInformationAndClassEntries)
{
    for (const Id* iid : {&kFUnknown, &kFactory, &kFactory2, &kFactory3}) {
        // Each query must return the factory itself and adds a reference, so it is released at
        // once.
        void* f = query(factory, *iid);
        EXPECT_EQ(f, factory);
        release(f);
    }
    // The buffer is sized to end with the int32 read at 448 (448 + 4 = 452); the field at 320 must
    // begin with "mailto:".
    unsigned char info[452] = {};
    ASSERT_EQ((call<tresult, void*>(factory, 3, info)), kOk);
    EXPECT_STREQ(reinterpret_cast<char*>(info), "Veldrinax");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info + 320)).rfind("mailto:", 0), 0u);
    EXPECT_EQ(at<int32_t>(info, 448), 16);

    // The class count bounds the index checks below, and an index equal to it is expected to be
    // refused.
    const int32_t count = call<int32_t>(factory, 4);
    ASSERT_GE(count, 1);
    // Unicode class record: the cid fills 16 bytes and the int32 at 16 comes next. The category
    // starts at 20, then 64-unit wide fields of 128 bytes each follow. For example, the name runs
    // from 52 to 180, and the last field starts at 568 and ends at 568 + 128 = 696.
    unsigned char w[696] = {};
    ASSERT_EQ((call<tresult, int32_t, void*>(factory, 8, 0, w)), kOk);
    EXPECT_TRUE(same(w, kProcessorCid));
    EXPECT_EQ(at<int32_t>(w, 16), 0x7FFFFFFF);
    EXPECT_STREQ(reinterpret_cast<char*>(w + 20), "Audio Module Class");
    EXPECT_EQ(wide(w, 52, 64), u"Brakmor");
    EXPECT_EQ(at<uint32_t>(w, 180), 1u);
    EXPECT_STREQ(reinterpret_cast<char*>(w + 184), "Instrument|Synth");
    EXPECT_EQ(wide(w, 312, 64), u"");
    EXPECT_EQ(wide(w, 440, 64), u"1.3.0.1");
    EXPECT_EQ(wide(w, 568, 64), u"VST 3.7.3");

    // Narrow class record: the name is 64 bytes at 52 and the two version strings are 64 bytes
    // each at 312 and 376, so the record ends at 440.
    unsigned char i2[440] = {};
    ASSERT_EQ((call<tresult, int32_t, void*>(factory, 7, 0, i2)), kOk);
    EXPECT_STREQ(reinterpret_cast<char*>(i2 + 52), "Brakmor");
    EXPECT_STREQ(reinterpret_cast<char*>(i2 + 312), "1.3.0.1");
    EXPECT_STREQ(reinterpret_cast<char*>(i2 + 376), "VST 3.7.3");
    // Plain class record: 16-byte cid, an int32, a 32-byte category and a 64-byte name, 52 + 64 =
    // 116 bytes.
    unsigned char i1[116] = {};
    ASSERT_EQ((call<tresult, int32_t, void*>(factory, 5, 0, i1)), kOk);
    EXPECT_STREQ(reinterpret_cast<char*>(i1 + 52), "Brakmor");

    // The controller entry is checked only when the factory reports a second class.
    if (count > 1) {
        ASSERT_EQ((call<tresult, int32_t, void*>(factory, 8, 1, w)), kOk);
        EXPECT_TRUE(same(w, kControllerCid));
        EXPECT_STREQ(reinterpret_cast<char*>(w + 20), "Component Controller Class");
        EXPECT_EQ(wide(w, 52, 64), u"BrakmorController");
        EXPECT_EQ(at<uint32_t>(w, 180), 0u);
        EXPECT_STREQ(reinterpret_cast<char*>(w + 184), "");
    }
    // Both an index one past the end and a negative index must give the same non-ok code 2.
    EXPECT_EQ((call<tresult, int32_t, void*>(factory, 8, count, w)), 2);
    EXPECT_EQ((call<tresult, int32_t, void*>(factory, 5, -1, i1)), 2);
}

TEST_F(ModuleHost, CreateInstanceRefusesUnknownClassesAndInterfaces)
{
    const Id unknownCid = id(1, 2, 3, 4);
    // Preset to a non-null value so the test proves that a refused createInstance clears the out
    // pointer.
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ((call<tresult, const void*, const void*, void**>(factory, 6, unknownCid.b, kComponent.b, &obj)),
              kNoInterface);
    EXPECT_EQ(obj, nullptr);
    obj = reinterpret_cast<void*>(0x1);
    // A known class asked for an interface it does not implement is refused the same way as an
    // unknown class.
    EXPECT_EQ((call<tresult, const void*, const void*, void**>(factory, 6, kProcessorCid.b, kEditController.b, &obj)),
              kNoInterface);
    EXPECT_EQ(obj, nullptr);

    // Any interface of the processor may be asked for; the last release frees it.
    for (const Id* iid : {&kFUnknown, &kComponent, &kAudioProcessor}) {
        ASSERT_EQ((call<tresult, const void*, const void*, void**>(factory, 6, kProcessorCid.b, iid->b, &obj)), kOk);
        ASSERT_NE(obj, nullptr);
        // Each creation is a fresh object whose only reference is the one returned, so its release
        // must report zero.
        EXPECT_EQ(release(obj), 0u);
    }
}

TEST_F(ModuleHost, ProcessorLifeCycle)
{
    // Lives on the stack; the final check that refs is back to 1 proves the plug-in released every
    // reference it took.
    HostApp host;
    EXPECT_EQ((call<tresult, void*>(factory, 9, &host)), kOk); // setHostContext

    void* component = nullptr;
    ASSERT_EQ((call<tresult, const void*, const void*, void**>(factory, 6, kProcessorCid.b, kComponent.b, &component)),
              kOk);
    ASSERT_EQ((call<tresult, void*>(component, 3, &host)), kOk); // initialize
    // More than one reference shows that initialize kept the host context.
    EXPECT_GT(host.refs, 1);

    unsigned char cid[16] = {};
    EXPECT_EQ((call<tresult, void*>(component, 5, cid)), kOk);
    EXPECT_TRUE(same(cid, kControllerCid));
    EXPECT_EQ(query(component, kEditController), nullptr); // not a single-component plug-in
    EXPECT_EQ(query(component, kUnitInfo), nullptr);

    // The slot 7 arguments are the media type and then the direction, as the trailing comments
    // read them.
    EXPECT_EQ((call<int32_t, int32_t, int32_t>(component, 7, 0, 1)), 1); // audio outputs
    EXPECT_EQ((call<int32_t, int32_t, int32_t>(component, 7, 0, 0)), 0); // audio inputs
    EXPECT_EQ((call<int32_t, int32_t, int32_t>(component, 7, 1, 0)), 1); // event inputs
    unsigned char bus[276] = {};
    // The bus record holds the channel count at 8, a 128-unit wide name from 12 to 268, and flags
    // at 272, for 276 bytes in all.
    ASSERT_EQ((call<tresult, int32_t, int32_t, int32_t, void*>(component, 8, 0, 1, 0, bus)), kOk);
    EXPECT_EQ(at<int32_t>(bus, 8), 2);
    EXPECT_EQ(wide(bus, 12, 128), u"Stereo Out");
    EXPECT_EQ(at<uint32_t>(bus, 272), 1u);
    ASSERT_EQ((call<tresult, int32_t, int32_t, int32_t, void*>(component, 8, 1, 1, 0, bus)), kOk);
    EXPECT_EQ(wide(bus, 12, 128), u"MIDI Out Brakmor");
    EXPECT_EQ(at<int32_t>(bus, 8), 16);
    // Activates audio output bus 0 before setup; the last argument is a one-byte boolean.
    EXPECT_EQ((call<tresult, int32_t, int32_t, int32_t, uint8_t>(component, 10, 0, 1, 0, 1)), kOk);

    void* processor = query(component, kAudioProcessor);
    ASSERT_NE(processor, nullptr);
    void* requirements = query(component, kContextRequirements);
    ASSERT_NE(requirements, nullptr);
    EXPECT_EQ(call<uint32_t>(requirements, 3), 0x7FFu);
    void* connection = query(component, kConnectionPoint);
    ASSERT_NE(connection, nullptr);

    // Only 32-bit samples are accepted, so the setup below asks for size 0.
    EXPECT_EQ((call<tresult, int32_t>(processor, 5, 1)), kFalse); // 64-bit
    EXPECT_EQ((call<tresult, int32_t>(processor, 5, 0)), kOk);
    uint64_t stereo = 3;
    // Sends no input arrangements and a single output arrangement.
    EXPECT_EQ((call<tresult, uint64_t*, int32_t, uint64_t*, int32_t>(processor, 3, nullptr, 0, &stereo, 1)), kOk);
    // The int32 fields sit at 0, 4 and 8. The double at 16 follows 4 bytes of padding so that it
    // stays 8-byte aligned.
    unsigned char setup[24] = {};
    put<int32_t>(setup, 0, 0);
    put<int32_t>(setup, 4, 0);
    put<int32_t>(setup, 8, 256);
    put<double>(setup, 16, 48000.0);
    ASSERT_EQ((call<tresult, void*>(processor, 7, setup)), kOk);
    // Activation must follow setupProcessing. The result of setProcessing on the next line is left
    // unchecked.
    ASSERT_EQ((call<tresult, uint8_t>(component, 11, 1)), kOk); // setActive
    call<tresult, uint8_t>(processor, 8, 1);                    // setProcessing

    // Blocks: playing transport, a volume change, note events; collect what comes back.
    const int32_t n = 256;
    int noteOns = 0;
    double level = 0.0;
    int eventsRead = 0;
    // 400 blocks of 256 samples is 102400 samples, a little over two seconds at 48 kHz.
    for (int block = 0; block < 400; ++block) {
        RawBlock b(n);
        auto& context = b.context;
        put<uint32_t>(context, 0, 0x2 | 0x200 | 0x400 | 0x800); // playing, music, tempo, bar valid
        put<double>(context, 8, 48000.0);
        put<double>(context, 72, 150.0);
        put<int32_t>(context, 80, 4);
        put<int32_t>(context, 84, 4);
        put<int64_t>(context, 16, int64_t(block) * n);
        // Quarter notes at 150 BPM: 48000 * 60 / 150 = 19200 samples per beat, so block 75 starts
        // at 75 * 256 / 19200 = 1.0.
        put<double>(context, 40, block * n / (48000.0 * 60.0 / 150.0));
        if (block == 0)
            b.inChanges.set(0, 1.0); // full volume
        // Triggers fall on blocks 0, 50, …, 350, which is 8 times with 2 events each. That gives
        // the 16 events expected after the loop.
        if (block % 50 == 0) {
            b.inEvents.note(0, 20, 0.8f, 5); // a pattern trigger key
            b.inEvents.note(1, 20, 0.0f, 9);
        }
        // Filling with 9.0 lets the check below tell whether every sample of the block was
        // written.
        std::fill(b.left.begin(), b.left.end(), 9.0f);
        ASSERT_EQ((call<tresult, void*>(processor, 9, b.data)), kOk);
        EXPECT_EQ(at<uint64_t>(b.out, 8), 0u);
        eventsRead += b.inEvents.gets;

        for (auto& e : b.outEvents.events) {
            EXPECT_EQ(at<int32_t>(e.data(), 0), 0); // bus
            EXPECT_EQ(at<int32_t>(e.data(), 4), 0); // offset
            const auto type = at<uint16_t>(e.data(), 18);
            EXPECT_TRUE(type == 0 || type == 1);
            const auto pitch = at<int16_t>(e.data(), 26);
            EXPECT_TRUE(pitch >= 0 && pitch <= 127);
            if (type == 0) {
                ++noteOns;
                // A note-on's id at byte 40 must equal its pitch.
                EXPECT_EQ(at<int32_t>(e.data(), 40), pitch); // note id
            }
        }
        Queue* tempo = b.outChanges.find(32);
        ASSERT_NE(tempo, nullptr);
        ASSERT_EQ(tempo->points.size(), 1u);
        // Output parameter 32 carries one point per block, 150 / 2000 = 0.075 for this transport
        // tempo.
        EXPECT_NEAR(tempo->points[0].second, 150.0 / 2000.0, 1e-9);
        ASSERT_NE(b.outChanges.find(30), nullptr);
        EXPECT_EQ(b.outChanges.find(30)->points[0].second, 1.0);
        for (int i = 0; i < n; ++i) {
            ASSERT_NE(b.left[size_t(i)], 9.0f); // the block was written
            level = std::max(level, double(std::fabs(b.left[size_t(i)])));
        }
    }
    // The event list's read count over the run must match the 16 events sent.
    EXPECT_EQ(eventsRead, 16);
    EXPECT_GT(noteOns, 0);
    EXPECT_TRUE(std::isfinite(level));

    call<tresult, uint8_t>(processor, 8, 0);
    EXPECT_EQ((call<tresult, uint8_t>(component, 11, 0)), kOk);
    EXPECT_EQ(call<tresult>(component, 4), kOk); // terminate
    // After terminate the component reports no audio outputs.
    EXPECT_EQ((call<int32_t, int32_t, int32_t>(component, 7, 0, 1)), 0);
    release(connection);
    release(requirements);
    release(processor);
    // The three interfaces queried earlier are released first, so this release must be the last
    // one.
    EXPECT_EQ(release(component), 0u);
    EXPECT_EQ(host.refs, 1);
}

} // namespace
