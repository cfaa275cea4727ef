#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "dsp/rspl/InterpPack.h"
#include "dsp/rspl/MipMapFlt.h"
#include "dsp/rspl/ResamplerFlt.h"

// The wavetable oscillator: band-limited mip-maps of the saw, the stored square shape and
// the user table, played by one resampler bound to one of them at a time.
class Wavetables {
public:
    enum Table : uint8_t { kSaw = 0, kSquare = 1, kUser = 2, kNumTables = 3 };

    static constexpr int32_t kTableLen = 32768;
    static constexpr int32_t kPeriod = 1024;
    static constexpr int32_t kNbrLevels = 12;
    static constexpr int32_t kMargin = 80;
    static constexpr int32_t kSubBlock = 32;
    static constexpr int32_t kHalfbandTaps = 41;
    // Highest pitch played (octaves above one period per 1024 samples, 16.16): a sub-block
    // read from the middle of the table then stays inside it.
    static constexpr int32_t kMaxPitch = 8 << 16;
    static constexpr int32_t kMinPitch = -16 << 16;

    Wavetables();
    ~Wavetables();
    Wavetables(const Wavetables&) = delete;
    Wavetables& operator=(const Wavetables&) = delete;

    // Binds the saw. The saw and square levels and the interpolator are built once per
    // process at the first call (thread-safe) and only read afterwards, by every engine.
    void build();
    // Mip-maps one period of kPeriod values repeated over the table (allocates; not on the
    // audio thread).
    bool buildUser(const float* period);

    // A user table for a playing engine: made on the user-interface thread (allocates),
    // published with an atomic pointer, bound by the audio thread at its next sub-block.
    // The table it replaces comes back through a second pointer and is freed on the
    // user-interface thread by freeRetiredUser, which publishUser calls first.
    static std::unique_ptr<rspl::MipMapFlt> makeUserTable(const float* period);
    void publishUser(std::unique_ptr<rspl::MipMapFlt> table);
    void freeRetiredUser();

    // Binds the resampler to a table, its read position and crossfade cleared. No allocation.
    void bind(Table t);
    // Asks the audio thread to bind a table at its next sub-block (safe from any thread).
    void requestBind(Table t) { pendingBind.store(uint8_t(t + 1), std::memory_order_relaxed); }
    Table bound() const { return boundTable; }

    // Renders count samples (normally one sub-block) at a pitch in 16.16 octaves relative to one period
    // per kPeriod output samples; the pitch is bounded and the read position pulled back
    // by whole periods once it passes the middle of the table.
    void render(float* dest, int32_t count, int32_t pitch);
    // Keeps the previous pitch (for a silent voice).
    void render(float* dest, int32_t count);
    void restart() { resampler.setPlaybackPos(0); }
    // Back to the state of a fresh bind: pitch 0, read position and crossfade cleared.
    void reset()
    {
        resampler.setPitch(0);
        bind(boundTable);
    }

    rspl::ResamplerFlt& getResampler() { return resampler; }
    const rspl::MipMapFlt& getTable(Table t) const;

    static void fillSaw(float* dest);          // kTableLen values
    static void fillSquareShape(float* dest);  // kPeriod values, scaled
    static void halfbandImpulse(double* dest); // kHalfbandTaps taps

private:
    void bindPending();

    rspl::MipMapFlt userTable;
    std::atomic<rspl::MipMapFlt*> pendingUser{nullptr};
    // Between two publications the audio thread lets go of at most two tables (one
    // still pending when the first was made, then the new one), so two slots do.
    std::atomic<rspl::MipMapFlt*> retiredUser[2] = {nullptr, nullptr};
    rspl::MipMapFlt* liveUser = nullptr; // audio thread's
    rspl::ResamplerFlt resampler;
    Table boundTable = kSaw;
    std::atomic<uint8_t> pendingBind{0};
};
