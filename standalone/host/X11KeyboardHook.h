#pragma once
// The computer keyboard as a note source under X11: raw key events of the whole session
// (XInput 2), whichever window has the focus, turned into the virtual-key codes the host's
// key map uses. Nothing is grabbed: every key still reaches its window.
#include "KeyboardHook.h"
#include "X11RunLoop.h"

#include <bitset>
#include <string>

typedef struct _XDisplay Display;

class StandaloneHost;

class X11KeyboardHook : public KeyboardHook, private VSTGUI::X11::IEventHandler {
public:
    // displayName null: $DISPLAY. The run loop is borrowed and outlives the hook.
    X11KeyboardHook(StandaloneHost& host, VSTGUI::X11::IRunLoop& runLoop, const char* displayName = nullptr);
    ~X11KeyboardHook() override;
    X11KeyboardHook(const X11KeyboardHook&) = delete;
    X11KeyboardHook& operator=(const X11KeyboardHook&) = delete;

    bool install() override;
    void remove() override;

    // The virtual-key code of a key symbol (its unshifted and shifted forms), 0 for none.
    static int virtualKeyOf(unsigned long symbol, unsigned long shiftedSymbol);

private:
    void onEvent() override;

    StandaloneHost& host;
    VSTGUI::X11::IRunLoop& loop;
    std::string displayName;
    Display* display = nullptr;
    int xiOpcode = 0;
    std::bitset<256> altDown; // by key code, so that auto-repeat counts once
};
