// The VST 2 wrapper under ThreadSanitizer: a host's audio thread and its user-interface
// thread call at once, around a small plug-in of the test's own.
#include <gtest/gtest.h>

#include "AudioEffect.h"
#include "EditController.h"
#include "PluginFactory.h"
#include "Vst3ClassInfo.h"
#include "Vst2MidiList.h"
#include "Vst2Wrapper.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Both IDs are registered with the factory below; the processor names the controller through
// setControllerClass, which is how the wrapper pairs them.
const TUID kProcessorCid = {'t', 'e', 's', 't', 'p', 'r', 'o', 'c', 0, 0, 0, 0, 0, 0, 0, 1};
const TUID kControllerCid = {'t', 'e', 's', 't', 'c', 't', 'r', 'l', 0, 0, 0, 0, 0, 0, 0, 2};
// The wrapper has to expose exactly this many parameters; the last one, ID 7, is the one the
// processor writes back.
constexpr int kParams = 8;

// Echoes every note and reports parameter 7 as the last value of parameter 0.
class EchoProcessor : public Steinberg::Vst::AudioEffect {
public:
    EchoProcessor() { setControllerClass(kControllerCid); }
    static FUnknown* createInstance(void*) { return static_cast<IAudioProcessor*>(new EchoProcessor); }

    tresult initialize(FUnknown* context) override
    {
        const tresult r = Steinberg::Vst::AudioEffect::initialize(context);
        addAudioOutput(u"Out", SpeakerArr::kStereo);
        addEventInput(u"In", 16);
        addEventOutput(u"Out", 16);
        return r;
    }
    tresult setState(IBStream*) override { return kResultOk; }
    tresult getState(IBStream*) override { return kResultOk; }
    // For each changed parameter only the queue's last point counts, so points 0.2 at offset 0 and
    // 0.4 at offset 64 leave values[id] at 0.4.
    tresult process(ProcessData& data) override
    {
        if (data.inputParameterChanges)
            for (int32 i = 0; i < data.inputParameterChanges->getParameterCount(); ++i) {
                IParamValueQueue* q = data.inputParameterChanges->getParameterData(i);
                int32 offset = 0;
                ParamValue v = 0;
                if (q && q->getPointCount() > 0 && q->getPoint(q->getPointCount() - 1, offset, v) == kResultOk)
                    values[q->getParameterId()] = v;
            }
        // Every incoming note is copied to the output, so the wrapper has to hand events back to
        // the host through audioMasterProcessEvents on the audio thread.
        if (data.inputEvents && data.outputEvents)
            for (int32 i = 0; i < data.inputEvents->getEventCount(); ++i) {
                Event e{};
                if (data.inputEvents->getEvent(i, e) == kResultOk)
                    data.outputEvents->addEvent(e);
            }
        // Each block reports parameter 7 at offset 0 with parameter 0's value; the wrapper turns
        // this into audioMasterAutomate, which the test requires to happen at least once.
        if (data.outputParameterChanges) {
            int32 index = 0;
            if (IParamValueQueue* q = data.outputParameterChanges->addParameterData(kParams - 1, index))
                q->addPoint(0, values[0], index);
        }
        // Every output sample is parameter 1's value; 0.5 fills both channels with 0.5.
        for (int32 c = 0; c < data.outputs[0].numChannels; ++c)
            for (int32 s = 0; s < data.numSamples; ++s)
                data.outputs[0].channelBuffers32[c][s] = float(values[1]);
        return kResultOk;
    }

private:
    ParamValue values[kParams] = {};
};

// Set by the audio thread when it starts; until then it holds a default id that matches no running
// thread.
std::atomic<std::thread::id> gAudioThread;
std::atomic<int> gCallsFromAudio{0};

// Each overridden entry point calls check(), so any controller call the wrapper makes on the audio
// thread is counted, and the test expects that count to stay zero.
class PlainController : public EditController, public IMidiMapping {
public:
    static FUnknown* createInstance(void*) { return static_cast<IEditController*>(new PlainController); }

    tresult initialize(FUnknown* context) override
    {
        const tresult r = EditController::initialize(context);
        for (int i = 0; i < kParams; ++i)
            parameters.addParameter(u"P", nullptr, 0, 0.0, ParameterInfo::kCanAutomate, i);
        return r;
    }
    tresult setParamNormalized(ParamID id, ParamValue v) override
    {
        check();
        const tresult r = EditController::setParamNormalized(id, v);
        // Moving parameter 2 changes the CC mapping and makes a restart request; moving parameter
        // 3 makes the controller edit parameter 4 itself. Both happen inside a host's
        // setParameter.
        if (id == 2)
            restartComponent(kMidiCCAssignmentChanged);
        if (id == 3)
            performEdit(4, v); // an edit of the controller's own, as a pattern trigger makes
        return r;
    }
    tresult getParamStringByValue(ParamID id, ParamValue v, String128 s) override
    {
        check();
        return EditController::getParamStringByValue(id, v, s);
    }
    tresult getMidiControllerAssignment(int32, int16, CtrlNumber cc, ParamID& id) override
    {
        check();
        // CC 21 maps to parameter 5 only while parameter 2 is at least 0.5. The user-interface
        // loop sets parameter 2 to 0, 0.5 or 1 in turn while the audio thread sends CC 21 in every
        // block, so the mapping keeps changing under the audio thread.
        if (cc != 21 || getParamNormalized(2) < 0.5)
            return kResultFalse;
        id = 5;
        return kResultOk;
    }
    static void check()
    {
        if (std::this_thread::get_id() == gAudioThread.load())
            ++gCallsFromAudio;
    }

    REFCOUNT_METHODS(EditController)
    DEFINE_INTERFACES
    DEF_INTERFACE(IMidiMapping)
    END_DEFINE_INTERFACES(EditController)
};

std::atomic<int> gAutomations{0};

// Counts automation reports and accepts event output only when a list pointer is given.
intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterAutomate:
        ++gAutomations;
        return 0;
    case audioMasterProcessEvents:
        return ptr ? 1 : 0;
    default:
        return 0;
    }
}

// The audio thread plays 2000 blocks while the calling thread, acting as the user-interface
// thread, loops until it sees done.
TEST(Vst2WrapperStress, AudioAndUserInterfaceThreadsShareOnlyAtomics)
{
    PFactoryInfo vendor{};
    IPtr<CPluginFactory> factory = owned(new CPluginFactory(vendor));
    factory->registerClass(classInfo(kProcessorCid, kVstAudioEffectClass, "Echo"), &EchoProcessor::createInstance);
    factory->registerClass(classInfo(kControllerCid, kVstComponentControllerClass, "Echo"),
                           &PlainController::createInstance);

    Vst2Wrapper* wrapper = Vst2Wrapper::create(factory, kProcessorCid, 1234, &host);
    ASSERT_NE(wrapper, nullptr);
    AEffect* fx = wrapper->getAeffect();
    ASSERT_EQ(fx->numParams, kParams);
    fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0.0f);
    fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    fx->dispatcher(fx, effSetBlockSize, 0, 128, nullptr, 0.0f);
    fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);

    std::atomic<bool> done{false};
    std::thread audio([&] {
        gAudioThread = std::this_thread::get_id();
        std::vector<float> left(128), right(128);
        float* outs[2] = {left.data(), right.data()};
        Vst2MidiList notes(3);
        for (int block = 0; block < 2000; ++block) {
            notes.set(0, 0x90, uint8_t(block % 128), 100);
            notes.set(1, 0xB0, 21, uint8_t(block % 128));
            notes.set(2, 0x80, uint8_t(block % 128));
            fx->dispatcher(fx, effProcessEvents, 0, 0, notes.vstEvents(), 0.0f);
            // Cycles through all eight parameters; block 13, for example, sets parameter 5 to 0.3.
            fx->setParameter(fx, block % kParams, float(block % 10) / 10.0f);
            (void)fx->getParameter(fx, (block + 3) % kParams);
            fx->processReplacing(fx, nullptr, outs, 128);
        }
        done = true;
    });
    int round = 0;
    while (!done) {
        char text[256] = {};
        fx->dispatcher(fx, effEditIdle, 0, 0, nullptr, 0.0f);
        fx->dispatcher(fx, effGetParamDisplay, round % kParams, 0, text, 0.0f);
        // Sets only parameters 0 to 3, to 0, 0.5 or 1.0 in turn, and reads parameter 7, the one
        // the processor reports.
        fx->setParameter(fx, round % 4, float(round % 3) / 2.0f);
        (void)fx->getParameter(fx, kParams - 1);
        ++round;
    }
    audio.join();
    fx->dispatcher(fx, effEditIdle, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(gCallsFromAudio, 0);
    EXPECT_GT(gAutomations, 0);
    fx->dispatcher(fx, effMainsChanged, 0, 0, nullptr, 0.0f);
    fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
}

} // namespace
