#include <algorithm>
#include <cmath>
#include <cstdio>

#include "EngineFiles.h"
#include "FileReplace.h"
#include "MidiFileWriter.h"
#include "SavedState.h"

namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr double kSlideOverlap = 0.025; // beats the previous note goes on sounding after a slide

int32_t velocityOf(float normalised)
{
    const double v = std::ceil(double(normalised) * 127.0);
    return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, 0.0, 127.0)) : 0;
}

int32_t keyOf(int32_t note)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(note) + 35, 0, 127));
}

double gateBase(bool accent)
{
    return accent ? 0.151315789 : 0.118421052;
}

} // namespace

bool exportMidiFile(const SavedState& state, const std::string& path)
{
    const Pattern* pattern = state.editPattern();
    if (path.empty() || !pattern)
        return false;

    MidiFileWriter writer;
    writer.writeTrackName(pattern->name);
    writer.writeTempo(state.transportTempo);

    const int32_t accentVelocity = velocityOf(state.getParameter(kVelocityAccent));
    const int32_t normalVelocity = velocityOf(state.getParameter(kVelocityNoAccent));
    const double gateAdjust = (2.0 * state.getParameter(kGate) - 1.0) * 0.09;
    const double groove = state.grooveOffset;
    auto noteLength = [&](bool accent, bool justSlid) {
        double length = gateBase(accent) + gateAdjust - (justSlid ? kSlideOverlap : 0.0);
        if (groove + length >= 0.25)
            length = 0.25 - groove;
        return length;
    };

    double lastTime = 0.0;
    double hold = 0.0; // time since the last written event that lastTime has moved past
    int32_t prevNote = -1;
    bool prevSlide = false;
    bool prevAccent = false;
    const int32_t length = std::min<int32_t>(pattern->length, Pattern::kMaxSteps);
    for (int32_t i = 0; i < length; ++i) {
        const PatternStep& step = pattern->steps[i];
        const int32_t n = step.note;
        const bool slidFromNote = prevSlide && prevNote != -1 && prevNote != 0;
        const int32_t key = keyOf(n);
        bool justSlid = false;
        if (n != 0) {
            const double delta = step.position - lastTime;
            lastTime = step.position;
            const int32_t velocity = step.accent ? accentVelocity : normalVelocity;
            if (!slidFromNote)
                writer.writeEvent(kNoteOn, key, velocity, delta);
            if (prevSlide) {
                if (n == prevNote) {
                    // The tied note sounds on; what has passed since the last written
                    // event is the step's distance, not a fixed 0.25 beat, which would
                    // shift every later event after a slide or with groove.
                    hold += delta;
                } else if (prevNote == 0) {
                    hold = 0.0;
                } else {
                    writer.writeEvent(kNoteOn, key, velocity, delta + hold);
                    writer.writeEvent(kNoteOff, keyOf(prevNote), 0, kSlideOverlap);
                    lastTime += kSlideOverlap;
                    justSlid = true;
                    hold = 0.0;
                }
            } else {
                hold = 0.0;
            }
            if (!step.slide) {
                double len = noteLength(step.accent, justSlid);
                // After a slide on a grooved step the note would end after the next step
                // starts, which a file cannot say; it ends there instead.
                if (i + 1 < length)
                    len = std::min(len, std::max(0.0, pattern->steps[i + 1].position - lastTime));
                lastTime += len;
                writer.writeEvent(kNoteOff, key, 0, hold + len);
                hold = 0.0;
            }
        } else if (slidFromNote) {
            // A note that slid into a rest ends as if it had not slid; a tie before it
            // counts too, or the note would end before its last tied step.
            const double len = noteLength(prevAccent, false);
            lastTime += len;
            writer.writeEvent(kNoteOff, keyOf(prevNote), 0, hold + len);
            hold = 0.0;
        }
        if (i == length - 1 && step.slide && n != 0)
            writer.writeEvent(kNoteOff, key, 0, hold + (justSlid ? 0.2235 : 0.2485));
        prevNote = n;
        prevSlide = step.slide;
        prevAccent = step.accent;
    }
    writer.endTrack();

    const std::vector<uint8_t>& bytes = writer.bytes();
    return replaceFileWith(path, bytes.data(), bytes.size());
}
