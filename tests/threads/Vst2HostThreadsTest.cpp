// The module's VST 2 form driven from four threads at once, as Linux hosts drive it: an audio
// thread (events, blocks and automation), a GUI thread that opens, idles and closes the editor
// and restores chunks and programs through it, a main thread that saves chunks, reads
// parameters and their texts and now and then restores or idles too, and a thread of its own
// moving parameters. The real processor
// and controller stand behind the wrapper; the controller's view is a stand-in that notes
// every call it gets on a thread other than the one that opened it. A sequenced case shows
// what a restore from another thread does while the editor is open.
//
// The stress runs a second or two; BRAKMOR_STRESS_SECONDS sets a longer run.
#include <gtest/gtest.h>

#include "Brakmor.h"
#include "BrakmorController.h"
#include "Identity.h"
#include "PluginFactory.h"
#include "StressTime.h"
#include "BrakmorTestFactory.h"
#include "Vst2MidiList.h"
#include "Vst2Wrapper.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

std::atomic<int> gOffEditorThread{0};
std::atomic<int> gAutomations{0};

// What the editor does with the controller: it hears every parameter, runs a timer on its
// frame's run loop and takes the processor's news, all on the thread that opened it.
class StandInView : public FObject, public IPlugView, public Linux::ITimerHandler {
public:
    explicit StandInView(EditController* c) : controller(c) {}

    tresult isPlatformTypeSupported(FIDString type) override
    {
        return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
    }
    tresult attached(void*, FIDString) override
    {
        thread = std::this_thread::get_id();
        open = true;
        forEachParameter([this](Parameter* p) { p->addDependent(this); });
        if (frame)
            if (FUnknownPtr<Linux::IRunLoop> loop(frame); loop) {
                runLoop = loop;
                runLoop->registerTimer(this, 10);
            }
        return kResultTrue;
    }
    tresult removed() override
    {
        touch();
        if (runLoop)
            runLoop->unregisterTimer(this);
        runLoop = nullptr;
        forEachParameter([this](Parameter* p) { p->removeDependent(this); });
        open = false;
        return kResultOk;
    }
    tresult onWheel(float) override { return kResultFalse; }
    tresult onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult getSize(ViewRect* size) override
    {
        *size = ViewRect{0, 0, 400, 300};
        return kResultOk;
    }
    tresult onSize(ViewRect*) override { return kResultOk; }
    tresult onFocus(TBool) override { return kResultOk; }
    tresult setFrame(IPlugFrame* f) override
    {
        frame = f;
        return kResultOk;
    }
    tresult canResize() override { return kResultFalse; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultOk; }

    void update(FUnknown*, int32 message) override
    {
        if (message == IDependent::kChanged)
            touch();
    }
    void onTimer() override { touch(); }

    // Plain fields, as a view's controls are: another thread here is a fault.
    void touch()
    {
        if (std::this_thread::get_id() != thread)
            ++gOffEditorThread;
        ++touches;
    }
    bool isOpen() const { return open; }
    int64_t touches = 0;

    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugView)
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    template <typename F>
    void forEachParameter(F&& f)
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i) {
            ParameterInfo info{};
            if (controller->getParameterInfo(i, info) == kResultOk)
                if (Parameter* p = controller->getParameterObject(info.id))
                    f(p);
        }
    }

    EditController* controller;
    IPlugFrame* frame = nullptr;
    Linux::IRunLoop* runLoop = nullptr;
    std::thread::id thread;
    bool open = false;
};

// The real controller with the stand-in view; the processor's news reach the view as the
// real editor's pattern display and notes would.
class ViewSpyController : public BrakmorController {
public:
    static FUnknown* createInstance(void*)
    {
        auto* made = new ViewSpyController;
        last() = made;
        return static_cast<IEditController*>(made);
    }
    static ViewSpyController*& last()
    {
        static ViewSpyController* made = nullptr;
        return made;
    }

    IPlugView* createView(FIDString name) override
    {
        if (!name || std::strcmp(name, "editor") != 0)
            return nullptr;
        if (view)
            view->release();
        view = new StandInView(this);
        view->addRef();
        return view;
    }
    tresult notify(IMessage* message) override
    {
        if (view && view->isOpen())
            view->touch();
        return BrakmorController::notify(message);
    }
    tresult terminate() override
    {
        if (view)
            view->release();
        view = nullptr;
        return BrakmorController::terminate();
    }
    StandInView* view = nullptr;
};

VstTimeInfo playingTime()
{
    VstTimeInfo t{};
    t.sampleRate = 44100.0;
    t.tempo = 128.0;
    t.timeSigNumerator = 4;
    t.timeSigDenominator = 4;
    t.flags = kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid | kVstTransportPlaying;
    return t;
}

// A host whose answers are safe from any thread: nothing it keeps is written after start.
intptr_t threadSafeHost(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    static VstTimeInfo time = playingTime();
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime:
        return reinterpret_cast<intptr_t>(&time);
    case audioMasterGetSampleRate:
        return 44100;
    case audioMasterGetBlockSize:
        return 256;
    case audioMasterProcessEvents:
        return ptr ? 1 : 0;
    case audioMasterAutomate:
        ++gAutomations;
        return 0;
    case audioMasterSizeWindow:
        return 1;
    default:
        return 0;
    }
}

intptr_t call(AEffect* fx, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr)
{
    return fx->dispatcher(fx, opcode, index, value, ptr, 0.0f);
}

std::vector<char> chunkOf(AEffect* fx)
{
    void* data = nullptr;
    const intptr_t size = call(fx, effGetChunk, 0, 0, &data);
    if (size <= 0 || !data)
        return {};
    const auto* bytes = static_cast<const char*>(data);
    return std::vector<char>(bytes, bytes + size);
}

AEffect* makeEffect()
{
    IPtr<CPluginFactory> factory = brakmorFactory(&ViewSpyController::createInstance);
    Vst2Wrapper* wrapper = Vst2Wrapper::create(factory, ProcessorUID, int32_t(BrakmorIdentity::kVst2UniqueId),
                                               &threadSafeHost);
    return wrapper ? wrapper->getAeffect() : nullptr;
}

void runHostThreads(bool withEditor)
{
    gOffEditorThread = 0;
    AEffect* fx = makeEffect();
    ASSERT_NE(fx, nullptr);
    const int32_t params = fx->numParams;
    ASSERT_GT(params, 0);
    call(fx, effOpen);
    fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    call(fx, effSetBlockSize, 0, 256);
    call(fx, effMainsChanged, 0, 1);

    // Two saved sessions for the GUI thread to restore in turn.
    const std::vector<char> first = chunkOf(fx);
    for (int32_t i = 0; i < params; ++i)
        fx->setParameter(fx, i, float(i % 5) / 4.0f);
    call(fx, effEditIdle);
    const std::vector<char> second = chunkOf(fx);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());

    // Every thread makes at least one round, however late a loaded machine starts it.
    const auto end = std::chrono::steady_clock::now() + brakmor::test::stressTime(std::chrono::milliseconds(1500));
    auto running = [&](int64_t round) { return round == 0 || std::chrono::steady_clock::now() < end; };
    std::atomic<int64_t> blocks{0}, restored{0}, saved{0}, moves{0}, idles{0};

    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outs[2] = {left.data(), right.data()};
        Vst2MidiList midi(4);
        for (int64_t block = 0; running(block); ++block) {
            const uint8_t note = uint8_t(36 + block % 24);
            midi.set(0, 0x90, note, 100);
            midi.set(1, 0xB0, uint8_t(20 + block % 12), uint8_t(block % 128), 20);
            midi.set(2, 0xE0, 0, uint8_t(block % 128), 30);
            midi.set(3, 0x80, note, 0, 200);
            call(fx, effProcessEvents, 0, 0, midi.vstEvents());
            fx->setParameter(fx, int32_t(block % params), float(block % 9) / 8.0f);
            fx->processReplacing(fx, nullptr, outs, 256);
            ++blocks;
        }
    });

    // The host's GUI thread: the editor, its idle, and the restores routed through it.
    std::thread gui([&] {
        if (withEditor) {
            call(fx, effEditOpen, 0, 0, reinterpret_cast<void*>(intptr_t(0x1234)));
            ERect* rect = nullptr;
            call(fx, effEditGetRect, 0, 0, &rect);
        }
        for (int64_t round = 0; running(round); ++round) {
            call(fx, withEditor ? effEditIdle : effIdle);
            ++idles;
            if (round % 8 == 0) {
                std::vector<char> bytes = round % 16 == 0 ? first : second;
                call(fx, effSetProgram, 0, 0);
                if (call(fx, effSetChunk, 0, intptr_t(bytes.size()), bytes.data()) == 1)
                    ++restored;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (withEditor)
            call(fx, effEditClose);
    });

    // The host's main thread: session saves and what a mixer strip shows.
    std::thread mainThread([&] {
        std::vector<char> copy;
        for (int64_t round = 0; running(round); ++round) {
            if (round % 4 == 0) {
                void* data = nullptr;
                const intptr_t size = call(fx, effGetChunk, 0, 0, &data);
                if (size > 0 && data) {
                    copy.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
                    ++saved;
                }
                call(fx, effGetProgram);
            }
            // Other hosts restore from here, editor open or not.
            if (round % 64 == 7 && !copy.empty())
                if (call(fx, effSetChunk, 0, intptr_t(copy.size()), copy.data()) == 1)
                    ++restored;
            const int32_t i = int32_t(round % params);
            char text[256] = {};
            (void)fx->getParameter(fx, i);
            call(fx, effGetParamName, i, 0, text);
            call(fx, effGetParamDisplay, i, 0, text);
            call(fx, effGetParamLabel, i, 0, text);
            call(fx, effCanBeAutomated, i);
            if (round % 16 == 3)
                call(fx, effString2Parameter, i, 0, text);
            // Some hosts send the plain idle from here once asked for it.
            if (round % 16 == 5)
                call(fx, effIdle);
        }
    });

    // Automation from a thread of the host's own.
    std::thread automation([&] {
        std::mt19937 random(7);
        for (int64_t round = 0; running(round); ++round) {
            fx->setParameter(fx, int32_t(random() % uint32_t(params)), float(random() % 101) / 100.0f);
            (void)fx->getParameter(fx, int32_t(random() % uint32_t(params)));
            ++moves;
            std::this_thread::yield();
        }
    });

    audio.join();
    gui.join();
    mainThread.join();
    automation.join();

    call(fx, effIdle);
    EXPECT_EQ(gOffEditorThread.load(), 0) << "the editor was called on a thread that did not open it";
    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(restored.load(), 0);
    EXPECT_GT(saved.load(), 0);
    EXPECT_GT(moves.load(), 0);
    EXPECT_GT(idles.load(), 0);
    call(fx, effMainsChanged, 0, 0);
    call(fx, effClose);
}

// A thread of the host's that runs what it is given, one call at a time, and waits for none.
class HostGuiThread {
public:
    HostGuiThread()
        : thread([this] {
              std::unique_lock lock(mutex);
              while (true) {
                  wake.wait(lock, [this] { return bool(work) || stop; });
                  if (stop)
                      return;
                  work();
                  work = nullptr;
                  wake.notify_all();
              }
          })
    {
    }
    ~HostGuiThread()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    void run(std::function<void()> job)
    {
        std::unique_lock lock(mutex);
        work = std::move(job);
        wake.notify_all();
        wake.wait(lock, [this] { return !work; });
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> work;
    bool stop = false;
    std::thread thread;
};

int32_t indexNamed(AEffect* fx, const char* name)
{
    for (int32_t i = 0; i < fx->numParams; ++i) {
        char text[256] = {};
        call(fx, effGetParamName, i, 0, text);
        if (std::strcmp(text, name) == 0)
            return i;
    }
    return -1;
}

// A restore from a thread other than the editor's reaches the processor at once and the
// controller (with the editor) at the editor's next idle; saves meanwhile carry it, and a
// value set after it is not undone by it.
TEST(Vst2HostThreads, ARestoreOffTheEditorsThreadReachesTheControllerAtTheEditorsNextIdle)
{
    gOffEditorThread = 0;
    AEffect* fx = makeEffect();
    ASSERT_NE(fx, nullptr);
    ViewSpyController* controller = ViewSpyController::last();
    call(fx, effOpen);
    call(fx, effMainsChanged, 0, 1);
    const int32_t cutOff = indexNamed(fx, "CutOff");
    const int32_t decay = indexNamed(fx, "Decay");
    ASSERT_GE(cutOff, 0);
    ASSERT_GE(decay, 0);
    // The processor learns a host's value with the next block.
    std::vector<float> left(64), right(64);
    float* outs[2] = {left.data(), right.data()};
    auto setAndPlay = [&](int32_t index, float value) {
        fx->setParameter(fx, index, value);
        fx->processReplacing(fx, nullptr, outs, 64);
        call(fx, effEditIdle);
    };
    setAndPlay(cutOff, 0.25f);
    controller->hiddenParams().values[0] = 0.5; // the controller's own part of the chunk
    const std::vector<char> saved = chunkOf(fx);
    ASSERT_FALSE(saved.empty());
    setAndPlay(cutOff, 0.75f);
    controller->hiddenParams().values[0] = 0.0;

    HostGuiThread gui;
    gui.run([&] { EXPECT_EQ(call(fx, effEditOpen, 0, 0, reinterpret_cast<void*>(intptr_t(0x1234))), 1); });
    ASSERT_TRUE(controller->view && controller->view->isOpen());

    std::vector<char> bytes = saved;
    EXPECT_EQ(call(fx, effSetChunk, 0, intptr_t(bytes.size()), bytes.data()), 1);
    EXPECT_NEAR(controller->getParamNormalized(ParamID(cutOff)), 0.75, 1e-6) << "moved off the editor's thread";
    EXPECT_EQ(chunkOf(fx), saved);
    fx->setParameter(fx, decay, 0.125f);

    const int64_t touchesBefore = controller->view->touches;
    gui.run([&] { call(fx, effEditIdle); });
    EXPECT_GT(controller->view->touches, touchesBefore);
    EXPECT_NEAR(controller->getParamNormalized(ParamID(cutOff)), 0.25, 1e-6);
    EXPECT_NEAR(fx->getParameter(fx, cutOff), 0.25f, 1e-6f);
    EXPECT_NEAR(controller->getParamNormalized(ParamID(decay)), 0.125, 1e-6);
    EXPECT_NEAR(fx->getParameter(fx, decay), 0.125f, 1e-6f);
    EXPECT_EQ(controller->hiddenParams().values[0], 0.5);

    gui.run([&] { call(fx, effEditClose); });
    EXPECT_EQ(gOffEditorThread.load(), 0);
    call(fx, effMainsChanged, 0, 0);
    call(fx, effClose);
}

TEST(Vst2HostThreads, FourHostThreadsWithTheEditorOpen)
{
    runHostThreads(true);
}

TEST(Vst2HostThreads, FourHostThreadsWithTheEditorClosed)
{
    runHostThreads(false);
}

} // namespace
