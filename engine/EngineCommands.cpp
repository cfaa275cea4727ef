/*
 * Implements the command rings. post moves ownership toward the engine, applyAll and release on
 * the engine's side apply commands and hand them back, and collect finishes them on the posting
 * side, counting collected against posted.
 */
#include "EngineCommands.h"

EngineCommandQueue::~EngineCommandQueue()
{
    // Nobody applies or hands back any more: whatever is left is simply dropped.
    EngineCommand* c = nullptr;
    while (incoming.pop(c))
        delete c;
    while (handedBack.pop(c))
        delete c;
    for (uint32_t i = 0; i < appliedCount; ++i)
        delete applied[i];
}

void EngineCommandQueue::moveBacklog()
{
    size_t moved = 0;
    // Stops at the first failed push. Ownership is given up only once the ring holds the pointer,
    // so order is kept.
    while (moved < backlog.size() && incoming.push(backlog[moved].get())) {
        (void)backlog[moved].release();
        ++moved;
    }
    backlog.erase(backlog.begin(), backlog.begin() + static_cast<std::ptrdiff_t>(moved));
}

void EngineCommandQueue::post(std::unique_ptr<EngineCommand> command)
{
    if (!command)
        return;
    ++posted;
    moveBacklog();
    // Goes straight into the ring only when no older command waits, so order holds.
    if (backlog.empty() && incoming.push(command.get())) {
        (void)command.release();
        return;
    }
    backlog.push_back(std::move(command));
}

bool EngineCommandQueue::collect()
{
    EngineCommand* c = nullptr;
    while (handedBack.pop(c)) {
        std::unique_ptr<EngineCommand> owned(c);
        ++collected;
        owned->finish();
    }
    moveBacklog();
    return collected == posted;
}

void EngineCommandQueue::applyAll(BrakmorSynth& synth) noexcept
{
    EngineCommand* c = nullptr;
    // Capped at kSize so applied never overflows; the rest stay in the ring for the next block.
    while (appliedCount < kSize && incoming.pop(c)) {
        c->apply(synth);
        applied[appliedCount++] = c;
    }
}

void EngineCommandQueue::release() noexcept
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < appliedCount; ++i) {
        if (!handedBack.push(applied[i]))
            applied[kept++] = applied[i]; // handed back after a later block
    }
    appliedCount = kept;
}
