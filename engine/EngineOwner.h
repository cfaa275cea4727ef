#pragma once
// Who may write an engine, and when. While its owner is active the audio thread holds the
// engine during each block: a change asked on the user-interface thread becomes a command
// applied at the start of the next block, and what that thread reads comes from a copy the
// audio thread makes. While inactive the user-interface thread owns it and changes it at
// once. The VST3 processor and the standalone program's plug-in object share this.
#include "EngineCommands.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class BrakmorSynth;
struct SavedState;

class EngineOwner {
public:
    // Out of line: the snapshot's type is complete only there.
    explicit EngineOwner(BrakmorSynth& synth);
    EngineOwner(const EngineOwner&) = delete;
    EngineOwner& operator=(const EngineOwner&) = delete;
    ~EngineOwner();

    // Runs with the engine held, before the queued commands, wherever they are applied (the
    // audio thread, or this thread taking over): for values handed over without the queue.
    // Set before the first activation; it must not allocate, lock or wait.
    void setBeforeCommands(std::function<void(BrakmorSynth&)> hook) { beforeCommands = std::move(hook); }

    // User-interface thread. Deactivating applies whatever is still queued first.
    void activate();
    void deactivate();
    bool isActive() const { return active; }

    template <class Apply>
    void change(Apply apply)
    {
        if (!active) {
            apply(engine);
            serveHere();
            return;
        }
        commands.post(makeEngineCommand(std::move(apply)));
    }
    void change(std::unique_ptr<EngineCommand> command);
    // What a save reads of the engine, copied after every change asked so far (by the audio
    // thread while active). This thread's own until its next call.
    SavedState& readable();
    // Waits until every change asked so far has been applied.
    void settle();
    // Audio thread: whether blocks may run at all (false while deactivated).
    bool isProcessing() const noexcept { return processing.load(std::memory_order_relaxed); }
    // Finishes and frees what the audio thread handed back; true when nothing is in flight.
    // Commands still waiting when the audio thread has begun no block for a while (a stream
    // that stopped or never started) are applied here, so the user's edits are not held.
    bool collect();

    // Audio thread, around one block. False: the engine is not this thread's now and the
    // block is silence (endBlock is then not called).
    bool beginBlock() noexcept;
    void endBlock() noexcept;

    // The engine itself, for what only reads its settled parts (building a pattern) or runs
    // while inactive.
    BrakmorSynth& getEngine() { return engine; }

private:
    // What the engine's next block start would serve, served now by this thread.
    void serveHere();
    void waitFor(const bool& done);
    bool applyCommandsHere();
    // How long the audio thread may take to serve the queue before this thread does.
    std::chrono::milliseconds patience() const;

    BrakmorSynth& engine;
    EngineCommandQueue commands;
    // Who holds the engine during a block: nobody, the audio thread, or the user-interface
    // thread applying commands itself when the audio thread has stopped calling.
    enum : int { kNobody, kAudioThread, kUserThread };
    std::atomic<int> holder{kNobody};
    bool active = false;                                // user-interface side
    std::atomic<bool> processing{false};                // the audio thread's view of it
    std::atomic<uint32_t> blocksBegun{0};               // counted by the audio thread
    uint32_t blocksSeen = 0;                            // user-interface side: the count last seen
    std::chrono::steady_clock::time_point blocksSeenAt; // and when it last moved
    std::unique_ptr<SavedState> saved;                  // made at the first readable()
    std::function<void(BrakmorSynth&)> beforeCommands;
};
