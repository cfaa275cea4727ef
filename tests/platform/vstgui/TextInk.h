#pragma once
// A view's text as the frame would draw it at a zoom, told apart from the rest of the view:
// how much of it the view's box cuts away, and how wide the clear gap at each word space is,
// in device pixels.
#include "CColor.h"
#include "CFontDesc.h"
#include "CView.h"

#include <functional>
#include <string>
#include <vector>

namespace brakmor::test {

// Sets the colour the view draws its text in.
using TextColourSetter = std::function<void(const VSTGUI::CColor&)>;

struct TextInk {
    int left = 0, top = 0, width = 0, height = 0; // device pixels of the frame
    std::vector<int> coverage;                    // the text's coverage of each pixel, 0..255

    int at(int x, int y) const { return coverage[size_t((y - top) * width + (x - left))]; }
    // The first and last columns the text inks visibly; -1 when it inks none.
    int firstColumn() const;
    int lastColumn() const;
    // A column the text leaves clear to the eye.
    bool clearColumn(int x) const;
};

// The view drawn alone at the zoom, at its place in the frame, with its box's clip as its
// container sets it or without; the text is what changes between two text colours.
TextInk drawTextInk(VSTGUI::CView* view, double zoom, bool clipped, const TextColourSetter& setColour);

// How much of the text the view's clip takes away, in whole pixels' worth of ink.
double cutText(VSTGUI::CView* view, double zoom, const TextColourSetter& setColour);

// For each space between two words of text (drawn by the view in font), the run of clear
// columns found where the layout puts it; 0 when the words run together.
std::vector<int> wordGaps(VSTGUI::CView* view, const std::string& text, VSTGUI::CFontRef font, double zoom,
                          const TextColourSetter& setColour);

} // namespace brakmor::test
