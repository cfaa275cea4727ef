/*
 * The wavetable oscillator: the saw and square mip-maps and the interpolator are built once per
 * process and shared read-only, and each engine owns a resampler and its user tables. User tables
 * travel between threads through atomic pointers. publishUser leaves a table in pendingUser.
 * bindPending, run at the start of each render, makes it liveUser and parks the table it replaces
 * in retiredUser. freeRetiredUser deletes the parked tables on the thread that publishes. render
 * then plays in sub-blocks, keeping the read position near the middle of the table.
 */
#include "Wavetables.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// What every engine reads and nobody writes after it is made.
struct BuiltinTables {
    rspl::InterpPack interp;
    rspl::MipMapFlt tables[2]; // saw, square

    // Both tables use the same half-band kernel and level count. The square repeats its stored
    // period over the whole table.
    BuiltinTables()
    {
        double h[Wavetables::kHalfbandTaps];
        Wavetables::halfbandImpulse(h);
        std::vector<float> data(Wavetables::kTableLen);
        Wavetables::fillSaw(data.data());
        tables[0].initSample(Wavetables::kTableLen, Wavetables::kMargin, Wavetables::kMargin, Wavetables::kNbrLevels, h,
                             Wavetables::kHalfbandTaps);
        tables[0].fillSample(data.data(), Wavetables::kTableLen);

        float period[Wavetables::kPeriod];
        Wavetables::fillSquareShape(period);
        // 32768 / 1024 gives 32 copies of the period.
        for (int32_t i = 0; i < Wavetables::kTableLen; ++i)
            data[size_t(i)] = period[i % Wavetables::kPeriod];
        tables[1].initSample(Wavetables::kTableLen, Wavetables::kMargin, Wavetables::kMargin, Wavetables::kNbrLevels, h,
                             Wavetables::kHalfbandTaps);
        tables[1].fillSample(data.data(), Wavetables::kTableLen);
    }
};

const BuiltinTables& builtinTables()
{
    // A function-local static is initialised once, even under concurrent first calls.
    static const BuiltinTables shared; // built by the first engine, under the static's guard
    return shared;
}

} // namespace

Wavetables::Wavetables()
{
    resampler.setInterp(builtinTables().interp);
}

const rspl::MipMapFlt& Wavetables::getTable(Table t) const
{
    // This is the table buildUser fills. bind prefers liveUser when one has been published.
    if (t == kUser)
        return userTable;
    return builtinTables().tables[t == kSquare ? 1 : 0];
}

Wavetables::~Wavetables()
{
    // Deletes the user tables on every path they can be in: pending, retired and live.
    delete pendingUser.exchange(nullptr);
    freeRetiredUser();
    delete liveUser;
}

void Wavetables::fillSaw(float* dest)
{
    // A ramp that rises from -1 by a fixed step and restarts every kPeriod samples.
    for (int32_t i = 0; i < kTableLen; ++i)
        dest[i] = float(-1.0 + double(i % kPeriod) * 0.0019550342130987292);
}

// One period of a recorded square wave: each half jumps, climbs to its extreme over about
// 60 samples and then sags towards zero as a coupled output would.
void Wavetables::fillSquareShape(float* dest)
{
    // Rises along a quarter sine from jumpTo to extreme over 62 samples, then decays
    // exponentially.
    auto half = [](double t, double jumpTo, double extreme, double tau) {
        if (t < 62.0)
            return jumpTo + (extreme - jumpTo) * std::sin(M_PI / 2.0 * t / 62.0);
        return extreme * std::exp(-(t - 62.0) / tau);
    };
    // The time constant is chosen so that exp(-448/tau) = 0.42/0.938: the high half falls to 0.42
    // at 448 samples past its peak.
    const double tauHigh = 448.0 / std::log(0.938 / 0.42);
    const double tauLow = 435.0 / std::log(0.966 / 0.44);
    for (int32_t i = 0; i < kPeriod; ++i) {
        double v;
        // The high half spans i = 2..525 (524 samples). The low half runs from 526 and wraps
        // through 0 and 1. For example, i = 0 gives t = 0 + 1024 − 526 = 498.
        if (i >= 2 && i < 526)
            v = half(double(i - 2), 0.55, 0.938, tauHigh);
        else
            v = -half(double(i >= 526 ? i - 526 : i + kPeriod - 526), 0.58, 0.966, tauLow);
        dest[i] = float(float(float(v) / 1.5f) * 1.5979444);
    }
}

// Kaiser-windowed half-band low-pass: every second tap but the centre is zero.
void Wavetables::halfbandImpulse(double* dest)
{
    // Series for the modified Bessel function I0, truncated after 49 terms.
    auto i0 = [](double x) {
        double s = 1.0, t = 1.0;
        for (int k = 1; k < 50; ++k) {
            t *= (x / (2.0 * k)) * (x / (2.0 * k));
            s += t;
        }
        return s;
    };
    constexpr int half = kHalfbandTaps / 2;
    constexpr double beta = 8.0;
    for (int n = -half; n <= half; ++n) {
        const double r = double(n) / half;
        const double w = i0(beta * std::sqrt(1.0 - r * r)) / i0(beta);
        const double s = n == 0 ? 0.5 : std::sin(M_PI * n / 2.0) / (M_PI * n);
        // The even taps are forced to exactly zero, because sin(πn/2) would otherwise leave
        // rounding residue.
        dest[n + half] = (n != 0 && n % 2 == 0) ? 0.0 : s * w;
    }
    double sum = 0.0;
    for (int k = 0; k < kHalfbandTaps; ++k)
        sum += dest[k];
    for (int k = 0; k < kHalfbandTaps; ++k)
        dest[k] /= sum; // unity gain at DC, so every level keeps the table's offset
}

void Wavetables::build()
{
    bind(kSaw);
}

namespace {

bool fillUserTable(rspl::MipMapFlt& table, const float* period)
{
    double h[Wavetables::kHalfbandTaps];
    Wavetables::halfbandImpulse(h);
    std::vector<float> data(Wavetables::kTableLen);
    for (int32_t i = 0; i < Wavetables::kTableLen; ++i)
        data[size_t(i)] = period[i % Wavetables::kPeriod];
    // On failure the table is left in whatever state initSample produced, and the caller gets
    // false.
    if (!table.initSample(Wavetables::kTableLen, Wavetables::kMargin, Wavetables::kMargin, Wavetables::kNbrLevels, h,
                          Wavetables::kHalfbandTaps))
        return false;
    return table.fillSample(data.data(), Wavetables::kTableLen);
}

} // namespace

bool Wavetables::buildUser(const float* period)
{
    return fillUserTable(userTable, period);
}

std::unique_ptr<rspl::MipMapFlt> Wavetables::makeUserTable(const float* period)
{
    // A fresh table, so the one the audio thread may be reading is never written.
    auto table = std::make_unique<rspl::MipMapFlt>();
    if (!fillUserTable(*table, period))
        return nullptr;
    return table;
}

void Wavetables::publishUser(std::unique_ptr<rspl::MipMapFlt> table)
{
    // A null table, such as a failed makeUserTable, leaves any pending table in place.
    if (!table)
        return;
    // Emptying the retired slots first gives bindPending somewhere to park the table it replaces.
    freeRetiredUser();
    // A later Waveform change still wins: the audio thread takes the table first.
    pendingBind.store(0, std::memory_order_relaxed);
    // A table the audio thread has not taken yet was never read: free it here.
    delete pendingUser.exchange(table.release(), std::memory_order_acq_rel);
}

void Wavetables::freeRetiredUser()
{
    for (auto& slot : retiredUser)
        delete slot.exchange(nullptr, std::memory_order_acquire);
}

void Wavetables::bind(Table t)
{
    boundTable = t;
    const rspl::MipMapFlt& table = t == kUser && liveUser ? *liveUser : getTable(t);
    if (table.isReady())
        resampler.setSample(table);
    else
        resampler.removeSample();
    resampler.clearBuffers();
}

void Wavetables::bindPending()
{
    if (rspl::MipMapFlt* fresh = pendingUser.exchange(nullptr, std::memory_order_acq_rel)) {
        rspl::MipMapFlt* old = liveUser;
        liveUser = fresh;
        bind(kUser);
        // The old table goes into the first empty slot. With no old table, the loop stops at once.
        for (auto& slot : retiredUser) {
            rspl::MipMapFlt* empty = nullptr;
            if (!old || slot.compare_exchange_strong(empty, old, std::memory_order_acq_rel))
                break;
        }
    }
    // requestBind stores t + 1, so 0 means no request. Values above kNumTables are ignored.
    const uint8_t p = pendingBind.exchange(0, std::memory_order_relaxed);
    if (p != 0 && p <= kNumTables)
        bind(Table(p - 1));
}

void Wavetables::render(float* dest, int32_t count, int32_t pitch)
{
    bindPending();
    resampler.setPitch(std::clamp(pitch, kMinPitch, kMaxPitch));
    render(dest, count);
}

void Wavetables::render(float* dest, int32_t count)
{
    bindPending();
    // Positions are 32.32 fixed point. Because the middle (16384) is a multiple of the period,
    // pulling back keeps the phase. For example, 20000 becomes 16384 + 20000 % 1024 = 16928.
    constexpr int64_t middle = int64_t(kTableLen / 2) << 32;
    constexpr int64_t period = int64_t(kPeriod) << 32;
    // The last sub-block is shorter when count is not a multiple of kSubBlock.
    for (int32_t done = 0; done < count; done += kSubBlock) {
        const int64_t pos = resampler.getPlaybackPos();
        if (pos >= middle)
            resampler.setPlaybackPos(middle + pos % period);
        else if (pos < 0)
            resampler.setPlaybackPos(0);
        resampler.interpolateBlock(dest + done, std::min(kSubBlock, count - done));
    }
}
