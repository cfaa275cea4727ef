// What the processor, the controller and the module's VST 2 form hand a host as their state,
// byte for byte, after taking one fixed state.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>

#include "Brakmor.h"
#include "BrakmorController.h"
#include "ControllerState.h"
#include "FormatGoldens.h"
#include "IBStreamer.h"
#include "MemoryStream.h"
#include "ModuleRunLoop.h"
#include "ProcessorState.h"
#include "ProcessorStateStream.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "Vst2TestHost.h"

namespace {

using namespace Steinberg;
using Steinberg::Vst::Brakmor;
using Steinberg::Vst::BrakmorController;

// Copies the whole buffer, getSize bytes from the data pointer, whatever the stream's current seek
// position.
std::vector<uint8_t> bytesOf(const MemoryStream& s)
{
    const auto* p = reinterpret_cast<const uint8_t*>(s.getData());
    return std::vector<uint8_t>(p, p + s.getSize());
}

IPtr<MemoryStream> streamOf(const std::vector<uint8_t>& b)
{
    // Wraps the bytes in a new stream held by the returned pointer, so each setState call reads
    // its own stream from the start.
    return owned(new MemoryStream(b.data(), TSize(b.size())));
}

class FormatGoldens : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME and XDG_DATA_HOME point at empty temporary folders; config and dataFolder
    // are declared before the ScopedEnv members, so they exist when their paths are read here.
    FormatGoldens()
        : configHome("XDG_CONFIG_HOME", config.path().c_str()), dataHome("XDG_DATA_HOME", dataFolder.path().c_str())
    {
    }
    void SetUp() override
    {
        // The fixed input is built anew for each test: a shaped engine plus the fixed random
        // flags, saved as component state.
        BrakmorSynth synth;
        formats::shapeEngine(synth);
        // Only randomFlags is set in this ProcessorStateData before it is applied; every other
        // field keeps its default.
        ProcessorStateData flagsOnly;
        flagsOnly.randomFlags = formats::kRandomFlags;
        applyProcessorState(synth, flagsOnly);
        auto state = owned(new MemoryStream);
        ASSERT_TRUE(saveComponentState(synth.savedState(), state));
        componentState = bytesOf(*state);
        auto hidden = owned(new MemoryStream);
        // Controller state is written little-endian, from the fixed hidden bytes and their count.
        IBStreamer out(hidden, kLittleEndian);
        ASSERT_TRUE(writeControllerState(out, formats::kHidden.data(), int(formats::kHidden.size())));
        controllerState = bytesOf(*hidden);
    }

    // No user settings or default pattern of the machine, in this process or the module.
    ScopedRegistry registry;
    TempFolder config, dataFolder;
    ScopedEnv configHome, dataHome;
    std::vector<uint8_t> componentState, controllerState;
};

TEST_F(FormatGoldens, ProcessorAndControllerGetState)
{
    // The processor takes the fixed state and must hand back exactly the stored golden bytes.
    IPtr<Brakmor> processor = owned(new Brakmor);
    ASSERT_EQ(processor->initialize(nullptr), kResultOk);
    ASSERT_EQ(processor->setState(streamOf(componentState)), kResultOk);
    auto got = owned(new MemoryStream);
    ASSERT_EQ(processor->getState(got), kResultOk);
    formats::expectFormat("vst3-processor-state.bin", bytesOf(*got));
    processor->terminate();

    IPtr<BrakmorController> controller = owned(new BrakmorController);
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    // The controller takes the component state first, then its own state; its getState must match
    // its own golden file.
    ASSERT_EQ(controller->setComponentState(streamOf(componentState)), kResultOk);
    ASSERT_EQ(controller->setState(streamOf(controllerState)), kResultOk);
    auto own = owned(new MemoryStream);
    ASSERT_EQ(controller->getState(own), kResultOk);
    formats::expectFormat("vst3-controller-state.bin", bytesOf(*own));
    controller->terminate();
    ModuleRunLoop::instance().reset();
}

// The built module as a VST 2 host loads it: its bank and program chunks.
TEST_F(FormatGoldens, Vst2FormChunks)
{
    // RTLD_LOCAL keeps the module's symbols from being used to resolve later loads.
    void* handle = dlopen(BRAKMOR_VST3_MODULE, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using Entry = AEffect* (*)(audioMasterCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "VSTPluginMain"));
    ASSERT_NE(entry, nullptr);
    {
        Vst2TestHost host;
        // loading() points at this host only while the entry point runs, so callbacks made during
        // creation, before attach has the effect, can find their host.
        Vst2TestHost::loading() = &host;
        host.attach(entry(&Vst2TestHost::callback));
        Vst2TestHost::loading() = nullptr;
        ASSERT_NE(host.effect, nullptr);
        host.start();

        // The wrapper's header as a fresh instance writes it, around the fixed states.
        void* data = nullptr;
        // A fresh instance's chunk supplies the wrapper's first 8 bytes, kept as the header of the
        // chunk built below.
        const auto freshSize = int32_t(host.dispatch(effGetChunk, 0, 0, &data));
        ASSERT_GE(freshSize, 8);
        std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 8);
        // Each part goes in as a 4-byte length in the machine's byte order, then its bytes: a
        // 100-byte state adds 104 bytes.
        auto putSized = [&chunk](const std::vector<uint8_t>& part) {
            const auto n = int32_t(part.size());
            uint8_t raw[4];
            std::memcpy(raw, &n, 4);
            chunk.insert(chunk.end(), raw, raw + 4);
            chunk.insert(chunk.end(), part.begin(), part.end());
        };
        putSized(componentState);
        putSized(controllerState);
        // The built chunk is set as a bank chunk (index 0) with its full size; 1 means the wrapper
        // accepted it.
        ASSERT_EQ(host.dispatch(effSetChunk, 0, intptr_t(chunk.size()), chunk.data()), 1);
        // One 256-sample block runs before the chunks are read back.
        host.process(256);

        // isProgram 0 asks for the bank chunk and 1 for the program chunk; each is compared with
        // its own golden file.
        for (int32_t isProgram : {0, 1}) {
            data = nullptr;
            const auto size = int32_t(host.dispatch(effGetChunk, isProgram, 0, &data));
            ASSERT_GT(size, 0);
            formats::expectFormat(isProgram ? "vst2-form-program-chunk.bin" : "vst2-form-bank-chunk.bin",
                                  std::vector<uint8_t>(static_cast<uint8_t*>(data),
                                                       static_cast<uint8_t*>(data) + size));
        }
        host.close();
    }
    // dlclose comes after the host's scope has ended, so the effect is closed before its code is
    // unloaded.
    dlclose(handle);
}

} // namespace
