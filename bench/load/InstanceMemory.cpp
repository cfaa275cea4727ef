// Resident memory one instance adds, as a host makes it: the module loaded once, then
// processors made through its factory, each set up, activated, one block rendered and its
// state saved (a save makes whatever a save keeps), then as many controllers. One instance
// is made first, so what all instances share is not counted.
//   brakmor_instance_memory [instances]
#include "IAudioProcessor.h"
#include "IComponent.h"
#include "IEditController.h"
#include "IPluginFactory.h"
#include "MemoryStream.h"
#include "RawVst3.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Reads the second field of /proc/self/statm, the resident size in pages, and converts it to
// megabytes with the system page size. For example, 2560 pages of 4096 bytes give 10.00 MB. An
// unreadable file or a failed parse yields 0.
double residentMegabytes()
{
    long size = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0.0;
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Builds one processor as a host would: create it, initialize it with no host context, set it up
// for 512-sample 32-bit realtime blocks at 44100 Hz, activate it, render one stereo block and save
// its state. Each allocation these steps make is then resident before memory is read. Returns null
// at the first step that fails.
IComponent* makeProcessor(IPluginFactory& factory)
{
    using namespace brakmor::test::raw;
    void* obj = nullptr;
    if (factory.createInstance(reinterpret_cast<FIDString>(kProcessorCid.b), IComponent::iid, &obj) != kResultOk ||
        !obj)
        return nullptr;
    auto* component = static_cast<IComponent*>(obj);
    IAudioProcessor* processor = nullptr;
    if (component->initialize(nullptr) != kResultOk ||
        component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) != kResultOk)
        return nullptr;
    constexpr int32 kBlock = 512;
    ProcessSetup setup{kRealtime, kSample32, kBlock, 44100.0};
    if (processor->setupProcessing(setup) != kResultOk || component->setActive(true) != kResultOk)
        return nullptr;
    processor->setProcessing(true);
    std::vector<float> left(kBlock), right(kBlock);
    float* channels[2] = {left.data(), right.data()};
    AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = kBlock;
    data.numOutputs = 1;
    data.outputs = &bus;
    processor->process(data);
    // Drops the reference that the interface query added; the component's own reference keeps the
    // object alive.
    processor->release();
    // The stream is released when state goes out of scope, so only what the instance itself keeps
    // from the save stays counted.
    IPtr<MemoryStream> state = owned(new MemoryStream());
    if (component->getState(state) != kResultOk)
        return nullptr;
    return component;
}

// A controller is only created and initialized with no host context; returns null when either step
// fails.
IEditController* makeController(IPluginFactory& factory)
{
    using namespace brakmor::test::raw;
    void* obj = nullptr;
    if (factory.createInstance(reinterpret_cast<FIDString>(kControllerCid.b), IEditController::iid, &obj) !=
            kResultOk ||
        !obj)
        return nullptr;
    auto* controller = static_cast<IEditController*>(obj);
    return controller->initialize(nullptr) == kResultOk ? controller : nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // Instance count, 32 by default. A zero, negative or unparsable argument becomes 1, which also
    // keeps the divisions below from dividing by zero.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 32;
    void* handle = dlopen(BRAKMOR_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
    auto entry = handle ? reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry")) : nullptr;
    auto factoryOf = handle ? reinterpret_cast<void* (*)()>(dlsym(handle, "GetPluginFactory")) : nullptr;
    if (!entry || !factoryOf || !entry(handle) || !factoryOf()) {
        std::fprintf(stderr, "the module did not load\n");
        return 1;
    }
    auto& factory = *static_cast<IPluginFactory*>(factoryOf());

    // One processor and one controller are made before the first reading. Memory allocated once
    // for all instances therefore falls before start and is not divided among them.
    std::vector<IComponent*> processors{makeProcessor(factory)};
    std::vector<IEditController*> controllers{makeController(factory)};
    const double start = residentMegabytes();
    for (int i = 0; i < count; ++i)
        processors.push_back(makeProcessor(factory));
    const double afterProcessors = residentMegabytes();
    for (int i = 0; i < count; ++i)
        controllers.push_back(makeController(factory));
    const double afterControllers = residentMegabytes();
    // Failed instances are checked only after the readings; any null makes the run fail instead of
    // printing a figure.
    if (std::find(processors.begin(), processors.end(), nullptr) != processors.end() ||
        std::find(controllers.begin(), controllers.end(), nullptr) != controllers.end()) {
        std::fprintf(stderr, "an instance could not be made\n");
        return 1;
    }
    // Each figure is a growth divided by count: with 32 instances, 132.0 MB after the processors
    // against 100.0 MB at start gives 1.00 MB per processor.
    const double processor = (afterProcessors - start) / count;
    const double controller = (afterControllers - afterProcessors) / count;
    std::printf("resident memory per instance (%d instances): processor %.2f MB, controller %.2f MB, "
                "together %.2f MB\n",
                count, processor, controller, processor + controller);
    for (IEditController* c : controllers) {
        c->terminate();
        c->release();
    }
    for (IComponent* p : processors) {
        p->setActive(false);
        p->terminate();
        p->release();
    }
    return 0;
}
