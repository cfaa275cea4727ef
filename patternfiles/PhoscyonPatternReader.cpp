/*
 * Turns an XML pattern file into an ImportedPattern bound for slot importTarget. loadDocument
 * reads the whole file, up to kMaxFileSize bytes, and parses it. importPhoscyonPattern then takes
 * the root Pattern element, checks its length, copies its name and walks its step elements in
 * order. stepNote folds each step's octave attributes into one note value. Any failure before the
 * steps yields nothing; the step walk itself cannot fail.
 */
#include "PhoscyonPatternReader.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <tinyxml2.h>

#include "StringHelpers.h"
#include "FileAccess.h"

namespace {

// A pattern of 64 steps is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxFileSize = 1 << 20;

bool loadDocument(const std::string& path, tinyxml2::XMLDocument& doc)
{
    std::FILE* f = win::openRegularFileStream(path);
    if (!f)
        return false;
    // One byte more than the limit is read, so an oversized file shows up as size kMaxFileSize + 1
    // and is refused rather than silently cut.
    std::vector<char> text(kMaxFileSize + 1);
    const std::size_t size = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    if (size == 0 || size > kMaxFileSize)
        return false;
    return doc.Parse(text.data(), size) == tinyxml2::XML_SUCCESS;
}

// Octave sums are taken wide; the result is bounded to what a note byte can carry.
int32_t stepNote(const tinyxml2::XMLElement& step)
{
    // Missing attributes read as 0. Example: note 5, octaveUp 1 and octaveDown 0 give 5 + 12 - 0 +
    // 25 = 42.
    const int64_t note = int64_t(step.IntAttribute("note")) + 12 * int64_t(step.IntAttribute("octaveUp")) -
                         12 * int64_t(step.IntAttribute("octaveDown")) + 25;
    return static_cast<int32_t>(std::clamp<int64_t>(note, -128, 127));
}

} // namespace

std::optional<ImportedPattern> importPhoscyonPattern(const std::string& path, int32_t importTarget)
{
    if (path.empty())
        return std::nullopt;
    tinyxml2::XMLDocument doc;
    if (!loadDocument(path, doc))
        return std::nullopt;
    const tinyxml2::XMLElement* pattern = doc.FirstChildElement("Pattern");
    if (!pattern)
        return std::nullopt;
    const char* name = pattern->Attribute("name");
    const int length = pattern->IntAttribute("length");
    if (length < 1 || length > PatternMessage::kNumSteps)
        return std::nullopt;

    ImportedPattern result;
    PatternMessage& message = result.message;
    message.index = importTarget;
    message.length = length;
    if (name)
        message.name = cutUtf8(name, 24);

    int i = 0;
    // The walk starts at the first child element of any name, then follows Step siblings. It stops
    // after length steps or when the elements run out, and later entries of message.steps are left
    // untouched.
    for (const tinyxml2::XMLElement* step = pattern->FirstChildElement(); step && i < length;
         step = step->NextSiblingElement("Step"), ++i) {
        PatternMessageStep& to = message.steps[i];
        to.slide = step->IntAttribute("slide") != 0;
        to.accent = step->IntAttribute("accent") != 0;
        // A step with gate 0 is stored as note 0, whatever its note attribute says.
        to.note = step->IntAttribute("gate") == 0 ? 0 : stepNote(*step);
    }
    return result;
}
