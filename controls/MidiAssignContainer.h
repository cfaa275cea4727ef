#pragma once
// The MIDI ASSIGN table: the fixed controller number of twenty parameters, in two columns of
// ten. Shown only; nothing the user does in it changes anything.
#include "CViewContainer.h"
#include "IControlListener.h"

#include <array>

namespace VSTGUI {
class CTextLabel;
}
class SpinBox;

class MidiAssignContainer : public VSTGUI::CViewContainer, public VSTGUI::IControlListener {
public:
    static constexpr int kRows = 20;

    explicit MidiAssignContainer(const VSTGUI::CRect& size);

    void valueChanged(VSTGUI::CControl*) override {}

    VSTGUI::CTextLabel* label(int row) const { return row >= 0 && row < kRows ? labels[size_t(row)] : nullptr; }
    SpinBox* numberBox(int row) const { return row >= 0 && row < kRows ? boxes[size_t(row)] : nullptr; }

private:
    std::array<VSTGUI::CTextLabel*, kRows> labels{};
    std::array<SpinBox*, kRows> boxes{};
};
