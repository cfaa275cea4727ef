// The once-per-object NKS set-up on the process-wide timer. The timer belongs to the first
// object the process makes, so this runs in a process of its own (ctest gives it one).
#include "BrakmorNksMap.h"
#include "HeadlessClock.h"
#include "StandaloneRig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int32_t kMapCall = 0x4B490022;

std::unique_ptr<StandaloneRig> nksObject(bool hostTakesCallbacks)
{
    auto rig = std::make_unique<StandaloneRig>(false);
    if (hostTakesCallbacks)
        rig->host.hostCanDo = {"NIMKPIVendorSpecificCallbacks"};
    rig->host.start();
    return rig;
}

void askVersion(StandaloneRig& rig)
{
    int64_t version = 0;
    ASSERT_EQ(rig.host.dispatch(effVendorSpecific, 0x4E490020, 0, &version), 1);
}

void resumeAgain(StandaloneRig& rig)
{
    rig.host.dispatch(effMainsChanged, 0, 0);
    rig.host.dispatch(effMainsChanged, 0, 1);
}

bool delayOnAt(StandaloneRig& rig, float value)
{
    rig.host.dispatch(effMainsChanged, 0, 1);
    rig.object->setParameter(kDelay, value);
    // Resumed, the object hands the value to the engine at the next block; no block comes here.
    rig.object->getOwner().settle();
    return rig.engine().getParameter(kDelay) == 1.0f;
}

// Where the python check of the map's contents finds the bytes the host received, when the
// run that feeds it names a file.
void keepForTheDecoder(const std::vector<uint8_t>& bytes)
{
    const char* path = std::getenv("BRAKMOR_NKS_MAP_FILE");
    if (!path)
        return;
    if (std::FILE* f = std::fopen(path, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

TEST(NksSetUp, TheFirstObjectsTimerSendsEachNksHostTheMapOnceAndLowersTheSwitchThreshold)
{
    if (Brakmor::instancesCreated() != 0)
        GTEST_SKIP() << "needs a process of its own";

    // The version asked only after the first resume: no timer until the next resume.
    auto first = nksObject(true);
    EXPECT_FALSE(Brakmor::nksTimerRunning());
    askVersion(*first);
    EXPECT_TRUE(first->object->isNksHost());
    VSTGUI::HeadlessClock::advance(100);
    EXPECT_FALSE(Brakmor::nksTimerRunning());
    EXPECT_TRUE(first->host.vendorCalls.empty());
    EXPECT_FALSE(delayOnAt(*first, 0.1f));

    resumeAgain(*first);
    ASSERT_TRUE(Brakmor::nksTimerRunning());
    VSTGUI::HeadlessClock::advance(20);
    ASSERT_EQ(first->host.vendorCalls.size(), 1u);
    const auto& call = first->host.vendorCalls[0];
    EXPECT_EQ(call.index, kMapCall);
    EXPECT_EQ(call.value, 1010);
    EXPECT_EQ(call.data, nksControllerMap());
    keepForTheDecoder(call.data);
    EXPECT_TRUE(delayOnAt(*first, 0.1f));
    EXPECT_FALSE(delayOnAt(*first, 0.05f));

    // Later objects ride on the same timer; an object whose host asked nothing is left alone.
    auto second = nksObject(true);
    auto third = nksObject(false);
    auto plain = nksObject(true);
    askVersion(*second);
    askVersion(*third);
    VSTGUI::HeadlessClock::advance(200);
    EXPECT_EQ(first->host.vendorCalls.size(), 1u);
    ASSERT_EQ(second->host.vendorCalls.size(), 1u);
    EXPECT_EQ(second->host.vendorCalls[0].data, nksControllerMap());
    // A host that does not take the callbacks gets no map, but the set-up is done all the same.
    EXPECT_TRUE(third->host.vendorCalls.empty());
    EXPECT_TRUE(delayOnAt(*third, 0.1f));
    EXPECT_TRUE(plain->host.vendorCalls.empty());
    EXPECT_FALSE(delayOnAt(*plain, 0.1f));

    // The timer goes with the last object alive, whichever that is.
    first.reset();
    EXPECT_TRUE(Brakmor::nksTimerRunning());
    VSTGUI::HeadlessClock::advance(40);
    second.reset();
    third.reset();
    EXPECT_TRUE(Brakmor::nksTimerRunning());
    plain.reset();
    EXPECT_FALSE(Brakmor::nksTimerRunning());
    EXPECT_EQ(VSTGUI::HeadlessClock::runningTimers(), 0u);
}

} // namespace
