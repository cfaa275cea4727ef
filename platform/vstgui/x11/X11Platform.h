#pragma once
// The X11 platform: frames are Xlib windows painted with cairo, timers run on the given run
// loop. One display connection serves every open frame; it opens with the first frame and
// closes with the last, and its descriptor is watched through the run loop only meanwhile.
#include "PlatformFactory.h"
#include "X11RunLoop.h"

#include <map>
#include <string>
#include <utility>

typedef struct _XDisplay Display;
typedef unsigned long XID;
typedef struct _cairo_device cairo_device_t;

namespace VSTGUI::X11 {

class Frame;

// What a desktop knows a program's top-level window by: its title, and the name and class
// that match it to the program's launcher.
struct TopLevelNames {
    std::string title;
    std::string resName;
    std::string resClass;
};

class Platform : public IPlatformFactory, private IEventHandler {
public:
    // runLoop is borrowed and must outlive the platform. displayName null: $DISPLAY.
    explicit Platform(IRunLoop* runLoop, const char* displayName = nullptr);
    ~Platform() override;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // parent: an X11 window id for kX11EmbedWindowID; otherwise a top-level window is made.
    std::unique_ptr<IPlatformFrame> createFrame(IPlatformFrameCallback* frame, const CRect& size, void* parent,
                                                PlatformType type) override;
    std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback* callback) override;

    // Given to every top-level frame opened from here on, before it is mapped; a frame
    // inside another window (a plug-in's in its host) takes none of it.
    void setTopLevelNames(TopLevelNames names) { topLevelNames = std::move(names); }
    const TopLevelNames& getTopLevelNames() const { return topLevelNames; }

    IRunLoop* getRunLoop() const { return runLoop; }
    Display* getDisplay() const { return display; }
    size_t openFrames() const { return frames.size(); }
    // Handles every event the connection holds (the run loop calls it when the fd is readable).
    void processEvents();
    // Has processEvents run soon from the run loop (a paint is due, or events wait in the
    // connection's queue where the descriptor cannot show them).
    void wake();
    // A timer's fire between these two: serial of the connection's next request before it,
    // then what the fire left to do.
    unsigned long requestSerial() const;
    void afterTimer(unsigned long serialBefore);

private:
    friend class Frame;
    void onEvent() override { processEvents(); }
    bool openDisplay();
    void closeDisplay();
    void addFrame(XID window, Frame* frame);
    void removeFrame(XID window);
    Frame* frameOf(XID window) const;
    void keepCairoDevice(cairo_device_t* device);
    void idleAndPaintFrames();
    // False when the last frame closed from inside a handler.
    bool handleEvents();
    bool forEachFrame(void (Frame::*call)());

    struct Waker : IEventHandler {
        explicit Waker(Platform& p) : platform(p) {}
        void onEvent() override { platform.processEvents(); }
        Platform& platform;
    };

    IRunLoop* runLoop;
    Waker waker{*this};
    int wakeFd = -1;
    bool wakePending = false; // written to wakeFd and not read back yet
    std::string displayName;
    TopLevelNames topLevelNames;
    Display* display = nullptr;
    cairo_device_t* cairoDevice = nullptr;
    std::map<XID, Frame*> frames;
};

} // namespace VSTGUI::X11
