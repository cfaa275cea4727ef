#pragma once
// A private X server, a poll loop and the X11 platform set as the GUI layer's factory, with a
// test client on the same server.
#include "PollRunLoop.h"
#include "X11Platform.h"
#include "X11TestClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace brakmor::test {

class X11Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        XvfbServer* server = XvfbServer::shared();
        if (!server)
            GTEST_SKIP() << "no X server for window tests: " << XvfbServer::why();
        client = std::make_unique<X11TestClient>(server->display());
        ASSERT_TRUE(client->isOpen());
        platform = std::make_unique<VSTGUI::X11::Platform>(&loop, server->display().c_str());
        VSTGUI::setPlatformFactory(platform.get());
    }
    void TearDown() override { VSTGUI::setPlatformFactory(nullptr); }

    // Runs the loop (and whatever the client needs) until the condition holds.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 3000, const std::function<void()>& clientPump = {})
    {
        return loop.runUntil(
            [&] {
                client->sync();
                if (clientPump)
                    clientPump();
                return done();
            },
            timeoutMs);
    }
    void runFor(int ms, const std::function<void()>& clientPump = {})
    {
        runUntil([] { return false; }, ms, clientPump);
    }

    VSTGUI::X11::PollRunLoop loop;
    std::unique_ptr<X11TestClient> client;
    std::unique_ptr<VSTGUI::X11::Platform> platform;
};

} // namespace brakmor::test
