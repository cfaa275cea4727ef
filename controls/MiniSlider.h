#pragma once
// A small horizontal slider with a 6-pixel handle: the fine tune, fine time and pan of a step
// (tag = column) and one setting of the settings page. It reports each change made with the
// mouse through its callback only, never through valueChanged.
#include "CColor.h"
#include "CControl.h"

#include <functional>

class MiniSlider;

using MiniSliderCallback = std::function<void(MiniSlider* slider)>;

class MiniSlider : public VSTGUI::CControl {
public:
    MiniSlider(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);

    void setColor(const VSTGUI::CColor& c) { colour = c; }
    void setTrackColor(const VSTGUI::CColor& c) { trackColour = c; }
    void setHandleColor(const VSTGUI::CColor& c) { handleColour = c; }
    void setCallback(MiniSliderCallback callback) { changeCallback = std::move(callback); }
    const VSTGUI::CRect& getHandleRect() const { return handleRect; }
    const VSTGUI::CColor& getColor() const { return colour; }
    const VSTGUI::CColor& getTrackColor() const { return trackColour; }
    const VSTGUI::CColor& getHandleColor() const { return handleColour; }

    VSTGUI::CView* newCopy() const override { return new MiniSlider(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void setValue(float v) override;

private:
    // Puts the handle's left edge at L (clamped) and takes the value from it.
    void moveHandleTo(int32_t L);
    int32_t minLeft() const;
    int32_t maxLeft() const;
    void report();

    double lastX = 0;
    int32_t handleWidth = 6;
    VSTGUI::CColor colour{255, 255, 255, 255};
    VSTGUI::CColor trackColour{241, 241, 241, 255};
    VSTGUI::CColor handleColour{196, 196, 196, 255};
    VSTGUI::CRect handleRect;
    MiniSliderCallback changeCallback;
};
