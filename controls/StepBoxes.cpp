/*
 * Implements what the note and octave boxes share, plus their label tables. A drag or wheel step
 * goes through userChange, which shows the new index and passes the box id and index to the
 * callback; the program's setters go through show, which only updates the text. A drag keeps two
 * moving thresholds in pixels from the box's top, reset on release.
 */
#include "StepBoxes.h"

#include "CDrawContext.h"
#include "CGraphicsPath.h"

#include <algorithm>
#include <array>

using namespace VSTGUI;

namespace {

const std::array<std::string, 12> kNoteNames{"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
const std::array<std::string, 5> kOctaveLabels{"-2", "-1", "0", "+1", "+2"};

} // namespace

// upperLimit starts at the box height, so the first step down needs the pointer at the bottom edge
// and the first step up needs it above the top.
StepBox::StepBox(const CRect& size, int32_t boxId, int32_t maximum, std::string initialText)
    : CView(size), id(boxId), maxIndex(maximum), upperLimit(int32_t(size.getHeight())), text(std::move(initialText))
{
}

void StepBox::setDimmed(bool state)
{
    if (state == dimmed)
        return;
    dimmed = state;
    invalid();
}

void StepBox::setBlank(bool state)
{
    if (state == blank)
        return;
    blank = state;
    setDirty(true);
}

void StepBox::show(int32_t i)
{
    index = i;
    text = labelFor(i);
    invalid();
}

void StepBox::userChange(int32_t newIndex)
{
    show(newIndex);
    if (changeCallback)
        changeCallback(id, newIndex);
}

void StepBox::draw(CDrawContext* context)
{
    if (dimmed)
        context->setGlobalAlpha(0.5f);
    context->setFrameColor(frameColour);
    context->setLineWidth(1);
    CRect r(getViewSize());
    r.inset(1, 1);
    CGraphicsPath* path = context->createGraphicsPath();
    path->addRoundRect(r, 2);
    context->setDrawMode(kAntiAliasing);
    context->setFillColor(backColour);
    context->drawGraphicsPath(path, CDrawContext::kPathFilled);
    context->drawGraphicsPath(path, CDrawContext::kPathStroked);
    context->setFont(font);
    context->setFontColor(fontColour);
    // A blank box draws a space but keeps its text for when blank is cleared.
    context->drawString(blank ? " " : text.c_str(), getViewSize(), kCenterText, true);
    path->forget();
}

CMouseEventResult StepBox::onMouseDown(CPoint&, const CButtonState&)
{
    dragging = true;
    return kMouseEventHandled;
}

CMouseEventResult StepBox::onMouseUp(CPoint&, const CButtonState&)
{
    // Resetting here makes the next drag start from the box's own edges.
    lowerLimit = 0;
    upperLimit = int32_t(getHeight());
    dragging = false;
    return kMouseEventHandled;
}

CMouseEventResult StepBox::onMouseMoved(CPoint& where, const CButtonState&)
{
    // A disabled box leaves drag events unhandled.
    if (disabled)
        return kMouseEventNotHandled;
    if (!dragging)
        return kMouseEventHandled;
    // The thresholds move by one box height per step, so a step takes one box height of travel
    // whatever the speed of the pointer; at most one step per event.
    const int32_t y = int32_t(where.y - getViewSize().top);
    const int32_t h = int32_t(getHeight());
    // Upward travel raises the index: with height 20, y = -3 steps up and moves the limits to -20
    // and 0, so the next step up needs y below -20.
    if (y < lowerLimit && index < maxIndex) {
        lowerLimit -= h;
        upperLimit -= h;
        userChange(index + 1);
    }
    // After that step up, returning to y 0 meets the new upperLimit of 0 and steps back down.
    if (y >= upperLimit && index > minIndex) {
        upperLimit += h;
        lowerLimit += h;
        userChange(index - 1);
    }
    return kMouseEventHandled;
}

bool StepBox::onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&)
{
    if (disabled)
        return false;
    // A positive distance raises the index; each event moves at most one step.
    if (distance > 0 && index < maxIndex)
        userChange(index + 1);
    else if (distance < 0 && index > minIndex)
        userChange(index - 1);
    // Never claims the wheel, so a view below still sees it.
    return false;
}

Notebox::Notebox(const CRect& size, int32_t boxId) : StepBox(size, boxId, 59, "C-") {}

const std::string& Notebox::noteName(int32_t i)
{
    // The double modulo keeps negative indices in 0..11: -1 gives 11, "B-", and 13 gives 1, "C#".
    return kNoteNames[size_t(((i % 12) + 12) % 12)];
}

void Notebox::setNote(int i)
{
    i = std::clamp(i, minIndex, maxIndex);
    // blank is cleared before the equality check, so it is cleared even when the note is
    // unchanged.
    blank = false;
    if (i == index)
        return;
    show(i);
}

OctaveBox::OctaveBox(const CRect& size, int32_t boxId) : StepBox(size, boxId, 4, "-2") {}

const std::string& OctaveBox::octaveLabel(int32_t i)
{
    // Out-of-range indices show the nearest end: 7 gives "+2".
    return kOctaveLabels[size_t(std::clamp(i, 0, 4))];
}

void OctaveBox::setOctave(int i)
{
    // Unlike setNote, an index out of range is ignored rather than clamped.
    if (i < minIndex || i > maxIndex || i == index)
        return;
    show(i);
}
