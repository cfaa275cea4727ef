#include "MidiDragOut.h"

#include "BrakmorEditor.h"
#include "CBitmap.h"
#include "CDropSource.h"
#include "CFrame.h"

#include <cmath>
#include <string>

using namespace VSTGUI;

bool movedPastDragThreshold(const CPoint& pressPoint, const CPoint& where)
{
    return int(std::abs(where.x - pressPoint.x)) > kDragThreshold || int(std::abs(where.y - pressPoint.y)) > kDragThreshold;
}

CMouseEventResult dragPatternOut(CView* view, BrakmorEditor* editor)
{
    const std::string path = editor->exportMidiForDrag();
    if (path.empty())
        return kMouseEventNotHandled;
    auto* icon = new CBitmap(CResourceDescription("midi-icon.png"));
    auto* source = new CDropSource(path.c_str(), uint32_t(path.size() + 1), IDataPackage::kFilePath);
    if (CFrame* frame = view->getFrame())
        frame->doDragAndDrop(source, CPoint(0, 0), icon);
    source->forget();
    icon->forget();
    return kMouseEventHandled;
}
