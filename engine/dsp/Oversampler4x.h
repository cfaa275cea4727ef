#pragma once
#include <memory>

// 4x up- and down-sampling for the distortion: two cascaded 2x stages of a polyphase IIR
// half-band filter each. The allpass sections run four at a time in vector rows; lanes 2
// and 3 of a row take what lanes 0 and 1 gave on the previous call, so each stage is the
// plain two-branch form delayed by one sample of its lower rate.
namespace oversampling {

typedef float Vec4 __attribute__((vector_size(16)));

constexpr int kNarrowCoefs = 8; // base rate <-> twice the base rate
constexpr int kWideCoefs = 3;   // twice <-> four times the base rate

struct SectionRow {
    Vec4 coef;
    Vec4 prevIn;
    Vec4 prevOut;
};

struct alignas(16) ChannelState {
    SectionRow narrow[2];
    SectionRow wide;
};

void initChannel(ChannelState& st);
void setChannelCoefs(ChannelState& st, const double* narrowCoefs, const double* wideCoefs);
void clearChannel(ChannelState& st);

// Keeps existing states, appends fresh ones; allocates, so never on the audio path.
void resizeStates(std::unique_ptr<ChannelState[]>& states, int& channels, int count);

} // namespace oversampling

class Upsampler4x {
public:
    void setChannelCount(int count);
    int channelCount() const { return channels; }
    void setCoefs(int channel, const double* narrowCoefs, const double* wideCoefs);
    void clearBuffers();
    // Writes 4 * count samples to out from count samples of in.
    void process(int channel, float* out, const float* in, int count);

private:
    std::unique_ptr<oversampling::ChannelState[]> states;
    int channels = 0;
};

class Downsampler4x {
public:
    void setChannelCount(int count);
    int channelCount() const { return channels; }
    void setCoefs(int channel, const double* narrowCoefs, const double* wideCoefs);
    void clearBuffers();
    // Writes count samples to out from 4 * count samples of in.
    void process(int channel, float* out, const float* in, int count);

private:
    std::unique_ptr<oversampling::ChannelState[]> states;
    int channels = 0;
};
