#pragma once
// A private X server (Xvfb) for the tests that need real windows: started once per test
// program on a free display, stopped when the program ends.
#include <string>

namespace brakmor::test {

class XvfbServer {
public:
    // The running server, or null when Xvfb is not installed or did not start (why() tells).
    static XvfbServer* shared();
    static const std::string& why();
    // shared(), made the display ($DISPLAY) that a plug-in loaded by the test opens.
    static XvfbServer* sharedForPlugins();

    // ":N", for XOpenDisplay.
    const std::string& display() const { return name; }

    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

private:
    friend class XvfbStarter;
    int pid = -1;
    std::string name;
};

} // namespace brakmor::test
