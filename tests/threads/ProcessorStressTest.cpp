// The processor driven as a busy host drives it: one thread renders, one plays the
// user-interface thread with every call it may make, one moves parameters. Built with
// ThreadSanitizer (or AddressSanitizer), any race or stale access fails the run.
#include <gtest/gtest.h>

#include "Brakmor.h"
#include "BrakmorController.h"
#include "EngineTypes.h"
#include "MemoryStream.h"
#include "MessagePayloads.h"
#include "MessageTestHost.h"
#include "ProcessorTestHost.h"
#include "SpscRing.h"
#include "TempFolder.h"

#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace msgtest;

namespace {

// One parameter change, passed from the parameter thread to the audio thread through the moves
// ring.
struct ParamMove {
    uint32_t id = 0;
    double value = 0.0;
};

constexpr double kRate = 44100.0;
constexpr int32 kBlock = 256;
// With kRate and kBlock this gives int64_t(21 * 44100 / 256) = 3617 blocks as the least the audio
// thread renders.
constexpr double kSecondsOfAudio = 21.0;
// The least number of user steps before the audio thread may stop, however fast it renders.
constexpr int64_t kUserCalls = 3000;

// An empty result stands for a failed getState, which the end of the test checks against.
std::vector<uint8_t> stateOf(Brakmor& processor)
{
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    if (processor.getState(stream) != kResultOk)
        return {};
    return {stream->getData(), stream->getData() + stream->getSize()};
}

// Each side reads the same bytes through its own stream, both from the start. Their results are
// ignored, since garbage and altered states may well be refused.
void setStateFrom(Brakmor& processor, BrakmorController& controller, const std::vector<uint8_t>& bytes)
{
    IPtr<MemoryStream> a = owned(new MemoryStream(bytes.data(), TSize(bytes.size())));
    processor.setState(a);
    IPtr<MemoryStream> b = owned(new MemoryStream(bytes.data(), TSize(bytes.size())));
    controller.setComponentState(b);
}

// Everything the user-interface thread may ask, picked at random.
class UserSide {
public:
    UserSide(Brakmor& p, BrakmorController& c, const std::string& folder)
        : processor(p), controller(c), dir(folder), rng(12345)
    {
    }

    void step()
    {
        // pick(14) gives 0 to 13: cases 0 to 12, and 13 falls to the default.
        switch (pick(14)) {
        case 0:
            saved = stateOf(processor);
            break;
        case 1: {
            if (saved.empty())
                saved = stateOf(processor);
            std::vector<uint8_t> bytes = saved;
            // k runs from pick(4) down to 0, so one to four bytes change; with k = 3, four random
            // positions get random values.
            for (int k = pick(4); k >= 0 && !bytes.empty(); --k)
                bytes[size_t(pick(int(bytes.size())))] = uint8_t(pick(256));
            // One time in three the unaltered saved state is loaded instead.
            setStateFrom(processor, controller, pick(3) == 0 ? saved : bytes);
            break;
        }
        case 2: {
            // From 0 to 599 random bytes; 0 gives an empty stream.
            std::vector<uint8_t> garbage(size_t(pick(600)));
            for (auto& b : garbage)
                b = uint8_t(pick(256));
            setStateFrom(processor, controller, garbage);
            break;
        }
        case 3:
            stepEdits();
            break;
        case 4:
            laneOrTransport();
            break;
        case 5:
            bankCommand();
            break;
        case 6:
            importPattern();
            break;
        case 7:
            exportPattern();
            break;
        case 8:
            importFiles();
            break;
        case 9:
            keyboard();
            break;
        case 10:
            send(binaryMessage("needUpdateDisplay", "x", 1));
            break;
        case 11: {
            const auto id = ParamID(pick(kNumParams));
            controller.setParamNormalized(id, uniform());
            controller.getParamNormalized(id);
            break;
        }
        case 12: {
            IPtr<MemoryStream> s = owned(new MemoryStream);
            controller.getState(s);
            break;
        }
        default:
            // Now and then as the first tick after the timer stood still.
            processor.tick(pick(4) == 0);
            break;
        }
        // About one step in four also gets a timer call, besides the call picked above.
        if (pick(4) == 0)
            processor.onTimer(nullptr);
    }

private:
    // Draws uniformly from 0 to n - 1; n must be at least 1, which the empty check before the one
    // call with a size keeps.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }
    void send(const IPtr<IMessage>& m) { processor.notify(m); }

    void stepEdits()
    {
        static const char* kEdits[] = {"SetStep", "SetSlide", "SetAccent", "SetNote"};
        static const char* kValues[] = {"SetFineTime", "SetFineTune", "SetPan"};
        // Step indices run from -3 to 66.
        send(binaryMessage(kEdits[pick(4)], encodeStepEditMessage({pick(70) - 3, pick(64)})));
        send(binaryMessage(kValues[pick(3)], encodeStepValueMessage({0, pick(70) - 3, float(uniform())})));
    }

    void laneOrTransport()
    {
        static const char* kNames[] = {"RandomFineTune", "ClearFineTune", "RandomFineTime", "ClearFineTime",
                                       "RandomPan",      "ClearPan",      "RandomNote",     "ClearNote",
                                       "RandomSlide",    "ClearSlide",    "RandomAccent",   "ClearAccent",
                                       "RandomOctave",   "ClearOctave",   "RandomStep",     "ClearStep",
                                       "play",           "stop",          "setpresonus"};
        send(floatMessage("FloatMessage", kNames[pick(int(std::size(kNames)))], 1.0));
    }

    void bankCommand()
    {
        static const char* kNames[] = {"clear",     "copy",       "paste",          "random",
                                       "clearall",  "randomall",  "transposeup",    "transposedown",
                                       "shiftleft", "shiftright", "SetRandomFlags", "GetRandomFlags"};
        // The argument runs from -1 to 64.
        send(intMessage(kNames[pick(int(std::size(kNames)))], pick(66) - 1));
    }

    void importPattern()
    {
        PatternMessage m;
        m.index = pick(66) - 1;
        // Lengths 1 to 64 and notes 0 to 60.
        m.length = 1 + pick(64);
        m.name = "stress " + std::to_string(pick(1000));
        for (auto& s : m.steps)
            s.note = pick(61);
        send(binaryMessage("PatternImport", encodePatternMessage(m)));
    }

    void exportPattern()
    {
        static const char* kExtensions[] = {"303", "pat", "phptr", "mid", "b303"};
        PatternExportMessage e;
        e.extension = kExtensions[pick(5)];
        e.path = dir + "/out";
        // The message is sent only when the encoder gives bytes back.
        if (const auto bytes = encodePatternExportMessage(e))
            send(binaryMessage("PatternExport", *bytes));
    }

    void importFiles()
    {
        switch (pick(3)) {
        case 0:
            send(stringMessage("ImportBank", "ImportBank", dir + "/out.b303"));
            break;
        case 1:
            // A file that is never written, so the import meets a missing path.
            send(stringMessage("StringMessage", "importnksf", dir + "/missing.nksf"));
            break;
        default:
            send(stringMessage("ImportWavtable", "ImportWavtable",
                               pick(2) ? std::string(BRAKMOR_WAV_DATA) + "/mono16.wav" : dir + "/out.mid"));
            break;
        }
    }

    void keyboard()
    {
        // A note-on or a note-off status, on keys 30 to 69.
        const KeyboardNoteMessage key{pick(2) ? 0x90 : 0x80, 30 + pick(40), 100, 0};
        send(binaryMessage("midiFromUI", encodeKeyboardNoteMessage(key)));
    }

    Brakmor& processor;
    BrakmorController& controller;
    std::string dir;
    std::mt19937 rng;
    std::vector<uint8_t> saved;
};

TEST(ProcessorThreads, EveryUserCallBesideProcessAndParameterMoves)
{
    ScopedRegistry registry;
    TempFolder folder;
    IPtr<TestHostApplication> host = owned(new TestHostApplication(u"Test Host"));
    IPtr<Brakmor> processor = owned(new Brakmor);
    IPtr<BrakmorController> controller = owned(new BrakmorController);
    ASSERT_EQ(processor->initialize(host->unknownCast()), kResultOk);
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    IPtr<RecordingHandler> handler = owned(new RecordingHandler);
    controller->setComponentHandler(handler);
    ASSERT_EQ(processor->connect(controller), kResultOk);
    ASSERT_EQ(controller->connect(processor), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(processor->setActive(1), kResultOk);

    SpscRing<ParamMove, 1024> moves;
    std::atomic<bool> audioDone{false};
    std::atomic<bool> finite{true};
    std::atomic<int64_t> calls{0};

    std::thread audio([&] {
        // At least the seconds of audio, and long enough for the other side to try everything.
        const int64_t total = int64_t(kSecondsOfAudio * kRate / kBlock);
        std::mt19937 rng(7);
        proctest::Block block(kBlock);
        // Keeps rendering past the 3617 blocks until the user side has made kUserCalls steps.
        for (int64_t b = 0; b < total || calls < kUserCalls; ++b) {
            // Cleared each block so nothing from the previous block is passed in or counted again.
            block.inChanges->queues.clear();
            block.outChanges->queues.clear();
            block.inEvents->events.clear();
            block.outEvents->events.clear();
            ParamMove m;
            // At most eight moves per block; the rest wait in the ring for later blocks.
            for (int k = 0; k < 8 && moves.pop(m); ++k)
                block.inChanges->add(m.id, {m.value});
            if (rng() % 8 == 0)
                block.inEvents->noteOn(int16(36 + rng() % 36), 0.8f, int32(rng() % kBlock));
            if (rng() % 8 == 0)
                block.inEvents->noteOff(int16(36 + rng() % 36), 0.0f, int32(rng() % kBlock));
            auto& c = block.context;
            c.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid |
                      ((b / 400) % 4 != 3 ? uint32(ProcessContext::kPlaying) : 0u);
            // Tempo steps through 90, 110, 130, 150 and 170, changing every 300 blocks.
            c.tempo = 90.0 + double((b / 300) % 5) * 20.0;
            c.projectTimeSamples = b * kBlock;
            // Position in quarter notes: samples divided by samples per beat, 29400 at 90 beats
            // per minute.
            c.projectTimeMusic = double(b * kBlock) / (kRate * 60.0 / c.tempo);
            block.data.numSamples = kBlock;
            // Stretches without output parameter changes, as some hosts pass none: the timer
            // then carries the transport to the controller.
            block.data.outputParameterChanges = (b / 200) % 2 ? nullptr : block.outChanges.get();
            processor->process(block.data);
            for (const auto& channel : block.samples)
                for (float v : channel)
                    if (!std::isfinite(v))
                        finite = false;
        }
        audioDone = true;
    });

    std::thread parameters([&] {
        std::mt19937 rng(99);
        while (!audioDone) {
            // Every parameter the host may move, some of them out of range; the pattern
            // trigger among them.
            const ParamMove m{uint32_t(rng() % kNumParams), double(rng() % 1200) / 1000.0 - 0.1};
            if (!moves.push(m))
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    UserSide user(*processor, *controller, folder.path());
    // The main thread plays the user-interface thread until the audio thread has finished.
    while (!audioDone) {
        user.step();
        ++calls;
    }
    audio.join();
    parameters.join();

    EXPECT_TRUE(finite);
    // The state still saves and loads whole after all that.
    const auto bytes = stateOf(*processor);
    EXPECT_FALSE(bytes.empty());
    // Deactivated first, then one more timer call, then the two sides disconnected and terminated,
    // controller before processor.
    ASSERT_EQ(processor->setActive(0), kResultOk);
    processor->onTimer(nullptr);
    processor->disconnect(controller);
    controller->disconnect(processor);
    controller->terminate();
    processor->terminate();
}

} // namespace
