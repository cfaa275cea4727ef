/*
 * Turns editor command names and payloads into engine changes. Names are matched against constant
 * tables: step edits, step values, lanes and whole-pattern commands. Each match captures its
 * decoded values in a closure handed to EngineOwner::change. While the owner is inactive, import
 * and pattern reads touch the engine directly instead. Pattern copies for the editor come from
 * fillPatternMessage, either at once or through a PatternDataCommand, and PatternDataRequest keeps
 * only one in flight.
 */
#include "EditorCommands.h"

#include "BrakmorSynth.h"
#include "EngineFiles.h"
#include "EngineOwner.h"

#include <climits>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

namespace EditorCommands {

namespace {

// A null name matches nothing, so every lookup below tolerates a missing name.
bool is(const char* a, const char* b)
{
    return a && std::strcmp(a, b) == 0;
}

// Null when there is no edit pattern or getStep gives null; callers then leave the engine
// unchanged.
PatternStep* editStep(BrakmorSynth& synth, int32_t step)
{
    Pattern* p = synth.editPattern();
    return p ? p->getStep(step) : nullptr;
}

// A null flag means the decoded value is a note, written through writeNote; otherwise it is a
// switch stored as value != 0.
constexpr struct {
    const char* name;
    bool PatternStep::*flag; // null: the note
} kStepEdits[] = {
    {"SetStep", nullptr},
    {"SetSlide", &PatternStep::slide},
    {"SetAccent", &PatternStep::accent},
    {"SetNote", nullptr},
};

constexpr struct {
    const char* name;
    double PatternStep::*value;
} kStepValues[] = {
    {"SetFineTime", &PatternStep::fineTime},
    {"SetFineTune", &PatternStep::fineTune},
    {"SetPan", &PatternStep::pan},
};

// Entry order fixes the lane bits: entry i is bit 1u << i, so reordering changes what a lane mask
// selects.
constexpr struct {
    const char* name;
    void (Pattern::*operation)();
} kLanes[] = {
    {"RandomFineTune", &Pattern::randomizeFineTune}, {"ClearFineTune", &Pattern::clearFineTune},
    {"RandomFineTime", &Pattern::randomizeFineTime}, {"ClearFineTime", &Pattern::clearFineTime},
    {"RandomPan", &Pattern::randomizePan},           {"ClearPan", &Pattern::clearPan},
    {"RandomNote", &Pattern::randomizeNotes},        {"ClearNote", &Pattern::clearNotes},
    {"RandomSlide", &Pattern::randomizeSlides},      {"ClearSlide", &Pattern::clearSlides},
    {"RandomAccent", &Pattern::randomizeAccents},    {"ClearAccent", &Pattern::clearAccents},
    {"RandomOctave", &Pattern::randomizeOctaves},    {"ClearOctave", &Pattern::clearOctaves},
    {"RandomStep", &Pattern::randomizeSteps},        {"ClearStep", &Pattern::clearSteps},
};
static_assert(std::size(kLanes) == kLaneCount);
static_assert(std::size(kStepEdits) + std::size(kStepValues) == kStepCommandCount);

// Runs the selected lanes in table order, looking up the edit pattern afresh for each; bits 16 and
// above are ignored. Mask 0x5 runs RandomFineTune then RandomFineTime.
void runLanes(uint32_t lanes, BrakmorSynth& synth)
{
    for (size_t i = 0; i < std::size(kLanes); ++i) {
        if (!(lanes & (1u << i)))
            continue;
        // Through a local: GCC's bounds check misreads an indexed member-function call.
        const auto operation = kLanes[i].operation;
        if (Pattern* p = synth.editPattern())
            (p->*operation)();
    }
}

// -1 (the current pattern) or a bank index; anything else is refused.
std::optional<int32_t> patternIndex(int64_t value)
{
    // The range check comes first, so the narrowing cast below can never truncate.
    if (value < -1 || value >= PatternBank::kCount)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// Appends the extension unless the text after the last dot already equals it: with "mid", "a.mid"
// stays, while "a" and "a.txt" become "a.mid" and "a.txt.mid".
std::string exportPath(const std::string& path, const std::string& extension)
{
    const auto dot = path.rfind('.');
    const std::string tail = dot == std::string::npos ? path : path.substr(dot + 1);
    return tail == extension ? path : path + "." + extension;
}

} // namespace

// Indices below the edit table's size name edits; the rest index the value table, so 3 gives
// "SetNote" and 4 "SetFineTime".
const char* stepCommandName(size_t i)
{
    return i < std::size(kStepEdits) ? kStepEdits[i].name : kStepValues[i - std::size(kStepEdits)].name;
}

const char* laneName(size_t i)
{
    return kLanes[i].name;
}

const char* const kIntCommands[12] = {"SetRandomFlags", "GetRandomFlags", "clear",     "copy",
                                      "paste",          "random",         "clearall",  "randomall",
                                      "transposedown",  "transposeup",    "shiftleft", "shiftright"};

bool runStepCommand(EngineOwner& owner, const char* name, const void* data, uint32_t size)
{
    for (const auto& e : kStepEdits) {
        if (!is(name, e.name))
            continue;
        // A matching name with a missing or wrongly sized record is reported as unhandled.
        if (!data || size != Payload::kStepEditSize)
            return false;
        const auto edit = decodeStepEditMessage(data, size, e.flag ? StepEditValue::kSwitch : StepEditValue::kNote);
        // A record that decodes to nothing still counts as handled; no change is queued.
        if (!edit)
            return true;
        // The flag pointer and decoded edit are captured by value, so the closure stays valid
        // after this call returns.
        owner.change([flag = e.flag, edit = *edit](BrakmorSynth& synth) {
            PatternStep* s = editStep(synth, edit.step);
            if (!s)
                return;
            if (flag)
                s->*flag = edit.value != 0;
            else
                s->writeNote(edit.value);
            // Only these edits mark the pattern changed; the value edits below do not.
            synth.markPatternChanged();
        });
        return true;
    }
    for (const auto& e : kStepValues) {
        if (!is(name, e.name))
            continue;
        if (!data || size != Payload::kStepValueSize)
            return false;
        const auto edit = decodeStepValueMessage(data, size);
        if (!edit)
            return true;
        owner.change([value = e.value, edit = *edit](BrakmorSynth& synth) {
            if (PatternStep* s = editStep(synth, edit.step))
                s->*value = edit.value;
        });
        return true;
    }
    return false;
}

void playKeyboardNote(EngineOwner& owner, const KeyboardNoteMessage& key)
{
    // Notes outside MIDI's 0..127 are dropped, as is any status other than note-on 0x90 or
    // note-off 0x80.
    if (key.note < 0 || key.note > 127)
        return;
    // The note rings are the engine's own crossing to the audio thread.
    BrakmorSynth& synth = owner.getEngine();
    if (key.status == 0x90)
        synth.midiInNoteOn(key.note, key.velocity);
    else if (key.status == 0x80)
        synth.midiInNoteOff(key.note, key.velocity);
}

void importPattern(EngineOwner& owner, const PatternMessage& message)
{
    // While inactive, the engine builds and installs the pattern itself, with no change queued.
    if (!owner.isActive()) {
        owner.getEngine().installPatternData(message);
        return;
    }
    // Built here, outside the change. The shared_ptr makes the closure copyable although it
    // carries a unique_ptr, and a failed build queues nothing.
    auto pattern = std::make_shared<std::unique_ptr<Pattern>>(owner.getEngine().buildPattern(message));
    if (!*pattern)
        return;
    owner.change([pattern, index = message.index](BrakmorSynth& synth) { synth.swapInPattern(index, *pattern); });
}

bool exportPattern(EngineOwner& owner, const PatternExportMessage& request, const BankWriter& writeBank)
{
    // An empty path writes nothing and counts as success.
    if (request.path.empty())
        return true;
    const std::string path = exportPath(request.path, request.extension);
    const std::string& ext = request.extension;
    // Without a bank writer, a "b303" export fails.
    if (ext == "b303")
        return writeBank ? writeBank(path, owner.readable()) : false;
    // Any other extension is ignored and reported as success.
    if (ext != "303" && ext != "pat" && ext != "phptr" && ext != "mid")
        return true;
    // The writers read a copy; the own file's writer renames its pattern, which is then
    // passed on to the engine.
    SavedState& state = owner.readable();
    const Pattern* before = state.editPattern();
    const std::string oldName = before ? before->name : std::string();
    bool written = true;
    if (ext == "303")
        written = savePatternFile(state, path);
    else if (ext == "pat")
        written = exportAbl3Pattern(state, path);
    else if (ext == "phptr")
        written = exportPhoscyonPattern(state, path);
    else
        written = exportMidiFile(state, path);
    if (ext == "303") {
        const Pattern* after = state.editPattern();
        // The rename is forwarded whether or not the file was written, cut to kNameCapacity
        // characters.
        if (after && after->name != oldName) {
            std::string name = after->name;
            owner.change([name = std::move(name)](BrakmorSynth& engine) {
                if (Pattern* p = engine.editPattern()) {
                    p->name.assign(name, 0, Pattern::kNameCapacity);
                    engine.markPatternChanged();
                }
            });
        }
    }
    return written;
}

// Example: "RandomPan" is entry 4, so it gives 0x10.
uint32_t laneBit(const char* name)
{
    for (size_t i = 0; i < std::size(kLanes); ++i)
        if (is(name, kLanes[i].name))
            return 1u << i;
    return 0;
}

void runFloatCommand(EngineOwner& owner, uint32_t lanes, FloatAction action)
{
    // Lanes run before the action inside one change; only kNone marks the pattern changed
    // explicitly.
    owner.change([lanes, action](BrakmorSynth& synth) {
        runLanes(lanes, synth);
        switch (action) {
        case FloatAction::kPlay:
            synth.restartTransport();
            break;
        case FloatAction::kStop:
            synth.stopTransport(); // Internal and Arp only
            break;
        case FloatAction::kPreSonus:
            synth.setPresonus(true);
            break;
        case FloatAction::kNone:
            synth.markPatternChanged();
            break;
        }
    });
}

bool runIntCommand(EngineOwner& owner, const char* name, int64_t value)
{
    if (is(name, "SetRandomFlags")) {
        // A value outside int32 is dropped, but the command still counts as handled.
        if (value >= INT32_MIN && value <= INT32_MAX)
            owner.change([flags = static_cast<int32_t>(value)](BrakmorSynth& synth) { synth.setRandomFlags(flags); });
        return true;
    }
    if (is(name, "clear") || is(name, "copy") || is(name, "paste") || is(name, "random")) {
        const auto index = patternIndex(value);
        // An index refused by patternIndex is swallowed as handled.
        if (!index)
            return true;
        if (is(name, "clear")) {
            owner.change([index = *index](BrakmorSynth& synth) {
                if (index == -1) {
                    synth.clearPattern();
                } else {
                    synth.patterns().getPattern(index)->clear();
                    // Bank patterns other than the current one change silently.
                    if (index == synth.currentPatternIndex())
                        synth.markPatternChanged(); // the pattern shown
                }
            });
        } else if (is(name, "copy")) {
            owner.change([index = *index](BrakmorSynth& synth) { synth.copyPattern(index); });
        } else if (is(name, "paste")) {
            owner.change([index = *index](BrakmorSynth& synth) { synth.pastePattern(index); });
        } else {
            owner.change([index = *index](BrakmorSynth& synth) {
                // An explicit index is skipped while randomizePending is set.
                if (index == -1)
                    synth.requestRandomize(); // served by the clock at its next block
                else if (!synth.randomizePending())
                    synth.randomizePattern(index);
            });
        }
        return true;
    }
    // Captureless lambdas convert to plain function pointers, so this table can be constexpr and
    // each entry passed to change as is.
    static constexpr struct {
        const char* name;
        void (*run)(BrakmorSynth&);
    } kWholePatternCommands[] = {
        {"clearall", [](BrakmorSynth& synth) { synth.clearAllPatterns(); }},
        {"randomall", [](BrakmorSynth& synth) { synth.randomizeAllPatterns(); }},
        {"shiftleft", [](BrakmorSynth& synth) { synth.shiftPatternLeft(); }},
        {"shiftright", [](BrakmorSynth& synth) { synth.shiftPatternRight(); }},
    };
    for (const auto& c : kWholePatternCommands) {
        if (is(name, c.name)) {
            owner.change(c.run);
            return true;
        }
    }
    if (is(name, "transposeup") || is(name, "transposedown")) {
        // The direction is decided here from the name and copied into the closure.
        owner.change([up = is(name, "transposeup")](BrakmorSynth& synth) {
            if (Pattern* p = synth.editPattern()) {
                if (up)
                    p->transposeUp();
                else
                    p->transposeDown();
                synth.markPatternChanged();
            }
        });
        return true;
    }
    // "GetRandomFlags" and unknown names end here as unhandled.
    return false;
}

void fillPatternMessage(const BrakmorSynth& synth, PatternMessage& message)
{
    message.index = synth.currentPatternIndex();
    message.playingStep = synth.nextStepIndex();
    // Length and name are reset first, so no current pattern yields an empty message. Steps are
    // not cleared: slots from kNumSteps or from the pattern's length onward keep earlier contents.
    message.length = 0;
    message.name.clear();
    if (const Pattern* p = synth.patterns().getPattern(synth.currentPatternIndex())) {
        message.length = p->length;
        message.name.assign(p->name, 0, Pattern::kNameCapacity);
        for (int32_t i = 0; i < p->length && i < PatternMessage::kNumSteps; ++i) {
            const PatternStep& s = p->steps[i];
            message.steps[i] = {s.note, s.slide, s.accent, s.position, s.fineTime, s.fineTune, s.pan, s.lastNote};
        }
    }
}

namespace {

// Filled by the audio thread, delivered on the user-interface thread.
class PatternDataCommand final : public EngineCommand {
public:
    // The name buffer is reserved here, on the user-interface thread, so the audio thread's name
    // copy of at most kNameCapacity characters fits in capacity already held.
    explicit PatternDataCommand(std::function<void(const PatternMessage&)> done) : onDone(std::move(done))
    {
        message.name.reserve(Pattern::kNameCapacity);
    }
    // Runs on the audio thread; finish later hands the filled message to onDone.
    void apply(BrakmorSynth& synth) noexcept override { fillPatternMessage(synth, message); }
    void finish() override { onDone(message); }

private:
    std::function<void(const PatternMessage&)> onDone;
    PatternMessage message;
};

} // namespace

PatternDataRequest::PatternDataRequest(Deliver d) : deliver(std::move(d)) {}

void PatternDataRequest::request(EngineOwner& owner)
{
    // Inactive: filled and delivered synchronously, without touching pending.
    if (!owner.isActive()) {
        PatternMessage message;
        fillPatternMessage(owner.getEngine(), message);
        deliver(message);
        return;
    }
    // Requests made while one is in flight collapse into one more: three calls during a fetch
    // yield a single follow-up.
    if (pending) {
        again = true;
        return;
    }
    pending = true;
    std::unique_ptr<EngineCommand> command = std::make_unique<PatternDataCommand>(
        [this, &owner](const PatternMessage& message) {
            // Pending is cleared before delivery, so a request made from inside deliver starts a
            // new fetch rather than setting again.
            pending = false;
            deliver(message);
            // A request that came in meanwhile is served now, with again reset before the call.
            if (std::exchange(again, false))
                request(owner);
        });
    owner.change(std::move(command));
}

} // namespace EditorCommands
