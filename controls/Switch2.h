/*
 * Declares the switch: pick holds the logic shared by press and drag, and lastPosition, kept apart
 * from position, remembers what the mouse last picked so a drag reports only on a change.
 */
#pragma once
// A self-drawn vertical selector of four positions for the sync type; the top is position 0.
#include "CControl.h"

class Switch2 : public VSTGUI::CControl {
public:
    // The tag is fixed; the constructor passes it to CControl.
    static constexpr int32_t kSyncTypeTag = 26;

    Switch2(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener);

    VSTGUI::CView* newCopy() const override { return new Switch2(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void setValue(float x) override;

    int32_t getPosition() const { return position; }

private:
    VSTGUI::CMouseEventResult pick(const VSTGUI::CPoint& where, bool isMove);
    double segmentHeight() const { return getHeight() / positions; }

    int32_t positions = 4;
    int32_t position = 0;
    // Starts at -1 so the first press reports, even on the current position.
    int32_t lastPosition = -1;
    VSTGUI::CRect segmentRect;
};
