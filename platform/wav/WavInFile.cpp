/*
 * Reads a PCM WAV file as interleaved floats through libsndfile, after checking on the open
 * descriptor that no RIFF chunk claims more bytes than the file holds. The constructor opens,
 * checks and fills the format fields; on any failure it closes everything, so isOpen() stays
 * false. read() first hands out values left from a frame split by the previous call, then whole
 * frames, then splits one more frame when the requested count is not a multiple of the channel
 * count.
 */
#include "WavInFile.h"

#include "FileAccess.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

uint32_t littleEndian32(const unsigned char* p)
{
    // p[3] is widened before its shift, so a top byte of 0x80 or more does not shift into the sign
    // bit of int.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// libsndfile quietly shortens a data chunk that runs past the end of the file; we
// refuse such a file, and any chunk that claims more bytes than the file holds.
bool chunksFitFile(int fd)
{
    struct stat st {};
    // Twelve bytes are the RIFF header; with at least that, size - 8 below cannot wrap.
    if (::fstat(fd, &st) != 0 || st.st_size < 12)
        return false;
    const uint64_t size = uint64_t(st.st_size);
    unsigned char header[12];
    if (::pread(fd, header, 12, 0) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        littleEndian32(header + 4) > size - 8)
        return false;
    uint64_t at = 12;
    unsigned char chunk[8];
    while (at + 8 <= size && ::pread(fd, chunk, 8, off_t(at)) == 8) {
        const uint64_t length = littleEndian32(chunk + 4);
        // The loop condition keeps at + 8 <= size, so size - at - 8 does not wrap.
        if (length > size - at - 8)
            return false;
        if (std::memcmp(chunk, "data", 4) == 0)
            return true;
        // Chunks are padded to even length: a 5-byte chunk at 12 puts the next at 12 + 8 + 5 + 1 =
        // 26.
        at += 8 + length + (length & 1);
    }
    return false;
}

int bitsOf(int subtype)
{
    switch (subtype) {
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
        return 32;
    default:
        return 0;
    }
}

} // namespace

WavInFile::WavInFile(const char* fileName)
{
    if (!fileName || !fileName[0])
        return;
    descriptor = win::openRegularFile(fileName);
    if (descriptor < 0 || !chunksFitFile(descriptor)) {
        close();
        return;
    }
    SF_INFO info{};
    // SF_FALSE leaves the descriptor to close(), which closes it either way.
    file = sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE);
    if (!file) {
        close();
        return;
    }
    const int major = info.format & SF_FORMAT_TYPEMASK;
    bits = bitsOf(info.format & SF_FORMAT_SUBMASK);
    if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) || bits == 0 || info.channels < 1 || info.frames < 0) {
        close();
        return;
    }
    channels = info.channels;
    sampleRate = static_cast<uint32_t>(info.samplerate);
    frames = info.frames;
    framesLeft = frames;
}

WavInFile::~WavInFile()
{
    close();
}

void WavInFile::close()
{
    if (file)
        sf_close(file);
    file = nullptr;
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

int WavInFile::read(float* buffer, int maxElems)
{
    if (!file || maxElems <= 0)
        return 0;
    int values = 0;
    while (values < maxElems && splitFrameUsed < splitFrame.size())
        buffer[values++] = splitFrame[splitFrameUsed++];

    // libsndfile reads whole frames only; a last partial frame goes through splitFrame.
    const sf_count_t wholeFrames = (maxElems - values) / channels;
    const sf_count_t got = sf_readf_float(file, buffer + values, wholeFrames);
    values += static_cast<int>(got * channels);
    // A short read means the file ended early, so nothing is counted as left.
    framesLeft = got < wholeFrames ? 0 : framesLeft - got;
    if (values < maxElems && framesLeft > 0) {
        splitFrame.assign(static_cast<std::size_t>(channels), 0.0f);
        splitFrameUsed = 0;
        if (sf_readf_float(file, splitFrame.data(), 1) == 1) {
            --framesLeft;
            while (values < maxElems)
                buffer[values++] = splitFrame[splitFrameUsed++];
        } else {
            splitFrame.clear();
            framesLeft = 0;
        }
    }
    return values;
}
