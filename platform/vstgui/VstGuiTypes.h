#pragma once
// Scalar types and small enumerations shared by every part of the GUI layer.
#include <cstdint>

namespace VSTGUI {

using CCoord = double;
using UTF8StringPtr = const char*;
using IdStringPtr = const char*;

enum CMessageResult { kMessageUnknown = 0, kMessageNotified = 1 };

// Answers of the mouse handlers; the container and the frame act on them.
enum CMouseEventResult {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled,
    kMouseEventNotHandled,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
    kMouseMoveEventHandledButDontNeedMoreEvents,
};

enum CMouseWheelAxis { kMouseWheelAxisX = 0, kMouseWheelAxisY };

enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

enum CDrawStyle { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };

enum CDrawModeFlags : uint32_t { kAliasing = 0, kAntiAliasing = 1 };

class CDrawMode {
public:
    constexpr CDrawMode(uint32_t m = kAliasing) : mode(m) {}
    constexpr uint32_t modeIgnoringIntegralMode() const { return mode; }
    constexpr bool operator==(const CDrawMode& o) const { return mode == o.mode; }

private:
    uint32_t mode;
};

// Font styles; they combine as bits.
enum CTxtFace { kNormalFace = 0, kBoldFace = 1 << 1, kItalicFace = 1 << 2, kUnderlineFace = 1 << 3 };

} // namespace VSTGUI
