#include "AblPatternReader.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "CLocaleNumbers.h"
#include "EngineTypes.h"
#include "PatternNames.h"
#include "StringHelpers.h"
#include "TextLineReader.h"

namespace {

constexpr int kPendingCount = 29;
constexpr float kNotSet = -1.0f;

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::vector<std::string> split(const std::string& s, char delimiter)
{
    std::vector<std::string> pieces;
    splitString(s, delimiter, pieces);
    return pieces;
}

bool isComment(const std::string& trimmed)
{
    return !trimmed.empty() && trimmed[0] == ';';
}

// The integer after the line's last ':'; a negative one has its sign bit cleared.
int32_t lengthFromMetaLine(const std::string& line)
{
    const int32_t v = saturateToInt32(parseLeadingInteger(std::string_view(line).substr(line.rfind(':') + 1)));
    return static_cast<int32_t>(static_cast<uint32_t>(v) & 0x7FFFFFFFu);
}

class AblRead {
public:
    AblRead(const std::string& filePath, int32_t target) : path(filePath), importTarget(target)
    {
        pending.fill(kNotSet);
    }

    // The first step line fixes the length; a meta line after it changes nothing.
    void setLength(int32_t n)
    {
        if (!message)
            length = n;
    }

    void setPending(int id, double v)
    {
        if (std::isfinite(v))
            pending[id] = static_cast<float>(v);
    }

    void setGateAndGrooveNeutral()
    {
        pending[kGate] = 0.5f;
        pending[kGroove] = 0.0f;
    }

    // At the first step line; false when the import is abandoned.
    bool startMessage()
    {
        if (message)
            return true;
        if (length < 2)
            return false;
        if (length > PatternMessage::kNumSteps)
            length = PatternMessage::kNumSteps;
        message.emplace();
        message->index = importTarget;
        message->length = length;
        return true;
    }

    bool full() const { return stepIndex >= length; }

    void addStep(int32_t note, bool slide, bool accent)
    {
        if (stepIndex >= message->length || stepIndex >= PatternMessage::kNumSteps)
            return;
        PatternMessageStep& step = message->steps[stepIndex];
        step.position = stepIndex * 0.25;
        step.note = note;
        step.slide = slide;
        step.accent = accent;
        ++stepIndex;
    }

    std::optional<ImportedPattern> finish()
    {
        if (!message)
            return std::nullopt;
        ImportedPattern result;
        result.message = *message;
        result.message.name = patternNameFromPath(path);
        for (int id = 0; id < kPendingCount; ++id) {
            if (pending[id] == kNotSet || id == kPatternTrigger || id == kSyncType || id == kInternalTempo)
                continue;
            result.params.push_back({static_cast<uint32_t>(id), pending[id]});
        }
        return result;
    }

private:
    std::string path;
    int32_t importTarget;
    int32_t length = 16;
    int32_t stepIndex = 0;
    std::optional<PatternMessage> message;
    std::array<float, kPendingCount> pending;
};

// ABL2 sound line: values between ':' in the order Tuning .. Waveform, 0..1 each.
void readAbl2Sound(const std::string& line, AblRead& read)
{
    static constexpr int kIds[] = {kTuning, kCutOff, kResonance, kEnvMod, kDecay, kAccent, kWaveform};
    const std::vector<std::string> tokens = split(line, ':');
    for (std::size_t t = 1; t <= 7 && t < tokens.size(); ++t) {
        const std::string text = trimSpaces(tokens[t]).substr(0, 8);
        const double v = parseLeadingDouble(text);
        if (std::isfinite(v))
            read.setPending(kIds[t - 1], std::fmin(std::fmax(v, 0.0), 1.0));
    }
    read.setGateAndGrooveNeutral();
}

// ABL2 note names at the start of a step line: C- = 1 .. B- = 12, 0 for none.
int abl2NoteName(const std::string& s)
{
    static constexpr const char* kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
    for (int i = 0; i < 12; ++i)
        if (lowerAscii(s[0]) == lowerAscii(kNames[i][0]) && s[1] == kNames[i][1])
            return i + 1;
    return 0;
}

// Abandons (false) on a step line that is too short or names no note.
bool readAbl2Step(const std::string& line, AblRead& read)
{
    const std::string s = removeSpaces(line);
    if (s.size() < 5)
        return false;
    const int name = abl2NoteName(s);
    if (name == 0)
        return false;
    const int octave = s[2] >= '0' && s[2] <= '9' ? s[2] - '0' : 0;
    const bool gate = s[3] != '0';
    const bool slide = s[4] != '0';
    const bool accent = s.size() > 5 && s[5] != '0'; // a line without its accent character: off
    read.addStep(gate ? name + 12 * octave - 24 : 0, slide, accent);
    return true;
}

// ABL3 sound line: every token that holds a keyword takes the number of the next token.
void readAbl3Sound(const std::string& line, AblRead& read)
{
    struct Keyword {
        const char* text;
        int id;
        double divisor;
    };
    static constexpr Keyword kKeywords[] = {
        {"tune", kTuning, 1.0}, {"cutof", kCutOff, 2.4},  {"reso", kResonance, 1.0},    {"envmod", kEnvMod, 1.0},
        {"decay", kDecay, 1.0}, {"accent", kAccent, 1.0}, {"waveform", kWaveform, 1.0}, {"volume", kVolume, 1.0},
    };
    const std::vector<std::string> tokens = split(line, ' ');
    bool ended = false;
    for (std::size_t t = 0; t < tokens.size() && !ended; ++t) {
        for (const Keyword& k : kKeywords) {
            if (!containsNoCase(tokens[t], k.text))
                continue;
            if (t + 1 == tokens.size()) {
                ended = true;
                break;
            }
            const float v = static_cast<float>(parseLeadingDouble(tokens[t + 1]));
            read.setPending(k.id, k.divisor == 1.0 ? v : v / k.divisor);
        }
    }
    read.setGateAndGrooveNeutral();
}

int64_t tokenValue(const std::vector<std::string>& tokens, std::size_t i)
{
    return saturateToInt32(parseLeadingInteger(tokens[i]));
}

void readAbl3Step(const std::string& line, AblRead& read)
{
    const std::vector<std::string> tokens = split(line, ' ');
    if (tokens.size() < 5) {
        read.addStep(0, false, false);
        return;
    }
    int64_t note = 25 + tokenValue(tokens, 0);
    if (tokenValue(tokens, 1) != 0)
        note -= 12;
    if (tokenValue(tokens, 2) != 0)
        note += 12;
    const bool accent = tokenValue(tokens, 3) != 0;
    const bool slide = tokenValue(tokens, 4) != 0;
    // A line without its gate token plays its note.
    if (tokens.size() > 5 && tokenValue(tokens, 5) == 0)
        note = 0;
    if (note < 0 || note > 60) {
        std::fputs("Brakmor > ImportABL3Pattern ERROR : note out of range : step disabled\n", stdout);
        note = 0;
    }
    read.addStep(static_cast<int32_t>(note), slide, accent);
}

// The line loop of both formats. Comment lines go to readComment (false ends the reading with
// nothing); every other line opens the pattern at the first (the import is abandoned when the
// length is off) and is a step line until the steps are full, when the reading ends. A step
// line that readStep refuses abandons the import. ABL3 passes over empty lines, after the last
// step too, so that comment lines after them are still read.
template <typename ReadComment, typename ReadStep>
std::optional<ImportedPattern> readAblLines(const std::string& path, int32_t importTarget, bool passOverEmptyLines,
                                            ReadComment readComment, ReadStep readStep)
{
    TextLineReader in(path);
    if (!in.isOpen())
        return std::nullopt;
    AblRead read(path, importTarget);
    std::string raw;
    while (in.readLine(raw)) {
        const std::string line = trimSpaces(raw);
        if (isComment(line)) {
            if (!readComment(line, read))
                return std::nullopt;
            continue;
        }
        if (!read.startMessage())
            return std::nullopt;
        if (passOverEmptyLines && line.empty())
            continue;
        if (read.full())
            break;
        if (!readStep(line, read))
            return std::nullopt;
    }
    return read.finish();
}

} // namespace

std::optional<ImportedPattern> ImportABL2Pattern(const std::string& path, int32_t importTarget)
{
    bool isAbl3 = false;
    auto readComment = [&isAbl3](const std::string& line, AblRead& read) {
        if (containsNoCase(line, "ABL3 Meta tag:")) {
            isAbl3 = true;
            return false;
        }
        if (containsNoCase(line, "ABL2 Meta tag:"))
            read.setLength(lengthFromMetaLine(line));
        else if (containsNoCase(line, "tune"))
            readAbl2Sound(line, read);
        return true;
    };
    std::optional<ImportedPattern> result = readAblLines(path, importTarget, false, readComment, readAbl2Step);
    return isAbl3 ? ImportABL3Pattern(path, importTarget) : result;
}

std::optional<ImportedPattern> ImportABL3Pattern(const std::string& path, int32_t importTarget)
{
    auto readComment = [](const std::string& line, AblRead& read) {
        if (containsNoCase(line, "ABL3 Meta tag:"))
            read.setLength(lengthFromMetaLine(line));
        if (containsNoCase(line, "tune"))
            readAbl3Sound(line, read);
        return true;
    };
    auto readStep = [](const std::string& line, AblRead& read) {
        readAbl3Step(line, read);
        return true;
    };
    return readAblLines(path, importTarget, true, readComment, readStep);
}
