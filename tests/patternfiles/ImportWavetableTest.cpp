/*
 * Tests importWavetable: a WAV holding one 1024-sample period becomes the oscillator's user table,
 * refused files leave the bound table alone, and imports may run while another thread renders.
 * Each test builds sine WAVs in memory, imports them into the fixture's engine and renders its
 * Wavetables through play. Tables are judged by the RMS and the zero-crossing frequency of what
 * plays.
 */
#include <atomic>
#include <cmath>
#include <thread>

#include "BrakmorSynth.h"
#include "EngineFiles.h"
#include "FileTestSupport.h"

namespace {

// A mono 16-bit WAV of one 1024-sample period holding `cycles` sine cycles.
std::vector<uint8_t> sineWav(int cycles, double amplitude)
{
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    // A 44-byte PCM header: a RIFF size of 36 plus the data, a 16-byte fmt chunk (format 1, one
    // channel, 44100 Hz, 88200 bytes per second, block align 2, 16 bits), then 2048 bytes of data.
    const uint32_t dataBytes = 1024 * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    u32(36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (int i = 0; i < 1024; ++i)
        u16(uint16_t(int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * cycles * i / 1024.0)))));
    return b;
}

struct Measure {
    double rms;
    double hz;
};

// Plays the engine's oscillator at one table sample per output sample (as the audio
// thread would) and measures what comes out after the binding settled.
Measure play(Wavetables& w)
{
    // 44096 samples are rendered, kSubBlock samples per call.
    std::vector<float> out(44096); // whole sub-blocks
    for (std::size_t at = 0; at < out.size(); at += Wavetables::kSubBlock)
        w.render(out.data() + at, Wavetables::kSubBlock, 0);
    double sum = 0;
    int crossings = 0;
    // The first 4096 samples are skipped so that any table change has settled; the remaining 40000
    // are measured.
    for (std::size_t i = 4096; i < out.size(); ++i) {
        sum += double(out[i]) * out[i];
        crossings += (out[i - 1] < 0) != (out[i] < 0);
    }
    const double seconds = double(out.size() - 4096) / 44100.0;
    // Each cycle has two sign changes, so the frequency is crossings / 2 over 40000 / 44100, about
    // 0.907 seconds.
    return {std::sqrt(sum / double(out.size() - 4096)), crossings / 2.0 / seconds};
}

class ImportWavetable : public ::testing::Test {
protected:
    ImportWavetable() { setenv("XDG_DATA_HOME", tmp.root().c_str(), 1); }
    TempFolder tmp;
    BrakmorSynth engine;
};

} // namespace

TEST_F(ImportWavetable, TheFilesPeriodBecomesTheOscillatorsTable)
{
    writeBytes(tmp.path("sine4.wav"), sineWav(4, 0.5));
    importWavetable(engine, tmp.path("sine4.wav"));
    const Measure m = play(*engine.oscillatorTables());
    EXPECT_EQ(engine.oscillatorTables()->bound(), Wavetables::kUser);
    // 4 cycles per 1024 samples give 44100 / 1024 * 4, about 172.3 Hz. A sine of peak 0.5 has an
    // RMS of 0.5 / √2, about 0.354.
    EXPECT_NEAR(m.hz, 44100.0 / 1024 * 4, 0.5);
    EXPECT_NEAR(m.rms, 0.5 / std::sqrt(2.0), 0.01);

    // A second import replaces it; the first table is freed on this thread.
    writeBytes(tmp.path("sine8.wav"), sineWav(8, 0.25));
    importWavetable(engine, tmp.path("sine8.wav"));
    const Measure second = play(*engine.oscillatorTables());
    EXPECT_NEAR(second.hz, 44100.0 / 1024 * 8, 0.5);
    EXPECT_NEAR(second.rms, 0.25 / std::sqrt(2.0), 0.01);
}

TEST_F(ImportWavetable, RefusedFilesKeepTheTableAndWaveformReturnsToBuiltIn)
{
    // A float WAV and a missing path are both refused; after a render the built-in saw is still
    // bound.
    importWavetable(engine, testData("wav/float32.wav"));
    importWavetable(engine, tmp.path("missing.wav"));
    play(*engine.oscillatorTables());
    EXPECT_EQ(engine.oscillatorTables()->bound(), Wavetables::kSaw);

    writeBytes(tmp.path("sine4.wav"), sineWav(4, 0.5));
    importWavetable(engine, tmp.path("sine4.wav"));
    play(*engine.oscillatorTables());
    EXPECT_EQ(engine.oscillatorTables()->bound(), Wavetables::kUser);
    // Waveform 1.0 binds the built-in square at the next render.
    engine.setParameter(kWaveform, 1.0);
    play(*engine.oscillatorTables());
    EXPECT_EQ(engine.oscillatorTables()->bound(), Wavetables::kSquare);

    // A Waveform change made before an import does not undo it.
    engine.setParameter(kWaveform, 0.0);
    importWavetable(engine, tmp.path("sine4.wav"));
    play(*engine.oscillatorTables());
    EXPECT_EQ(engine.oscillatorTables()->bound(), Wavetables::kUser);
}

TEST_F(ImportWavetable, ImportsWhileTheAudioThreadPlays)
{
    writeBytes(tmp.path("a.wav"), sineWav(4, 0.5));
    writeBytes(tmp.path("b.wav"), sineWav(2, 0.9));
    std::atomic<bool> stop{false};
    // A second thread renders nonstop while forty imports alternate between the two files.
    std::thread audio([&] {
        float block[Wavetables::kSubBlock];
        while (!stop.load())
            engine.oscillatorTables()->render(block, Wavetables::kSubBlock, 3 << 16);
    });
    for (int i = 0; i < 40; ++i)
        importWavetable(engine, tmp.path(i % 2 ? "a.wav" : "b.wav"));
    stop = true;
    audio.join();
    // Imports without a block in between: the unplayed tables are freed at once.
    for (int i = 0; i < 3; ++i)
        importWavetable(engine, tmp.path("a.wav"));
    // After all imports, the last file's table, 4 cycles per period, is what plays.
    EXPECT_NEAR(play(*engine.oscillatorTables()).hz, 44100.0 / 1024 * 4, 0.5);
}
