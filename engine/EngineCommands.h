#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "rt/SpscRing.h"

class BrakmorSynth;

// One change (or one reading) that the user-interface thread asks of an engine the audio
// thread owns. It is built, with everything it needs already allocated, on the
// user-interface thread, applied by the engine's owner at a block start, then handed back
// and freed on the user-interface thread: whatever it swapped out of the engine dies there.
class EngineCommand {
public:
    virtual ~EngineCommand() = default;
    // The engine's owner: no allocation, no lock, no I/O.
    virtual void apply(BrakmorSynth& synth) noexcept = 0;
    // User-interface thread, once the engine has let go of the command.
    virtual void finish() {}
};

template <class Apply, class Finish>
class FunctionCommand final : public EngineCommand {
public:
    FunctionCommand(Apply a, Finish f) : applyFn(std::move(a)), finishFn(std::move(f)) {}
    void apply(BrakmorSynth& synth) noexcept override { applyFn(synth); }
    void finish() override { finishFn(); }

private:
    Apply applyFn;
    Finish finishFn;
};

template <class Apply, class Finish>
std::unique_ptr<EngineCommand> makeEngineCommand(Apply a, Finish f)
{
    return std::make_unique<FunctionCommand<Apply, Finish>>(std::move(a), std::move(f));
}

template <class Apply>
std::unique_ptr<EngineCommand> makeEngineCommand(Apply a)
{
    return makeEngineCommand(std::move(a), [] {});
}

// The two single-producer single-consumer rings between the user-interface thread and the
// engine's owner: commands go in, applied commands come back. Commands are applied in the
// order they were posted; one that finds the ring full waits in a backlog on the
// user-interface side and goes in, still in order, with the next post or collect.
class EngineCommandQueue {
public:
    EngineCommandQueue() = default;
    EngineCommandQueue(const EngineCommandQueue&) = delete;
    EngineCommandQueue& operator=(const EngineCommandQueue&) = delete;
    ~EngineCommandQueue();

    // User-interface thread.
    void post(std::unique_ptr<EngineCommand> command);
    // Finishes and frees what the engine handed back; true when nothing is left in flight.
    bool collect();

    // The engine's owner, at a block start: applies every command that has arrived.
    void applyAll(BrakmorSynth& synth) noexcept;
    // The engine's owner, when it no longer touches anything the applied commands held
    // (after the whole process call).
    void release() noexcept;

private:
    static constexpr uint32_t kSize = 256;
    void moveBacklog();

    SpscRing<EngineCommand*, kSize> incoming;
    SpscRing<EngineCommand*, kSize * 2> handedBack;
    // Owner side: applied, not yet handed back.
    EngineCommand* applied[kSize] = {};
    uint32_t appliedCount = 0;
    // User-interface side.
    std::vector<std::unique_ptr<EngineCommand>> backlog;
    uint64_t posted = 0;
    uint64_t collected = 0;
};
