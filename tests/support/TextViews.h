#pragma once
// Every text a window can show, view by view: the labels and check boxes of the GUI layer and
// the program's own displays, row labels, boxes and lists, each with its font and a way to
// change its text colour. A list is visited with each of its entries shown, a display that
// picks from stored strings with each of them; both are put back as they were.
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

template <class View>
TextColourSetter colourOf(View* view)
{
    return [view](const VSTGUI::CColor& c) { view->setFontColor(c); };
}

inline void visitTexts(VSTGUI::CView* v, const std::function<void(const TextView&)>& visit)
{
    using namespace VSTGUI;
    if (auto* l = dynamic_cast<CTextLabel*>(v)) {
        visit({v, l->getText(), l->getFont(), colourOf(l)});
    } else if (auto* b = dynamic_cast<CCheckBox*>(v)) {
        visit({v, b->getTitle(), b->getFont(), colourOf(b)});
    } else if (auto* d = dynamic_cast<SimpleDisplay*>(v)) {
        visit({v, d->getText(), d->getFont(), colourOf(d)});
    } else if (auto* l = dynamic_cast<LeftLabel*>(v)) {
        visit({v, l->getText(), l->getFont(), colourOf(l)});
    } else if (auto* s = dynamic_cast<SpinBox*>(v)) {
        visit({v, s->getText(), s->getFont(), colourOf(s)});
    } else if (auto* b = dynamic_cast<StepBox*>(v)) {
        visit({v, b->getText(), b->getFont(), colourOf(b)});
    } else if (auto* d = dynamic_cast<TouchDisplay*>(v)) {
        const std::string shown = d->getText();
        visit({v, shown, d->getFont(), colourOf(d)});
        for (size_t i = 0; i < d->getStrings().size(); ++i) {
            d->selectString(int(i));
            visit({v, d->getText(), d->getFont(), colourOf(d)});
        }
        d->setText(shown);
    } else if (auto* list = dynamic_cast<DropDown*>(v)) {
        const float value = list->getValue();
        const int32_t last = list->getCount() - 1;
        for (int32_t i = 0; i <= last; ++i) {
            list->setValue(i < last ? (float(i) + 0.5f) / float(last) : 1.f); // the row, whatever the rounding
            if (list->getSelected() != i)
                ADD_FAILURE() << "row " << i << " of a list not shown";
            visit({v, list->getEntries()[size_t(i)], list->getFont(), colourOf(list)});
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
