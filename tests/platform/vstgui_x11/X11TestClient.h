#pragma once
// The tests' own X11 client: parent windows to embed frames in, synthetic input through
// XTest, and screenshots of windows read back from the server.
#include "CColor.h"

#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef unsigned long XID;

namespace brakmor::test {

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB

    VSTGUI::CColor at(int x, int y) const;
    bool writePNG(const std::string& path) const;
};

class X11TestClient {
public:
    explicit X11TestClient(const std::string& displayName);
    ~X11TestClient();
    X11TestClient(const X11TestClient&) = delete;
    X11TestClient& operator=(const X11TestClient&) = delete;

    bool isOpen() const { return display != nullptr; }
    Display* getDisplay() const { return display; }
    XID root() const;
    // A mapped window (a top-level one without parent), filled with the colour.
    XID makeWindow(int x, int y, int w, int h, XID parent = 0, uint32_t rgb = 0x202020);
    std::vector<XID> children(XID window) const;
    // Destroys a window made here, as a host destroys the window it gave an editor.
    void destroyWindow(XID window);
    bool size(XID window, int& w, int& h) const;
    // Another client's map request may still wait on the server while ours is served, and
    // reading a window not yet shown is an X error, which ends the process.
    bool viewable(XID window) const;
    // Root coordinates of the window's top-left corner.
    bool origin(XID window, int& x, int& y) const;
    // A property of the window as a desktop reads it: its type's name and its bytes (8-bit
    // data), or its first 32-bit value as the text of a number; empty when it is not set.
    struct Property {
        std::string type;
        std::string value;
    };
    Property property(XID window, const char* name) const;

    void moveTo(int rootX, int rootY);
    void press(unsigned button = 1);
    void release(unsigned button = 1);
    void key(unsigned long keysym);
    void sync();
    // Asks the window's owner to close it, as a window manager's close button does.
    void closeWindow(XID window);

    Screenshot grab(XID window) const;

private:
    Display* display = nullptr;
    std::vector<XID> windows;
};

// A path in the tests' output folder, which is made when missing.
std::string outputPath(const std::string& name);

} // namespace brakmor::test
