/*
 * Builds the nine check boxes and keeps the flag word in step with them: setFlags pushes each bit
 * into its box, and valueChanged folds one box's change back into the word and reports the whole
 * word.
 */
#include "RandomFlagContainer.h"

#include "CCheckBox.h"

using namespace VSTGUI;

namespace {
const char* const kTitles[RandomFlagContainer::kBoxes] = {"NOTES", "SLIDES",     "ACCENTS",    "FINETUNE", "FINETIME",
                                                          "PAN",   "PARAMETERS", "DISTORTION", "DELAY"};
}

RandomFlagContainer::RandomFlagContainer(const CRect& size) : CViewContainer(size)
{
    setTransparency(true);
    for (int i = 0; i < kBoxes; ++i) {
        // Boxes are stacked 24 pixels apart from the top, with the container as listener and the
        // loop index as tag; box 3, for example, spans y 72 to 96.
        auto* b = new CCheckBox(CRect(2, 24 * i, 158, 24 * i + 24), this, i, kTitles[i]);
        // The tag is a bit number, not a parameter.
        b->setHostGestures(false);
        b->setCheckMarkColor(CColor(0, 0, 255, 255));
        addView(b);
        boxes[size_t(i)] = b;
    }
}

void RandomFlagContainer::setFlags(int32_t word)
{
    for (int i = 0; i < kBoxes; ++i)
        boxes[size_t(i)]->setValue((word >> i) & 1 ? 1.f : 0.f);
    flags = word;
}

void RandomFlagContainer::valueChanged(CControl* control)
{
    if (!flagsCallback || !control)
        return;
    // The tag is masked to 0..31 so the shift never goes past the width of the 32-bit word.
    const uint32_t bit = uint32_t(1) << (control->getTag() & 31);
    if (control->getValue() != 0.f)
        flags = int32_t(uint32_t(flags) | bit);
    else
        flags = int32_t(uint32_t(flags) & ~bit);
    flagsCallback(flags);
}
