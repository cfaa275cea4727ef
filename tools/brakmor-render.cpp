// Runs the engine over its factory pattern and prints what it plays, or writes it as a
// stereo 32-bit float WAV file (8 bars unless --bars says otherwise).
//   brakmor-render [-o FILE.wav] [--midi] [--bars N] [--tempo BPM] [--rate HZ] [--block N]
//                  [--sync internal|host|arp]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BrakmorSynth.h"
#include "EngineMaker.h"
#include "OfflineRender.h"
#include "WavFile.h"

namespace {

// The bars default of 2 applies only when no output file is named; barsGiven lets main tell an
// explicit --bars 2 apart from the default.
struct Options {
    bool midi = false;
    double bars = 2.0;
    double tempo = 120.0;
    double rate = 44100.0;
    int block = 256;
    std::string sync = "internal";
    std::string out;
    bool barsGiven = false;
};

void usage()
{
    std::fprintf(stderr,
                 "usage: brakmor-render [-o FILE.wav] [--midi] [--bars N] [--tempo BPM] [--rate HZ] [--block N] "
                 "[--sync internal|host|arp]\n");
}

// Accepts only a whole, finite, positive number: "12x", "inf", "0" and "-3" are all rejected.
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
        // Consumes the next argument only if one exists; if the parse fails, the else-if chain
        // falls through to the final else and rejects the whole command line.
        auto value = [&](double& out) { return i + 1 < argc && parseNumber(argv[++i], out); };
        double v = 0.0;
        if (a == "--midi")
            o.midi = true;
        else if (a == "-o" && i + 1 < argc && argv[i + 1][0] != '\0')
            o.out = argv[++i];
        else if (a == "--bars" && value(o.bars))
            o.barsGiven = true;
        else if (a == "--tempo" && value(o.tempo))
            ;
        else if (a == "--rate" && value(o.rate))
            ;
        else if (a == "--block" && value(v) && v >= 1.0 && v <= 65536.0)
            o.block = int(v);
        else if (a == "--sync" && i + 1 < argc) {
            // Here the value is consumed before it is checked, so an unknown mode fails the parse
            // immediately.
            o.sync = argv[++i];
            if (o.sync != "internal" && o.sync != "host" && o.sync != "arp")
                return false;
        } else
            return false;
    }
    // Tempo and rate ranges are checked after the loop, so the defaults are validated the same way
    // as given values.
    return o.tempo >= 40.0 && o.tempo <= 300.0 && o.rate >= 1000.0 && o.rate <= 768000.0;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        // Exit code 2 means bad arguments; exit code 1 means a write failure.
        return 2;
    }

    RenderOptions r;
    r.rate = o.rate;
    r.block = o.block;
    r.tempo = o.tempo;
    // This reads as (no file || bars given) ? o.bars : 8. So "-o x.wav" alone renders 8 bars,
    // while printing without -o renders 2.
    r.bars = o.out.empty() || o.barsGiven ? o.bars : 8.0;
    r.sync = o.sync == "internal" ? kInternal : o.sync == "arp" ? kArp : kHostSync;

    const std::unique_ptr<BrakmorSynth> engine = makeEngine();
    BrakmorSynth& synth = *engine;
    setUpRender(synth, r);
    StereoWavWriter wav;
    BlockSink keep;
    if (!o.out.empty()) {
        std::string error;
        // The WAV header takes an integer rate, so 44100.4 is written as 44100.
        if (!wav.open(o.out, int(std::lround(o.rate)), error)) {
            std::fprintf(stderr, "brakmor-render: cannot write %s: %s\n", o.out.c_str(), error.c_str());
            return 1;
        }
        // Captures wav by reference. It stays empty when no -o is given.
        keep = [&](const float* left, const float* right, int n) { wav.write(left, right, n); };
    }
    MidiSink print;
    if (o.midi)
        print = [](int64_t sample, bool on, int note, int velocity) {
            std::printf("%lld %s %d %d\n", static_cast<long long>(sample), on ? "on" : "off", note, velocity);
        };
    runRender(synth, r, keep, print);

    if (!o.out.empty()) {
        if (!wav.close()) {
            std::fprintf(stderr, "brakmor-render: cannot write %s\n", o.out.c_str());
            return 1;
        }
        std::error_code ec;
        // Uses the error_code overload so a failed lookup cannot throw; the message then falls
        // back to the path as typed.
        const std::filesystem::path where = std::filesystem::absolute(o.out, ec);
        std::printf("wrote %s (%lld frames, %.0f Hz, stereo 32-bit float)\n", (ec ? o.out : where.string()).c_str(),
                    wav.frames(), o.rate);
    }
    return 0;
}
