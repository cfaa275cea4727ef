// The VST 2 form's one threading promise: the host's audio thread reaches the processor
// only, never the edit controller, however the host mixes its calls.
#include <gtest/gtest.h>

#include "Brakmor.h"
#include "BrakmorController.h"
#include "Identity.h"
#include "PluginFactory.h"
#include "BrakmorTestFactory.h"
#include "StringConvert.h"
#include "Vst2TestHost.h"
#include "Vst2Wrapper.h"

#include <atomic>
#include <cstring>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Plays one instance of the VST 2 wrapper, built from a factory whose edit controller is a spy
// that counts every call and notes whether it came from the audio thread. A spawned thread plays
// 300 blocks of notes, a controller change and pitch bend, and sets and reads parameters.
// Meanwhile the test thread keeps idling the editor, reading display texts and setting parameters.
// The three globals are shared by both threads, and gAudioThread is stored before the first block
// so that record can compare against it.
std::atomic<std::thread::id> gAudioThread;
std::atomic<int> gControllerCalls{0};
std::atomic<int> gCallsFromAudio{0};

// A call counts as from audio only when its thread id equals the stored one; until the audio
// thread stores it, the default id matches no running thread.
void record()
{
    ++gControllerCalls;
    if (std::this_thread::get_id() == gAudioThread.load())
        ++gCallsFromAudio;
}

// The real controller, counting the thread of every call the wrapper or the processor makes.
class SpyController : public BrakmorController {
public:
    static FUnknown* createInstance(void*) { return static_cast<IEditController*>(new SpyController); }

    tresult setParamNormalized(ParamID id, ParamValue v) override
    {
        record();
        return BrakmorController::setParamNormalized(id, v);
    }
    ParamValue getParamNormalized(ParamID id) override
    {
        record();
        return BrakmorController::getParamNormalized(id);
    }
    tresult getParamStringByValue(ParamID id, ParamValue v, String128 s) override
    {
        record();
        return BrakmorController::getParamStringByValue(id, v, s);
    }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        record();
        return BrakmorController::getParameterInfo(index, info);
    }
    tresult getMidiControllerAssignment(int32 bus, int16 channel, CtrlNumber cc, ParamID& id) override
    {
        record();
        return BrakmorController::getMidiControllerAssignment(bus, channel, cc, id);
    }
    tresult notify(IMessage* message) override
    {
        record();
        return BrakmorController::notify(message);
    }
};

TEST(Vst2WrapperThreads, TheAudioThreadNeverReachesTheController)
{
    IPtr<CPluginFactory> factory = brakmorFactory(&SpyController::createInstance);

    Vst2TestHost host;
    // loading() points at this host only around create, in the same order the fixture's load uses.
    Vst2TestHost::loading() = &host;
    Vst2Wrapper* wrapper = Vst2Wrapper::create(factory, ProcessorUID, int32_t(BrakmorIdentity::kVst2UniqueId),
                                               &Vst2TestHost::callback);
    Vst2TestHost::loading() = nullptr;
    ASSERT_NE(wrapper, nullptr);
    host.attach(wrapper->getAeffect());
    host.start(44100.0f, 256);
    host.setTransport(true, 128.0);
    AEffect* fx = host.effect;
    int32_t assign = -1;
    for (int32_t i = 0; i < fx->numParams; ++i)
        if (host.text(effGetParamName, i) == "MIDI Assign")
            assign = i;
    ASSERT_GE(assign, 0);
    // Turning the map on and idling here, on the test thread, lets the controller learn CC 21
    // before any block sends it.
    fx->setParameter(fx, assign, 1.0f);
    host.dispatch(effEditIdle);

    std::atomic<bool> done{false};
    gCallsFromAudio = 0;
    std::thread audio([&] {
        gAudioThread = std::this_thread::get_id();
        for (int block = 0; block < 300; ++block) {
            host.sendEvents({{0, 0x90, uint8_t(40 + block % 20), 100},
                             {20, 0xB0, 21, uint8_t(block % 128)},
                             {30, 0xE0, 0, uint8_t(block % 128)},
                             {200, 0x80, uint8_t(40 + block % 20), 0}});
            fx->setParameter(fx, block % fx->numParams, float(block % 7) / 7.0f);
            (void)fx->getParameter(fx, block % fx->numParams);
            host.process(256);
        }
        done = true;
    });
    // Counted after the thread starts, so calls made by the UI loop below are included.
    const int before = gControllerCalls;
    int uiRounds = 0;
    while (!done) {
        host.dispatch(effEditIdle);
        host.text(effGetParamDisplay, uiRounds % fx->numParams);
        fx->setParameter(fx, (uiRounds * 7) % fx->numParams, 0.5f);
        ++uiRounds;
        std::this_thread::yield();
    }
    audio.join();
    host.dispatch(effEditIdle);
    // Shows that the spy was installed and reached, so the zero below means something.
    EXPECT_GT(gControllerCalls - before, 0);
    EXPECT_EQ(gCallsFromAudio, 0);
    host.close();
}

} // namespace
