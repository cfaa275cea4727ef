#pragma once
// The drag of the current pattern out of the window as a MIDI file, started from the pattern
// selector or the pattern-name display once a left press has moved far enough.
#include "CPoint.h"
#include "ControlOwner.h"
#include "VstGuiTypes.h"

namespace VSTGUI {
class CView;
}

// More than this many pixels away from the press on either axis starts the drag.
constexpr int kDragThreshold = 5;

bool movedPastDragThreshold(const VSTGUI::CPoint& pressPoint, const VSTGUI::CPoint& where);

// The move half of the drag, for a view whose left press armed it: once the pointer is past
// the threshold, the owner is asked for the file, which is dragged from the view's frame with
// the MIDI icon. Not handled before that, without an owner or without a file; handled once
// the drag was started, which disarms the press.
VSTGUI::CMouseEventResult dragPatternOutOnMove(VSTGUI::CView* view, ControlOwner* owner,
                                               const VSTGUI::CPoint& pressPoint, const VSTGUI::CPoint& where,
                                               bool& armed);
