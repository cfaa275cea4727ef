/*
 * Builds a transparent container of twenty label-and-number-box pairs from a fixed table of row
 * names and controller numbers. It keeps pointers to both so the header's accessors can return
 * them by row. The boxes are disabled, so they only display their numbers.
 */
#include "MidiAssignContainer.h"

#include "CTextLabel.h"
#include "SpinBox.h"

using namespace VSTGUI;

namespace {
// One table row holds the label text and the controller number that its box shows.
struct Row {
    const char* text;
    int controller;
};
// The controller's fixed map.
const Row kRowTable[MidiAssignContainer::kRows] = {
    {"VOLUME", 7},        {"TUNE", 20},          {"CUTOFF", 21},       {"RESONANCE", 22},      {"MOD. ENV.", 23},
    {"DECAY", 24},        {"ACCENT", 25},        {"GATE", 26},         {"GROOVE", 27},         {"WAVEFORM", 28},
    {"DISTO ON/OFF", 29}, {"DISTO PARAM1", 30},  {"DISTO PARAM2", 31}, {"DELAY ON/OFF", 102},  {"DELAY VOL", 103},
    {"DLY TIME", 104},    {"DLY FEEDBACK", 105}, {"DLY FILTER", 106},  {"DLY PING PONG", 107}, {"DLY SYNC", 108},
};
} // namespace

MidiAssignContainer::MidiAssignContainer(const CRect& size) : CViewContainer(size)
{
    setTransparency(true);
    for (int i = 0; i < kRows; ++i) {
        // Rows 0 to 9 fill the left column and rows 10 to 19 the right one. For example, row 13
        // gets top 2 + 20 * 3 = 62 and its label starts at x 164.
        const bool left = i < 10;
        const CCoord labelLeft = left ? 2 : 164;
        const CCoord boxLeft = left ? 100 : 262;
        // The right column sits two pixels lower than the left.
        const CCoord top = left ? 20 * i : 2 + 20 * (i - 10);

        auto* l = new CTextLabel(CRect(labelLeft, top, labelLeft + 180, top + 24), kRowTable[i].text);
        l->setTransparency(true);
        l->setHoriAlign(kLeftText);
        addView(l);
        labels[size_t(i)] = l;

        auto* b = new SpinBox(CRect(boxLeft, top, boxLeft + 48, top + 20), nullptr, 0);
        b->setMaxNumber(128);
        b->setMinNumber(0);
        b->setValue(float(kRowTable[i].controller) / 128.f);
        b->setFontColor(CColor(0, 0, 255, 255));
        b->setEnabled(false);
        b->setDirty(true);
        addView(b);
        boxes[size_t(i)] = b;
    }
}
