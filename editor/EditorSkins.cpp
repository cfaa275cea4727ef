// The light and dark skins and the four view sizes.
#include "BrakmorEditor.h"
#include "CFrame.h"
#include "CTextLabel.h"
#include "CViewContainer.h"
#include "Displays.h"
#include "DropDown.h"
#include "Knob.h"
#include "MiniSlider.h"
#include "MyBitmap.h"
#include "PatternSelector3.h"
#include "SpinBox.h"
#include "StepBoxes.h"
#include "StringHelpers.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

using namespace VSTGUI;

namespace {

struct SkinColours {
    CColor frame;
    CColor boxBack, boxText;
    CColor rowLabelText;
    CColor selectorText;
    CColor patternsText;
    CColor nameText;
    CColor sliderTrack, sliderHandle;
    CColor spinBack;
    const char* background;
    const char* volumeKnob;
    const char* soundKnob;
    const char* distoKnob;
    const char* delayKnob;
    const char* piano;
};

const CColor kWhite(255, 255, 255, 255);
const CColor kBlack(0, 0, 0, 255);
const CColor kLabelGrey(106, 108, 110, 255);

const SkinColours kLight{CColor(227, 227, 227, 255),
                         kWhite,
                         kLabelGrey,
                         kWhite,
                         kWhite,
                         kLabelGrey,
                         kLabelGrey,
                         CColor(241, 241, 241, 255),
                         CColor(196, 196, 196, 255),
                         kWhite,
                         "background.png",
                         "knob_black.png",
                         "knob_blue.png",
                         "knob_red.png",
                         "knob_green.png",
                         "piano_bg.png"};

const SkinColours kDark{CColor(29, 29, 27, 255),
                        CColor(146, 148, 151, 255),
                        kWhite,
                        kBlack,
                        kBlack,
                        kLabelGrey, // black would vanish on the dark pattern panel
                        kBlack,
                        CColor(50, 50, 50, 255),
                        kBlack,
                        kBlack,
                        "dm_background.png",
                        "dm_knob_white.png",
                        "dm_knob_blue.png",
                        "dm_knob_red.png",
                        "dm_knob_green.png",
                        "dm_piano_bg.png"};

// Decoding a bitmap with its variants is slow, and opening the editor applies the skin it
// was just built in: a view that already shows the image keeps it.
bool isSkinBitmap(const CBitmap* bitmap, const char* name)
{
    return bitmap && bitmap->getResourceDescription().getName() == name && bitmap->getNumBitmaps() > 0;
}

// Some hosts draw the program's window after its views have let their backgrounds go: there
// each background is loaded once and its reference is never given up. Reachable from here
// until the process ends, so no leak checker counts it. A bitmap is drawn only on the thread
// that loaded it: editors of other threads keep their own.
CBitmap* keptBackground(const char* name)
{
    static auto* lock = new std::mutex;
    static auto* kept = new std::map<std::pair<std::thread::id, std::string>, CBitmap*>;
    const std::lock_guard<std::mutex> hold(*lock);
    CBitmap*& b = (*kept)[{std::this_thread::get_id(), name}];
    if (!b)
        b = makeSkinBitmap(name);
    return b;
}

void setSkinBackground(CView* view, const char* name, bool keep)
{
    if (isSkinBitmap(view->getBackground(), name))
        return;
    if (keep) {
        view->setBackground(keptBackground(name));
        return;
    }
    MyBitmap* b = makeSkinBitmap(name);
    view->setBackground(b);
    b->forget();
}

} // namespace

void BrakmorEditor::viewSizeFor(int32_t k, int32_t& width, int32_t& height)
{
    switch (k) {
    case 1:
        width = 1365, height = 915;
        break;
    case 2:
        width = 1820, height = 1220;
        break;
    default:
        if (k >= 3)
            width = 728, height = 488;
        else
            width = kWidth, height = kHeight;
        break;
    }
}

void BrakmorEditor::applyDarkMode(float value)
{
    if (!frame || !mainContainer)
        return;
    const bool dark = value != 0.f;
    const SkinColours& skin = dark ? kDark : kLight;
    bool keep = false;
    if (keepNamedHostBackgrounds && controllerLink) {
        const std::string host = controllerLink->getHostName();
        keep = isAbleton(host) || isMaschine(host);
    }

    if (frame->getBackgroundColor() != skin.frame) {
        frame->setBackgroundColor(skin.frame);
        frame->invalid();
    }
    setSkinBackground(mainContainer, skin.background, keep);

    // Set directly; the whole main view is redrawn at the end.
    for (Notebox* box : noteBoxes)
        if (box) {
            box->setBackColor(skin.boxBack);
            box->setFontColor(skin.boxText);
        }
    for (OctaveBox* box : octaveBoxes)
        if (box) {
            box->setBackColor(skin.boxBack);
            box->setFontColor(skin.boxText);
        }
    for (LeftLabel* label : rowLabels)
        if (label)
            label->setFontColor(skin.rowLabelText);
    if (patternSelector)
        patternSelector->setTextColor(skin.selectorText);
    if (patternsLabel)
        patternsLabel->setFontColor(skin.patternsText);
    if (nameDisplay)
        nameDisplay->setFontColor(skin.nameText);
    for (auto* row : {&fineTuneSliders, &fineTimeSliders, &panSliders})
        for (MiniSlider* slider : *row)
            if (slider) {
                slider->setTrackColor(skin.sliderTrack);
                slider->setHandleColor(skin.sliderHandle);
            }
    for (SpinBox* box : {tempoBox, stepsBox})
        if (box) {
            box->setBackColor(skin.spinBack);
            // The dark skin keeps whatever text colour the boxes have.
            if (!dark)
                box->setFontColor(kLabelGrey);
        }

    auto strip = [](const char* name, std::initializer_list<Knob*> knobs) {
        MyBitmap* b = nullptr;
        for (Knob* knob : knobs) {
            if (!knob || isSkinBitmap(knob->getFilmStrip(), name))
                continue;
            if (!b)
                b = makeSkinBitmap(name);
            knob->setFilmStrip(b);
        }
        if (b)
            b->forget();
    };
    strip(skin.volumeKnob, {volumeKnob});
    strip(skin.soundKnob, {soundKnobs[0], soundKnobs[1], soundKnobs[2], soundKnobs[3], soundKnobs[4], soundKnobs[5],
                           soundKnobs[6], soundKnobs[7]});
    strip(skin.distoKnob, {distoParam1Knob, distoParam2Knob});
    strip(skin.delayKnob, {delayKnobs[0], delayKnobs[1], delayKnobs[2], delayKnobs[3]});

    if (keyboardPanel)
        setSkinBackground(keyboardPanel, skin.piano, keep);
    mainContainer->invalid();
}

void BrakmorEditor::applyViewSize(double value)
{
    if (!frame)
        return;
    int32_t width = kWidth;
    int32_t height = kHeight;
    viewSizeFor(int32_t(value * 4), width, height);
    if (viewResizeRequest)
        viewResizeRequest(width, height);
}
