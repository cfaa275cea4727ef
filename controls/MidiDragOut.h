#pragma once
// The drag of the current pattern out of the window as a MIDI file, started from the pattern
// selector or the pattern-name display once a left press has moved far enough.
#include "CPoint.h"
#include "VstGuiTypes.h"

namespace VSTGUI {
class CView;
}
class BrakmorEditor;

// More than this many pixels away from the press on either axis starts the drag.
constexpr int kDragThreshold = 5;

bool movedPastDragThreshold(const VSTGUI::CPoint& pressPoint, const VSTGUI::CPoint& where);

// Asks the editor for the file and drags it from the view's frame with the MIDI icon. Not
// handled when the editor gives no file; handled once the drag was started.
VSTGUI::CMouseEventResult dragPatternOut(VSTGUI::CView* view, BrakmorEditor* editor);
