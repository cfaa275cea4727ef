#pragma once
#include <cstdint>
#include <vector>

struct sf_private_tag;

// Reads a PCM WAV file (8, 16, 24 or 32 bits, any channel count, plain or
// WAVE_FORMAT_EXTENSIBLE) as interleaved floats scaled to -1..1. Anything else, and
// a file whose chunks claim more bytes than it holds, is refused: isOpen() is false.
class WavInFile {
public:
    explicit WavInFile(const char* fileName);
    ~WavInFile();
    WavInFile(const WavInFile&) = delete;
    WavInFile& operator=(const WavInFile&) = delete;

    bool isOpen() const { return file != nullptr; }
    int getNumChannels() const { return channels; }
    int getNumBits() const { return bits; }
    uint32_t getSampleRate() const { return sampleRate; }
    // Frames in the file.
    int64_t getNumSamples() const { return frames; }

    // Reads up to maxElems interleaved sample values; returns how many it read.
    int read(float* buffer, int maxElems);
    bool eof() const { return !file || (framesLeft == 0 && splitFrameUsed == splitFrame.size()); }

private:
    void close();

    sf_private_tag* file = nullptr;
    int descriptor = -1; // ours to close, also when the library refused the file
    int channels = 0;
    int bits = 0;
    uint32_t sampleRate = 0;
    int64_t frames = 0;
    int64_t framesLeft = 0;
    // A frame split between two reads: its values not yet handed out.
    std::vector<float> splitFrame;
    std::size_t splitFrameUsed = 0;
};
