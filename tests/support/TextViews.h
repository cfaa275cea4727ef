#pragma once
// Every text a window can show, view by view: the labels and check boxes of the GUI layer and
// the program's own displays, row labels, boxes and lists, each with its font and a way to
// change its text colour. A list is visited with each of its entries shown, a display that
// picks from stored strings with each of them; both, and the colours, are put back as they were.
#include "CCheckBox.h"
#include "CTextLabel.h"
#include "CViewContainer.h"
#include "Displays.h"
#include "DropDown.h"
#include "SpinBox.h"
#include "StepBoxes.h"
#include "TextInk.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace brakmor::test {

struct TextView {
    VSTGUI::CView* view;
    std::string text;
    VSTGUI::CFontRef font;
    TextColourSetter setColour;
};

namespace detail {

// The view's text visited, its own colour put back after.
template <class View>
void visitText(View* view, const std::string& text, VSTGUI::CFontRef font,
               const std::function<void(const TextView&)>& visit)
{
    const VSTGUI::CColor own = view->getFontColor();
    visit({view, text, font, [view](const VSTGUI::CColor& c) { view->setFontColor(c); }});
    view->setFontColor(own);
}

inline void visitTexts(VSTGUI::CView* v, const std::function<void(const TextView&)>& visit)
{
    using namespace VSTGUI;
    if (auto* l = dynamic_cast<CTextLabel*>(v)) {
        visitText(l, l->getText(), l->getFont(), visit);
    } else if (auto* b = dynamic_cast<CCheckBox*>(v)) {
        visitText(b, b->getTitle(), b->getFont(), visit);
    } else if (auto* d = dynamic_cast<SimpleDisplay*>(v)) {
        visitText(d, d->getText(), d->getFont(), visit);
    } else if (auto* left = dynamic_cast<LeftLabel*>(v)) {
        visitText(left, left->getText(), left->getFont(), visit);
    } else if (auto* s = dynamic_cast<SpinBox*>(v)) {
        visitText(s, s->getText(), s->getFont(), visit);
    } else if (auto* box = dynamic_cast<StepBox*>(v)) {
        visitText(box, box->getText(), box->getFont(), visit);
    } else if (auto* touch = dynamic_cast<TouchDisplay*>(v)) {
        const std::string shown = touch->getText();
        visitText(touch, shown, touch->getFont(), visit);
        for (size_t i = 0; i < touch->getStrings().size(); ++i) {
            touch->selectString(int(i));
            visitText(touch, touch->getText(), touch->getFont(), visit);
        }
        touch->setText(shown);
    } else if (auto* list = dynamic_cast<DropDown*>(v)) {
        const float value = list->getValue();
        const int32_t last = list->getCount() - 1;
        for (int32_t i = 0; i <= last; ++i) {
            list->setValue(i < last ? (float(i) + 0.5f) / float(last) : 1.f); // the row, whatever the rounding
            if (list->getSelected() != i)
                ADD_FAILURE() << "row " << i << " of a list not shown";
            visitText(list, list->getEntries()[size_t(i)], list->getFont(), visit);
        }
        list->setValue(value);
    }
}

} // namespace detail

// Each text the visible views under root can show, blank ones left out.
inline void forEachText(VSTGUI::CViewContainer* root, const std::function<void(const TextView&)>& visit)
{
    for (uint32_t i = 0; i < root->getNbViews(); ++i) {
        VSTGUI::CView* v = root->getView(i);
        if (!v->isVisible())
            continue;
        if (auto* inner = dynamic_cast<VSTGUI::CViewContainer*>(v)) {
            forEachText(inner, visit);
            continue;
        }
        detail::visitTexts(v, [&](const TextView& t) {
            if (t.text.find_first_not_of(' ') != std::string::npos)
                visit(t);
        });
    }
}

} // namespace brakmor::test
