#pragma once
// Makes the platform parts of frames and timers. Until another factory is set (the X11 one of
// a plug-in or the standalone program), frames are headless images and timers run on the
// fake clock that tests advance.
#include "CRect.h"
#include "IPlatformFrame.h"
#include "IPlatformTimer.h"

#include <memory>

namespace VSTGUI {

enum class PlatformType { kDefaultNative, kX11EmbedWindowID, kHeadless };

class IPlatformFactory {
public:
    virtual ~IPlatformFactory() = default;
    // size: window pixels. parent: the platform's parent window (may be null). Null when the
    // platform type cannot be served.
    virtual std::unique_ptr<IPlatformFrame> createFrame(IPlatformFrameCallback* frame, const CRect& size, void* parent,
                                                        PlatformType type) = 0;
    virtual std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback* callback) = 0;
};

// Borrowed; null brings back the headless factory.
void setPlatformFactory(IPlatformFactory* factory);
IPlatformFactory& getPlatformFactory();

} // namespace VSTGUI
