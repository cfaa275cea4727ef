/*
 * Writes the pattern being edited as an XML document in the layout the reader takes: a Pattern
 * root with name, length and tempo, and one Step element per step. xmlSafeText scrubs the name so
 * the output still parses, and tempoAttribute turns the internal tempo into an integer. The
 * printed text then replaces the file through replaceFileWith.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <tinyxml2.h>

#include "EngineFiles.h"
#include "FileReplace.h"
#include "SavedState.h"

namespace {

int tempoAttribute(double bpm)
{
    // A non-finite tempo, which no int can hold, becomes 120. Finite values are clamped into int
    // range and truncated, so 133.7 becomes 133.
    if (!std::isfinite(bpm))
        return 120;
    return static_cast<int>(std::clamp(bpm, -1e9, 1e9));
}

// XML allows only some characters: invalid UTF-8 and the control characters a name may
// carry become U+FFFD, so the document stays well-formed whatever the name holds.
std::string xmlSafeText(const std::string& in)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const size_t n = in.size();
    // Decodes one sequence per round. Example: C3 A9 gives lead bits 0x03, then (0x03 << 6) | 0x29
    // = 0xE9 with length 2, which is kept. A lone continuation byte such as 0x80 gets len 0 and is
    // replaced.
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        uint32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            len = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            len = 4;
        }
        bool valid = len > 0 && i + len <= n;
        for (size_t k = 1; valid && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates, values past U+10FFFF and the XML-forbidden ones.
        if (valid) {
            // Indexed by sequence length, this is the smallest code point each length may encode.
            // So E0 80 80, which decodes to 0, is refused as overlong.
            static constexpr uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
            valid = cp >= kMinimum[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE &&
                    cp != 0xFFFF && (cp >= 0x20 || cp == 0x09 || cp == 0x0A || cp == 0x0D);
        }
        if (valid) {
            out.append(in, i, len);
            i += len;
        } else {
            out += kReplacement;
            // Only one byte is skipped after a bad sequence, so a valid sequence that starts
            // inside it is still kept.
            i += 1;
        }
    }
    return out;
}

} // namespace

bool exportPhoscyonPattern(const SavedState& state, const std::string& path)
{
    const Pattern* pattern = state.editPattern();
    if (!pattern || path.empty())
        return false;

    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = doc.NewElement("Pattern");
    root->SetAttribute("application", "Phoscyon");
    root->SetAttribute("name", xmlSafeText(pattern->name).c_str());
    root->SetAttribute("length", pattern->length);
    root->SetAttribute("shuffle", 0);
    root->SetAttribute("tempo", tempoAttribute(state.internalTempo));
    doc.InsertEndChild(root);

    const int32_t length = std::min<int32_t>(pattern->length, Pattern::kMaxSteps);
    for (int32_t i = 0; i < length; ++i) {
        const PatternStep& s = pattern->steps[i];
        tinyxml2::XMLElement* step = doc.NewElement("Step");
        // The note is shifted back by 25, the inverse of the reader's +25. A rest (note 0) is
        // written as note -25 with gate 0.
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
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    const int size = printer.CStrSize();
    // CStrSize counts the terminating null, which is not written.
    return size > 0 && replaceFileWith(path, printer.CStr(), size_t(size - 1));
}
