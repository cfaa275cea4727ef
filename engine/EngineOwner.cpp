#include "EngineOwner.h"

#include "BrakmorSynth.h"

#include <algorithm>
#include <chrono>
#include <thread>

EngineOwner::EngineOwner(BrakmorSynth& synth) : engine(synth) {}

EngineOwner::~EngineOwner() = default;

void EngineOwner::activate()
{
    blocksSeen = blocksBegun.load(std::memory_order_relaxed);
    blocksSeenAt = std::chrono::steady_clock::now();
    active = true;
    processing.store(true);
}

void EngineOwner::deactivate()
{
    if (!active)
        return;
    // Nothing asked before the stop may be lost: what is still queued is applied here.
    processing.store(false);
    settle();
    active = false;
}

void EngineOwner::change(std::unique_ptr<EngineCommand> command)
{
    if (!command)
        return;
    if (!active) {
        command->apply(engine);
        serveHere();
        command->finish();
        return;
    }
    commands.post(std::move(command));
}

bool EngineOwner::beginBlock() noexcept
{
    int expected = kNobody;
    if (!processing.load() || !holder.compare_exchange_strong(expected, kAudioThread))
        return false;
    // Checked again under the hold: a deactivation that settled before this block began
    // must not find the engine taken after it returned.
    if (!processing.load()) {
        holder.store(kNobody);
        return false;
    }
    blocksBegun.fetch_add(1, std::memory_order_relaxed);
    if (beforeCommands)
        beforeCommands(engine);
    commands.applyAll(engine);
    return true;
}

void EngineOwner::endBlock() noexcept
{
    // The commands may hold what the block read (a replaced pattern): handed back only now.
    commands.release();
    holder.store(kNobody);
}

// No block serves them while this thread holds the engine, and maybe none comes for long.
void EngineOwner::serveHere()
{
    engine.servePatternRequests();
}

// Takes the engine when the audio thread does not hold it and applies the queued commands
// here; the audio thread renders silence for a block that starts meanwhile.
bool EngineOwner::applyCommandsHere()
{
    int expected = kNobody;
    if (!holder.compare_exchange_strong(expected, kUserThread))
        return false;
    if (beforeCommands)
        beforeCommands(engine);
    commands.applyAll(engine);
    serveHere();
    commands.release();
    holder.store(kNobody);
    return true;
}

// The audio thread serves the queue within a block or two while it runs.
std::chrono::milliseconds EngineOwner::patience() const
{
    const double blockSeconds = engine.preparedRate() > 0.0 ? engine.preparedBlock() / engine.preparedRate() : 0.0;
    return std::chrono::milliseconds(std::max(20, int(blockSeconds * 4000.0)));
}

bool EngineOwner::collect()
{
    if (commands.collect() || !active)
        return true;
    const uint32_t begun = blocksBegun.load(std::memory_order_relaxed);
    const auto now = std::chrono::steady_clock::now();
    if (begun != blocksSeen) {
        blocksSeen = begun;
        blocksSeenAt = now;
        return false;
    }
    return now - blocksSeenAt >= patience() && applyCommandsHere() && commands.collect();
}

// An audio thread that has stopped calling gets the commands applied on this thread instead.
void EngineOwner::waitFor(const bool& done)
{
    using namespace std::chrono;
    const auto wait = patience();
    const auto start = steady_clock::now();
    while (true) {
        commands.collect();
        if (done)
            return;
        const bool audioStopped = !processing.load();
        if ((audioStopped || steady_clock::now() - start >= wait) && applyCommandsHere())
            continue;
        std::this_thread::sleep_for(milliseconds(1));
    }
}

void EngineOwner::settle()
{
    if (!active)
        return;
    bool done = false;
    commands.post(makeEngineCommand([](BrakmorSynth&) {}, [&done] { done = true; }));
    waitFor(done);
}

SavedState& EngineOwner::readable()
{
    if (!saved)
        saved = std::make_unique<SavedState>();
    SavedState* to = saved.get();
    if (!active) {
        engine.copyStateTo(*to);
        return *to;
    }
    bool done = false;
    commands.post(makeEngineCommand([to](BrakmorSynth& synth) { synth.copyStateTo(*to); }, [&done] { done = true; }));
    waitFor(done);
    return *to;
}
