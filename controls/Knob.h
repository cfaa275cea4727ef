#pragma once
// A film-strip knob for a continuous parameter: drag up or down (128 pixels for the whole range,
// 1024 with Shift), the wheel moves one step, Ctrl+click or a double-click restores the default.
#include "BitmapRef.h"
#include "CControl.h"

class Knob : public VSTGUI::CControl {
public:
    Knob(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag, VSTGUI::CBitmap* filmStrip);
    Knob(const Knob& knob);
    Knob& operator=(const Knob&) = delete;

    VSTGUI::CView* newCopy() const override { return new Knob(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    void setValue(float x) override;
    void setDefaultValue(float x) override;

    // A new strip for another skin; the geometry follows it. No redraw.
    void setFilmStrip(VSTGUI::CBitmap* strip);

    VSTGUI::CBitmap* getFilmStrip() const { return filmStrip; }
    int32_t getFrameIndex() const { return frame; }
    int32_t getLastFrame() const { return lastFrame; }
    int32_t getFrameSize() const { return frameSize; }
    double getPosition() const { return position; }

private:
    void updateFrame();
    void report();

    BitmapRef filmStrip;
    int32_t lastFrame = 0;
    int32_t frame = 0;
    int32_t frameSize = 64;
    int32_t lastY = 0;
    int32_t steps = 100;
    double position = 0;
    double dragScale = 100.0 / 128.0;
    float shownValue = 0.f;
    float lastReported = -1.f;
};
