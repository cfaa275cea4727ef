#pragma once
#include <string>
#include <vector>

// Stereo 32-bit float WAV files through libsndfile.
struct StereoAudio {
    int rate = 44100;
    std::vector<float> left;
    std::vector<float> right;
};

// Writes a file block by block.
class StereoWavWriter {
public:
    StereoWavWriter() = default;
    ~StereoWavWriter();
    StereoWavWriter(const StereoWavWriter&) = delete;
    StereoWavWriter& operator=(const StereoWavWriter&) = delete;

    bool open(const std::string& path, int rate, std::string& error);
    bool write(const float* left, const float* right, int n);
    bool close();
    long long frames() const { return written; }

private:
    void* file = nullptr;
    std::vector<float> interleaved;
    long long written = 0;
    bool failed = false;
};

// Returns false (with a reason) when the file cannot be written.
bool writeStereoFloatWav(const std::string& path, const StereoAudio& audio, std::string& error);
// Reads any file libsndfile knows; a mono file gives the same left and right. At most
// maxFrames frames are read.
bool readStereoWav(const std::string& path, StereoAudio& audio, std::string& error, long long maxFrames = 1 << 22);
