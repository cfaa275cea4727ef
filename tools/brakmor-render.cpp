// Runs the engine over its factory pattern and prints what it plays.
//   brakmor-render [--midi] [--bars N] [--tempo BPM] [--rate HZ] [--block N]
//                  [--sync internal|host|arp]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BrakmorSynth.h"

namespace {

struct Options {
    bool midi = false;
    double bars = 2.0;
    double tempo = 120.0;
    double rate = 44100.0;
    int block = 256;
    std::string sync = "internal";
};

void usage()
{
    std::fprintf(stderr,
                 "usage: brakmor-render [--midi] [--bars N] [--tempo BPM] [--rate HZ] [--block N] "
                 "[--sync internal|host|arp]\n");
}

bool parseNumber(const char* text, double& out)
{
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v) || v <= 0.0)
        return false;
    out = v;
    return true;
}

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](double& out) { return i + 1 < argc && parseNumber(argv[++i], out); };
        double v = 0.0;
        if (a == "--midi")
            o.midi = true;
        else if (a == "--bars" && value(o.bars))
            ;
        else if (a == "--tempo" && value(o.tempo))
            ;
        else if (a == "--rate" && value(o.rate))
            ;
        else if (a == "--block" && value(v) && v >= 1.0 && v <= 65536.0)
            o.block = int(v);
        else if (a == "--sync" && i + 1 < argc) {
            o.sync = argv[++i];
            if (o.sync != "internal" && o.sync != "host" && o.sync != "arp")
                return false;
        } else
            return false;
    }
    return o.tempo >= 40.0 && o.tempo <= 300.0;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }

    BrakmorSynth synth;
    synth.prepare(o.rate, o.block);
    synth.transport.sampleRate = o.rate;
    synth.transport.tempo = o.tempo;
    synth.transport.samplesPerBeat = o.rate * 60.0 / o.tempo;
    synth.transport.transportSeen = true;

    if (o.sync == "internal") {
        synth.setParameter(kSyncType, 1.0 / 3.0);
        synth.setParameter(kInternalTempo, (o.tempo - 40.0) / 260.0);
        synth.restartTransport();
    } else if (o.sync == "arp") {
        synth.setParameter(kSyncType, 1.0);
        synth.restartTransport();
    } else {
        synth.setParameter(kSyncType, 0.0);
    }

    const double spb = o.rate * 60.0 / o.tempo;
    const int64_t total = int64_t(std::llround(o.bars * 4.0 * spb));
    std::vector<float> left(size_t(o.block)), right(size_t(o.block));
    int64_t done = 0;
    // Host transport: the block before the first one is stopped, so the first block starts it.
    while (done < total) {
        const int n = int(std::min<int64_t>(o.block, total - done));
        synth.transport.playing = true;
        synth.transport.projectTime = done;
        synth.transport.musicalPosition = double(done) / spb;
        synth.processBlock(left.data(), right.data(), n);
        synth.midiOut.flush(synth.param[kMidiOutTranspose], [&](uint8_t status, int note, int velocity, int offset) {
            if (o.midi)
                std::printf("%lld %s %d %d\n", static_cast<long long>(done + offset),
                            status == MidiOutEvent::kNoteOn ? "on" : "off", note, velocity);
        });
        done += n;
    }
    return 0;
}
