/*
 * Two small views for the X11 window tests: a fader control driven by mouse presses, drags and the
 * wheel, and a view that stores every key it is given.
 */
#pragma once
// Small views for the window tests.
#include "vstgui.h"

#include <string>
#include <vector>

namespace brakmor::test {

// A vertical fader: a press sets the value from the height, a drag follows the pointer. It
// paints its value as an orange bar over dark grey.
class Fader : public VSTGUI::CControl {
public:
    explicit Fader(const VSTGUI::CRect& r) : CControl(r) {}
    void draw(VSTGUI::CDrawContext* c) override
    {
        using namespace VSTGUI;
        const CRect r = getViewSize();
        c->setFillColor(CColor(60, 60, 60));
        c->drawRect(r, kDrawFilled);
        CRect bar(r);
        // The bar rises from the bottom by the value's share of the height; a box spanning 20..120
        // at value 0.3 puts the bar's top at 90.
        bar.top = r.bottom - r.getHeight() * getValue();
        c->setFillColor(CColor(255, 128, 0));
        c->drawRect(bar, kDrawFilled);
    }
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override
    {
        if (!buttons.isLeftButton())
            return VSTGUI::kMouseEventNotHandled;
        // The edit opens on a left press and closes on release only while editing, so moves
        // without a press change nothing.
        beginEdit();
        follow(where);
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override
    {
        if (isEditing())
            follow(where);
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override
    {
        if (isEditing())
            endEdit();
        return VSTGUI::kMouseEventHandled;
    }
    bool onWheel(const VSTGUI::CPoint&, const VSTGUI::CMouseWheelAxis&, const float& distance,
                 const VSTGUI::CButtonState&) override
    {
        // Each wheel unit moves the value by 0.1, clamped to 0..1. This path calls neither
        // beginEdit nor valueChanged.
        setValue(std::clamp(getValue() + distance * 0.1f, 0.f, 1.f));
        invalid();
        return true;
    }

private:
    void follow(const VSTGUI::CPoint& where)
    {
        const VSTGUI::CRect r = getViewSize();
        // The y axis is inverted: for a box spanning 20..120, y 70 gives 0.5, and points outside
        // the box clamp to 0 or 1.
        setValue(float(std::clamp((r.bottom - where.y) / r.getHeight(), 0.0, 1.0)));
        valueChanged();
        invalid();
    }
};

// Records the keys it gets.
class KeyView : public VSTGUI::CView {
public:
    explicit KeyView(const VSTGUI::CRect& r) : CView(r) {}
    int32_t onKeyDown(VSTGUI::VstKeyCode& key) override
    {
        keys.push_back(key);
        // Returning 1 marks the key as handled.
        return 1;
    }
    std::vector<VSTGUI::VstKeyCode> keys;
};

} // namespace brakmor::test
