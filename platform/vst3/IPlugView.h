/*
 * Declares the editor view a plug-in hands to the host, the frame through which the view asks to
 * be resized, content scaling, and the Linux run loop where the view registers file descriptors
 * and timers. On Linux the view is embedded in an X11 window passed by ID, named by
 * kPlatformTypeX11EmbedWindowID.
 */
#pragma once
// The editor view, its frame, and the host's user-interface run loop on Linux.
#include "FUnknown.h"

namespace Steinberg {

struct ViewRect {
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;

    // Width and height follow from the edges: left 10 and right 110 give a width of 100.
    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

inline constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

class IPlugFrame;

class IPlugView : public FUnknown {
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    // The rect may be adjusted in place to a size the view accepts.
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

    BRAKMOR_DECLARE_IID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
};

class IPlugFrame : public FUnknown {
public:
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

    BRAKMOR_DECLARE_IID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
};

class IPlugViewContentScaleSupport : public FUnknown {
public:
    using ScaleFactor = float;
    virtual tresult setContentScaleFactor(ScaleFactor factor) = 0;

    BRAKMOR_DECLARE_IID(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
};

namespace Linux {

class IEventHandler : public FUnknown {
public:
    // Called with the ready descriptor that the handler was registered for.
    virtual void onFDIsSet(FileDescriptor fd) = 0;

    BRAKMOR_DECLARE_IID(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
};

class ITimerHandler : public FUnknown {
public:
    virtual void onTimer() = 0;

    BRAKMOR_DECLARE_IID(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
};

class IRunLoop : public FUnknown {
public:
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    // The handler's onTimer runs every given number of milliseconds until it is unregistered.
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;

    BRAKMOR_DECLARE_IID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
};

} // namespace Linux

} // namespace Steinberg

#include <cstddef>
// Four int32 edges in the order left, top, right, bottom, 16 bytes in all.
static_assert(sizeof(Steinberg::ViewRect) == 16 && alignof(Steinberg::ViewRect) == 4);
static_assert(offsetof(Steinberg::ViewRect, top) == 4);
static_assert(offsetof(Steinberg::ViewRect, right) == 8);
static_assert(offsetof(Steinberg::ViewRect, bottom) == 12);
