#pragma once
// Whether the step grid shows a pattern as it is: for each column of the page shown, a step
// in use with its note (a rest with the note it comes back with), slide, accent and fine
// values, a step past the end disabled; and the length and the name. An empty answer means
// the grid agrees; otherwise it says where it does not.
#include "BrakmorSynth.h"
#include "EditorParts.h"

#include <sstream>
#include <string>

namespace brakmor::test {

inline std::string gridDisagreement(const BrakmorEditor& editor, const Pattern& p, int page = 0)
{
    const EditorParts parts(editor);
    std::ostringstream out;
    auto differ = [&out](int step, const char* what, double shown, double is) {
        out << "step " << step + 1 << " " << what << ": shows " << shown << ", is " << is << "; ";
    };
    for (int c = 0; c < 16; ++c) {
        const int step = page * 16 + c;
        if (step >= p.length) {
            if (!parts.stepButton(c)->isDisabled())
                out << "step " << step + 1 << " past the end is shown in use; ";
            continue;
        }
        const PatternStep& s = p.steps[size_t(step)];
        const bool on = s.note != 0;
        const int note = on ? s.note : s.lastNote;
        if (parts.stepButton(c)->isDisabled())
            out << "step " << step + 1 << " is shown past the end; ";
        if (parts.stepButton(c)->getIsOn() != on)
            differ(step, "on", parts.stepButton(c)->getIsOn(), on);
        if (parts.noteBox(c)->getNote() != note - 1)
            differ(step, "note", parts.noteBox(c)->getNote() + 1, note);
        if (parts.octaveBox(c)->getOctave() != (note - 1) / 12)
            differ(step, "octave", parts.octaveBox(c)->getOctave(), (note - 1) / 12);
        if (parts.slideButton(c)->getIsOn() != s.slide)
            differ(step, "slide", parts.slideButton(c)->getIsOn(), s.slide);
        if (parts.accentButton(c)->getIsOn() != s.accent)
            differ(step, "accent", parts.accentButton(c)->getIsOn(), s.accent);
        if (parts.fineTuneSlider(c)->getValue() != float(s.fineTune))
            differ(step, "fine tune", parts.fineTuneSlider(c)->getValue(), s.fineTune);
        if (parts.fineTimeSlider(c)->getValue() != float(s.fineTime))
            differ(step, "fine time", parts.fineTimeSlider(c)->getValue(), s.fineTime);
        if (parts.panSlider(c)->getValue() != float(s.pan))
            differ(step, "pan", parts.panSlider(c)->getValue(), s.pan);
    }
    if (parts.stepsBox()->getNumber() != p.length)
        out << "length: shows " << parts.stepsBox()->getNumber() << ", is " << p.length << "; ";
    if (parts.nameDisplay()->getText() != p.name)
        out << "name: shows \"" << parts.nameDisplay()->getText() << "\", is \"" << p.name << "\"; ";
    return out.str();
}

} // namespace brakmor::test
