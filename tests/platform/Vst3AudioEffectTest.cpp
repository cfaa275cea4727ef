// AudioEffect and Component: bus lists, arrangements, set-up, interfaces.
#include "AudioEffect.h"
#include "IEditController.h"
#include "Vst3RawCall.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Gives the effect one stereo audio output, no audio input, a 16-channel event input and a
// 1-channel aux event output with flags 0. This lets the tests check both a default-active main
// bus and a bus that is not.
class Effect : public AudioEffect {
public:
    Effect()
    {
        addAudioOutput(u"Out", SpeakerArr::kStereo);
        addEventInput(u"Events In", 16);
        addEventOutput(u"Events Out", 1, kAux, 0);
    }
    // Exposes the protected processSetup so the tests can see what setupProcessing kept or
    // refused.
    const ProcessSetup& setup() const { return processSetup; }
};

TEST(Vst3AudioEffect, BusInfoAndActivation)
{
    IPtr<Effect> effect = owned(new Effect);
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 1);
    // Media type 7 names no bus list, so its count is 0 rather than an error.
    EXPECT_EQ(effect->getBusCount(7, kInput), 0);

    BusInfo info{};
    ASSERT_EQ(effect->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, kOutput);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(std::u16string(info.name), u"Out");
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, BusInfo::kDefaultActive);

    ASSERT_EQ(effect->getBusInfo(kEvent, kOutput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(info.busType, kAux);
    EXPECT_EQ(info.flags, 0u);

    // Only index 0 exists in each list, so 1 and -1 both fall outside it.
    EXPECT_EQ(effect->getBusInfo(kAudio, kOutput, 1, info), kInvalidArgument);
    EXPECT_EQ(effect->getBusInfo(kAudio, kOutput, -1, info), kInvalidArgument);
    EXPECT_EQ(effect->activateBus(kAudio, kOutput, 0, 1), kResultTrue);
    EXPECT_TRUE(effect->getAudioOutput(0)->isActive());
    EXPECT_EQ(effect->activateBus(kEvent, kInput, 3, 1), kInvalidArgument);

    // terminate empties every bus list, so the counts read 0 afterwards.
    effect->terminate();
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 0);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 0);
}

TEST(Vst3AudioEffect, ArrangementsAndSampleSizes)
{
    IPtr<Effect> effect = owned(new Effect);
    SpeakerArrangement mono = SpeakerArr::kMono;
    // One mono arrangement for the one output bus is accepted and reads back through
    // getBusArrangement.
    EXPECT_EQ(effect->setBusArrangements(nullptr, 0, &mono, 1), kResultTrue);
    SpeakerArrangement arr = 0;
    EXPECT_EQ(effect->getBusArrangement(kOutput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kMono);
    SpeakerArrangement two[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    // The call answers kResultFalse for two outputs on one output bus, or for any input when there
    // is no audio input bus. Only a negative count is an invalid argument.
    EXPECT_EQ(effect->setBusArrangements(nullptr, 0, two, 2), kResultFalse);
    EXPECT_EQ(effect->setBusArrangements(two, 1, two, 1), kResultFalse);
    EXPECT_EQ(effect->setBusArrangements(nullptr, -1, two, 1), kInvalidArgument);
    EXPECT_EQ(effect->getBusArrangement(kInput, 0, arr), kInvalidArgument);

    EXPECT_EQ(effect->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(effect->canProcessSampleSize(kSample64), kResultFalse);
    // Before any setupProcessing call, the defaults are 1024 samples per block at 44100 Hz.
    EXPECT_EQ(effect->setup().maxSamplesPerBlock, 1024);
    EXPECT_EQ(effect->setup().sampleRate, 44100.0);
    ProcessSetup wide{kOffline, kSample64, 64, 96000.0};
    // A 64-bit setup is refused as a whole: the sample rate stays 44100 rather than taking 96000.
    EXPECT_EQ(effect->setupProcessing(wide), kResultFalse);
    EXPECT_EQ(effect->setup().sampleRate, 44100.0);
    ProcessSetup ok{kOffline, kSample32, 64, 96000.0};
    EXPECT_EQ(effect->setupProcessing(ok), kResultOk);
    EXPECT_EQ(effect->setup().maxSamplesPerBlock, 64);
    EXPECT_EQ(effect->setProcessing(1), kNotImplemented);
    EXPECT_EQ(effect->getLatencySamples(), 0u);
    EXPECT_EQ(effect->getTailSamples(), kNoTail);
}

TEST(Vst3AudioEffect, ControllerClassIsReportedOnceSet)
{
    IPtr<Effect> effect = owned(new Effect);
    TUID out = {};
    // Until setControllerClass runs there is no id to report, so the call answers kResultFalse.
    EXPECT_EQ(effect->getControllerClassId(out), kResultFalse);
    const TUID cid = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'};
    effect->setControllerClass(cid);
    EXPECT_EQ(effect->getControllerClassId(out), kResultTrue);
    EXPECT_TRUE(iidEqual(out, cid));
}

TEST(Vst3AudioEffect, EveryInterfaceOfTheProcessorAnswersWithOneIdentity)
{
    IPtr<Effect> effect = owned(new Effect);
    const InterfaceID ids[] = {IAudioProcessor::iid,  IProcessContextRequirements::iid,
                               IComponent::iid,       IPluginBase::iid,
                               IConnectionPoint::iid, FUnknown::iid};
    FUnknown* identity = nullptr;
    // Asking any face for FUnknown must give the same pointer, so a host can tell that all faces
    // belong to one object.
    for (const InterfaceID& id : ids) {
        void* face = nullptr;
        ASSERT_EQ(effect->queryInterface(id, &face), kResultOk);
        FUnknown* unknown = nullptr;
        static_cast<FUnknown*>(face)->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&unknown));
        if (!identity)
            identity = unknown;
        EXPECT_EQ(unknown, identity);
        // Each successful query added a reference. Both are released, so the count returns to the
        // one held by effect.
        unknown->release();
        static_cast<FUnknown*>(face)->release();
    }
    EXPECT_EQ(effect->getRefCount(), 1u);
    void* none = reinterpret_cast<void*>(1);
    // An unsupported interface must also null the out pointer, which is why the out pointer starts
    // non-null.
    EXPECT_EQ(effect->queryInterface(IUnitInfo::iid, &none), kNoInterface);
    EXPECT_EQ(none, nullptr);

    // The processor face: slot 5 is canProcessSampleSize.
    void* processor = static_cast<IAudioProcessor*>(effect.get());
    // The call goes through the face's table by slot number, as a host's would, so a method
    // declared out of order fails here even when a named call passes.
    EXPECT_EQ((callSlot<tresult, int32>(processor, 5, kSample64)), kResultFalse);
    EXPECT_EQ((callSlot<tresult, int32>(processor, 5, kSample32)), kResultTrue);
    // The component face: slot 7 is getBusCount.
    void* component = static_cast<IComponent*>(effect.get());
    EXPECT_EQ((callSlot<int32, int32, int32>(component, 7, kEvent, kInput)), 1);
}

} // namespace
