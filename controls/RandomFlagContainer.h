#pragma once
// The RANDOM ASSIGN panel: nine check boxes, box i showing bit i of the flag word that
// chooses what a randomisation touches. The user's changes go to the editor as the whole word.
#include "CViewContainer.h"
#include "IControlListener.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace VSTGUI {
class CCheckBox;
}

class RandomFlagContainer : public VSTGUI::CViewContainer, public VSTGUI::IControlListener {
public:
    using FlagsCallback = std::function<void(int32_t flags)>;
    static constexpr int kBoxes = 9;

    explicit RandomFlagContainer(const VSTGUI::CRect& size);

    void setCallback(FlagsCallback callback) { flagsCallback = std::move(callback); }
    // Shows the word without reporting it; bits without a box are kept.
    void setFlags(int32_t word);
    int32_t getFlags() const { return flags; }
    VSTGUI::CCheckBox* box(int i) const { return i >= 0 && i < kBoxes ? boxes[size_t(i)] : nullptr; }

    void valueChanged(VSTGUI::CControl* control) override;

private:
    int32_t flags = 0;
    FlagsCallback flagsCallback;
    std::array<VSTGUI::CCheckBox*, kBoxes> boxes{};
};
