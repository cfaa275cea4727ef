/*
 * Writes the state's edit pattern as ABL3 text with CRLF line ends and hands the whole text to
 * replaceFileWith. The text is a meta line giving the step count, one line of eight labelled sound
 * values, then one line of six numbers for each step.
 */
#include <cstdio>
#include <string>

#include "CLocaleNumbers.h"
#include "EngineFiles.h"
#include "FileReplace.h"
#include "SavedState.h"

bool exportAbl3Pattern(const SavedState& state, const std::string& path)
{
    const Pattern* pattern = state.editPattern();
    if (!pattern || path.empty())
        return false;

    const int32_t length = std::min<int32_t>(pattern->length, Pattern::kMaxSteps);
    std::string text = "; ABL3 Meta tag: " + std::to_string(length) + "\r\n";
    struct Field {
        const char* label;
        ParamId id;
    };
    static constexpr Field kSound[] = {
        {"; Tune: ", kTuning}, {" Cutoff: ", kCutOff}, {" Resonance: ", kResonance}, {" Envmod: ", kEnvMod},
        {" Decay: ", kDecay},  {" Accent: ", kAccent}, {" Waveform: ", kWaveform},   {" Volume: ", kVolume},
    };
    for (const Field& field : kSound)
        text += field.label + formatFixed(state.getParameter(field.id));
    text += "\r\n";

    for (int32_t i = 0; i < length; ++i) {
        const PatternStep& s = pattern->steps[i];
        const bool isNote = s.note != 0;
        // The columns are: the note less 25 (note 37 gives 12), or 0 for a rest; two zeros;
        // accent; slide; then 1 for a note or 0 for a rest.
        const int64_t columns[6] = {isNote ? int64_t(s.note) - 25 : 0, 0, 0, s.accent, s.slide, isNote};
        for (int64_t v : columns)
            text += std::to_string(v) + " ";
        text += "\r\n";
    }
    return replaceFileWith(path, text.data(), text.size());
}
