/*
 * StereoWavWriter wraps a libsndfile handle that writes 32-bit float stereo WAV in pieces: open,
 * any number of write calls, then close, which the destructor also calls. A short write sets a
 * sticky flag that close reports, so callers may check close alone. writeStereoFloatWav does this
 * for a whole StereoAudio. readStereoWav loads a mono or stereo file into the two channel vectors.
 */
#include "WavFile.h"

#include <sndfile.h>

#include <algorithm>

StereoWavWriter::~StereoWavWriter()
{
    close();
}

bool StereoWavWriter::open(const std::string& path, int rate, std::string& error)
{
    // Reopening first closes and finishes any file still open.
    close();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // With a null handle, sf_strerror reports the error of the last failed open.
        error = sf_strerror(nullptr);
        return false;
    }
    written = 0;
    failed = false;
    return true;
}

bool StereoWavWriter::write(const float* left, const float* right, int n)
{
    // An empty block succeeds while a file is open; with no file open, every write returns false.
    if (!file || n <= 0)
        return file != nullptr;
    interleaved.resize(size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        interleaved[2 * size_t(i)] = left[i];
        interleaved[2 * size_t(i) + 1] = right[i];
    }
    const sf_count_t done = sf_writef_float(static_cast<SNDFILE*>(file), interleaved.data(), n);
    written += done;
    // failed stays set once any block comes back short.
    failed = failed || done != n;
    return !failed;
}

bool StereoWavWriter::close()
{
    // A second close returns the same result as the first.
    if (!file)
        return !failed;
    const int rc = sf_close(static_cast<SNDFILE*>(file));
    file = nullptr;
    failed = failed || rc != 0;
    return !failed;
}

bool writeStereoFloatWav(const std::string& path, const StereoAudio& audio, std::string& error)
{
    if (audio.left.size() != audio.right.size() || audio.rate <= 0) {
        error = "channels of different length";
        return false;
    }
    StereoWavWriter w;
    if (!w.open(path, audio.rate, error))
        return false;
    // The return value is not checked: a short write leaves failed set, and close reports it.
    w.write(audio.left.data(), audio.right.data(), int(audio.left.size()));
    if (!w.close()) {
        error = "short write";
        return false;
    }
    return true;
}

bool readStereoWav(const std::string& path, StereoAudio& audio, std::string& error, long long maxFrames)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        error = sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.channels > 2 || info.frames < 0) {
        sf_close(f);
        error = "unexpected channel count";
        return false;
    }
    // maxFrames caps the read; a longer file is cut to the cap.
    const sf_count_t frames = std::min<sf_count_t>(info.frames, sf_count_t(maxFrames));
    std::vector<float> data(size_t(frames) * size_t(info.channels));
    // got can fall below frames if the file ends early, and both channels take got's length.
    const sf_count_t got = sf_readf_float(f, data.data(), frames);
    sf_close(f);
    audio.rate = info.samplerate;
    audio.left.resize(size_t(got));
    audio.right.resize(size_t(got));
    for (sf_count_t i = 0; i < got; ++i) {
        audio.left[size_t(i)] = data[size_t(i * info.channels)];
        // Takes the last channel of each frame: index 1 for stereo and index 0 for mono, so mono
        // copies into both channels.
        audio.right[size_t(i)] = data[size_t(i * info.channels + info.channels - 1)];
    }
    return true;
}
