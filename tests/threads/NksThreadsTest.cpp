// An NKS host's calls on its own thread and the set-up on the window thread, under
// ThreadSanitizer: the host flag and the engine's switch threshold cross between them.
#include "BrakmorVst2.h"
#include "TempFolder.h"
#include "Vst2TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(NksThreads, TheHostsThreadAndTheSetUpShareTheFlagAndTheThreshold)
{
    ScopedRegistry registry;
    Vst2TestHost host;
    Vst2TestHost::loading() = &host;
    auto* object = new Brakmor(&Vst2TestHost::callback);
    Vst2TestHost::loading() = nullptr;
    host.attach(object->getAeffect());
    host.start();

    std::atomic<bool> asked{false};
    std::thread nksHost([&] {
        int64_t version = 0;
        for (int i = 0; i < 2000; ++i) {
            host.dispatch(effVendorSpecific, 0x4E490020, 0, &version);
            asked.store(true);
            object->getAeffect()->setParameter(object->getAeffect(), kDelay, 0.1f);
        }
    });
    // The window thread's ticks, until the set-up has run.
    while (!asked.load() || !object->isNksHost())
        object->runDeferredNksInit();
    object->runDeferredNksInit();
    nksHost.join();

    object->setParameter(kDelay, 0.1f);
    // Resumed, the object hands the value to the engine at the next block; none comes here.
    object->getOwner().settle();
    EXPECT_EQ(object->getEngine().getParameter(kDelay), 1.0f);
    host.close();
}

} // namespace
