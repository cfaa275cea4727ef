// Processor and controller connected directly hold each other; a host that lets both go
// without terminate or disconnect must still see both freed.
#include <gtest/gtest.h>

#include "Brakmor.h"
#include "BrakmorController.h"
#include "MessageTestHost.h"
#include "TempFolder.h"

using namespace msgtest;

namespace {

int destroyed = 0;

struct CountedProcessor : Brakmor {
    ~CountedProcessor() override { ++destroyed; }
};
struct CountedController : BrakmorController {
    ~CountedController() override { ++destroyed; }
};

TEST(PeerLifetime, ComponentsLetGoWhileConnectedAreFreed)
{
    ScopedRegistry registry;
    for (const bool terminateFirst : {false, true}) {
        for (const bool processorFirst : {false, true}) {
            destroyed = 0;
            IPtr<TestHostApplication> host = owned(new TestHostApplication(u"Test Host"));
            IPtr<Brakmor> processor = owned<Brakmor>(new CountedProcessor);
            IPtr<BrakmorController> controller = owned<BrakmorController>(new CountedController);
            ASSERT_EQ(processor->initialize(host->unknownCast()), kResultOk);
            ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
            ASSERT_EQ(processor->connect(controller), kResultOk);
            ASSERT_EQ(controller->connect(processor), kResultOk);
            // Messages still travel both ways.
            processor->onTimer(nullptr);
            if (terminateFirst) {
                processor->terminate();
                controller->terminate();
            }
            if (processorFirst) {
                processor.reset();
                EXPECT_EQ(controller->getPeer(), nullptr);
                controller.reset();
            } else {
                controller.reset();
                EXPECT_EQ(processor->getPeer(), nullptr);
                processor.reset();
            }
            EXPECT_EQ(destroyed, 2) << terminateFirst << processorFirst;
        }
    }
}

// A host's proxy in between is counted as before: it lives as long as the connection.
TEST(PeerLifetime, AProxyIsHeldUntilDisconnected)
{
    ScopedRegistry registry;
    IPtr<Brakmor> processor = owned(new Brakmor);
    IPtr<BrakmorController> controller = owned(new BrakmorController);
    processor->initialize(nullptr);
    controller->initialize(nullptr);
    ProxyConnection* proxy = new ProxyConnection(controller);
    ASSERT_EQ(processor->connect(proxy), kResultOk);
    proxy->release(); // the processor's reference keeps it
    ASSERT_EQ(processor->getPeer(), proxy);
    processor->sendMessageID("nothing");
    EXPECT_EQ(proxy->forwarded.size(), 1u);
    EXPECT_EQ(processor->disconnect(proxy), kResultOk);
    controller->terminate();
    processor->terminate();
}

} // namespace
