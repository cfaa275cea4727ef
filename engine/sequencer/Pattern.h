#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "rt/Relaxed.h"

struct PatternStep {
    int32_t note = 25;
    bool slide = false;
    bool accent = false;
    double position = 0.0;
    double fineTime = 0.5;
    double fineTune = 0.5;
    double pan = 0.5;
    int32_t lastNote = 25;

    // Every note write goes through here so the remembered note follows.
    void writeNote(int32_t n)
    {
        note = n;
        if (n != 0)
            lastNote = n;
    }
};

class Pattern {
public:
    static constexpr int kMaxSteps = 64;
    static constexpr size_t kNameCapacity = 255;

    explicit Pattern(int32_t length);

    int32_t length = 16;
    std::array<PatternStep, kMaxSteps> steps;
    std::string name = "Default";

    PatternStep* getStep(int32_t i);
    const PatternStep* getStep(int32_t i) const;

    // Lengths outside 1..64 would index past the steps; they are clamped.
    void setLength(int32_t len) { length = len < 1 ? 1 : (len > kMaxSteps ? kMaxSteps : len); }
    void setName(const std::string& n) { name = n; }
    void setNote(int32_t i, int32_t note);
    void setSlide(int32_t i, bool on);
    void setAccent(int32_t i, bool on);
    void setPosition(int32_t i, double pos);
    void setFineTime(int32_t i, float v);
    void setFineTune(int32_t i, float v);
    void setPan(int32_t i, float v);

    void clear();
    void clearNotes();
    void clearSlides();
    void clearAccents();
    void clearFineTune();
    void clearFineTime();
    void clearPan();
    void clearOctaves();
    void clearSteps();

    void randomizeSteps();
    void randomizeNotes();
    void randomizeSlides();
    void randomizeAccents();
    void randomizeOctaves();
    void randomizeFineTune();
    void randomizeFineTime();
    void randomizePan();

    void transposeUp();
    void transposeDown();

private:
    bool inRange(int32_t i) const { return i >= 0 && i < length; }
};

// The slots are published pointers: the user-interface side may replace a pattern while
// the audio thread reads the bank.
class PatternBank {
public:
    static constexpr int kCount = 64;
    static constexpr int kSelectable = 32;

    PatternBank();
    ~PatternBank();
    PatternBank(const PatternBank&) = delete;
    PatternBank& operator=(const PatternBank&) = delete;

    Pattern* getPattern(int32_t i);
    const Pattern* getPattern(int32_t i) const;
    // Takes ownership; the replaced pattern is handed back so the caller can keep it
    // alive while the audio thread may still read it.
    std::unique_ptr<Pattern> setPattern(int32_t i, std::unique_ptr<Pattern> p);

    const int32_t count = kCount;
    Relaxed<bool> changed{false};

private:
    std::array<std::atomic<Pattern*>, kCount> patterns{};
};
