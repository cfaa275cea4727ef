#include <algorithm>
#include <cmath>

#include <tinyxml2.h>

#include "BrakmorSynth.h"

namespace {

int tempoAttribute(double bpm)
{
    if (!std::isfinite(bpm))
        return 120;
    return static_cast<int>(std::clamp(bpm, -1e9, 1e9));
}

} // namespace

void BrakmorSynth::exportPhoscyonPattern(const std::string& path)
{
    const Pattern* pattern = editPattern();
    if (!pattern || path.empty())
        return;

    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = doc.NewElement("Pattern");
    root->SetAttribute("application", "Phoscyon");
    root->SetAttribute("name", pattern->name.c_str());
    root->SetAttribute("length", pattern->length);
    root->SetAttribute("shuffle", 0);
    root->SetAttribute("tempo", tempoAttribute(internalTempo));
    doc.InsertEndChild(root);

    const int32_t length = std::min<int32_t>(pattern->length, Pattern::kMaxSteps);
    for (int32_t i = 0; i < length; ++i) {
        const PatternStep& s = pattern->steps[i];
        tinyxml2::XMLElement* step = doc.NewElement("Step");
        step->SetAttribute("note", static_cast<int64_t>(s.note) - 25);
        step->SetAttribute("octaveUp", 0);
        step->SetAttribute("octaveDown", 0);
        step->SetAttribute("gate", s.note != 0 ? 1 : 0);
        step->SetAttribute("accent", s.accent ? 1 : 0);
        step->SetAttribute("slide", s.slide ? 1 : 0);
        step->SetAttribute("gateLevel", 0);
        step->SetAttribute("accentLevel", 0);
        step->SetAttribute("slideLevel", 0);
        root->InsertEndChild(step);
    }
    doc.SaveFile(path.c_str());
}
