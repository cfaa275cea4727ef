// The standalone program as a musician starts it: its own process, a window on a private X
// server, sound through a JACK server with the dummy driver, MIDI from a JACK client of the
// test's, and key presses through XTest.
#include <gtest/gtest.h>

#include "JackServer.h"
#include "CFrame.h"
#include "HeadlessFrame.h"
#include "PatternFile.h"
#include "SpinBox.h"
#include "StandInDialog.h"
#include "TempFolder.h"
#include "WinRegistry.h"
#include "X11TestClient.h"
#include "XdndTestSource.h"
#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using brakmor::test::Screenshot;
using brakmor::test::X11TestClient;
using brakmor::test::XvfbServer;

constexpr double kMidiIn = 0.67;

// A JACK client that sends MIDI (and MIDI clock on demand) and measures what it hears.
class TestClient {
public:
    TestClient()
    {
        client = jack_client_open("brakmor-program-test", JackNoStartServer, nullptr);
        if (!client)
            return;
        midiOut = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        audioIn = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client, process, this);
        jack_activate(client);
    }
    ~TestClient()
    {
        if (!client)
            return;
        // The JACK server has been seen never to answer a client's close on a loaded machine,
        // the program under test long gone: the test's own server is then ended, which lets
        // the close return, rather than hold the whole run.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> closed = done->get_future();
        std::thread([c = client, done] {
            jack_client_close(c);
            done->set_value();
        }).detach();
        if (closed.wait_for(10s) == std::future_status::ready)
            return;
        std::fprintf(stderr, "The JACK server did not answer the test client's close: it is ended.\n");
        if (JackServer* server = JackServer::get())
            server->end();
        closed.wait_for(5s);
    }
    bool isOpen() const { return client && midiOut && audioIn; }

    void send(std::vector<uint8_t> bytes)
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending.push_back(std::move(bytes));
    }
    // Clocks every framesPerClock frames while on.
    void clock(bool on, int framesPerClock = 960)
    {
        clockFrames.store(framesPerClock);
        clocking.store(on);
    }
    // The loudest sample heard over the given time.
    float listen(std::chrono::milliseconds time)
    {
        peak.store(0.0f);
        std::this_thread::sleep_for(time);
        return peak.load();
    }
    // Keeps what it hears, up to the given number of frames, from now on.
    void record(size_t frames)
    {
        recording.store(false);
        recorded.assign(frames, 0.0f);
        recordedLag.assign(frames, 0.0f);
        recordedCount.store(0);
        recording.store(true);
    }
    // What it heard, and beside each frame the server's lag in the cycle that carried it.
    struct Recording {
        std::vector<float> sound, lag;
    };
    // What was kept so far; recording ends.
    Recording takeRecording()
    {
        recording.store(false);
        const long n = long(recordedCount.load());
        return {{recorded.begin(), recorded.begin() + n}, {recordedLag.begin(), recordedLag.begin() + n}};
    }
    // How far the server's frames had fallen behind its clock at its last cycle, since this
    // client's first one, in frames: the dummy driver keeps time only while the machine keeps up.
    double lag() const { return cycleLag.load(); }
    bool connectFrom(const char* program) { return jack_connect(client, program, jack_port_name(audioIn)) == 0; }
    jack_client_t* handle() const { return client; }

private:
    static int process(jack_nframes_t frames, void* self) { return static_cast<TestClient*>(self)->run(frames); }
    int run(jack_nframes_t frames)
    {
        // The server's own smoothed time of this cycle, free of how late the callback runs.
        jack_nframes_t cycleFrames = 0;
        jack_time_t cycleStart = 0, nextStart = 0;
        float periodUsecs = 0.0f;
        double lagNow = cycleLag.load();
        if (jack_get_cycle_times(client, &cycleFrames, &cycleStart, &nextStart, &periodUsecs) == 0) {
            if (!firstCycle) {
                firstCycle = cycleStart;
                firstFrame = cycleFrames;
            }
            lagNow = double(cycleStart - firstCycle) * JackServer::kRate / 1e6 - double(cycleFrames - firstFrame);
            cycleLag.store(lagNow);
        }
        void* buffer = jack_port_get_buffer(midiOut, frames);
        jack_midi_clear_buffer(buffer);
        if (mutex.try_lock()) {
            for (const auto& m : pending)
                jack_midi_event_write(buffer, 0, m.data(), m.size());
            pending.clear();
            mutex.unlock();
        }
        if (clocking.load()) {
            const int every = clockFrames.load();
            for (jack_nframes_t i = 0; i < frames; ++i) {
                if (++sinceClock >= every) {
                    sinceClock = 0;
                    const uint8_t clockByte = 0xF8;
                    jack_midi_event_write(buffer, i, &clockByte, 1);
                }
            }
        }
        const auto* in = static_cast<const float*>(jack_port_get_buffer(audioIn, frames));
        if (recording.load()) {
            size_t n = recordedCount.load();
            for (jack_nframes_t i = 0; i < frames && n < recorded.size(); ++i) {
                recordedLag[n] = float(lagNow);
                recorded[n++] = in[i];
            }
            recordedCount.store(n);
        }
        float p = peak.load();
        for (jack_nframes_t i = 0; i < frames; ++i)
            p = std::max(p, std::fabs(in[i]));
        peak.store(p);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* audioIn = nullptr;
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> pending;
    std::atomic<bool> clocking{false};
    std::atomic<int> clockFrames{960};
    int sinceClock = 0;
    std::atomic<float> peak{0.0f};
    jack_time_t firstCycle = 0;
    jack_nframes_t firstFrame = 0;
    std::atomic<double> cycleLag{0.0};
    std::atomic<bool> recording{false};
    std::vector<float> recorded, recordedLag; // sized while not recording
    std::atomic<size_t> recordedCount{0};
};

class StandaloneProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbServer::shared())
            GTEST_SKIP() << "no X server: " << XvfbServer::why();
        if (!JackServer::get())
            GTEST_SKIP() << "no JACK server: " << JackServer::why();
        jack = std::make_unique<TestClient>();
        ASSERT_TRUE(jack->isOpen());
        x = std::make_unique<X11TestClient>(XvfbServer::shared()->display());
        ASSERT_TRUE(x->isOpen());
        win::setRegistryFolder(config.path());
    }
    void TearDown() override
    {
        stop();
        win::setRegistryFolder("");
    }

    // Starts the program with the arguments, its settings in the test's folder.
    void start(std::vector<std::string> args)
    {
        spawn(std::move(args), XvfbServer::shared()->display());
        ASSERT_NO_FATAL_FAILURE(waitUntilUp(true));
        ASSERT_TRUE(jack_port_by_name(jack->handle(), "Brakmor:out_0")) << "no sound\n" << log() << whereItWaits();
    }
    // Up once its window is there, and its sound when asked.
    void waitUntilUp(bool withSound)
    {
        const auto up = [&] { return window && (!withSound || jack->connectFrom("Brakmor:out_0")); };
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline && !up()) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                FAIL() << "the program ended at start: " << describe(status) << "\n" << log();
            }
            window = findWindow();
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_NE(window, 0u) << "no window\n" << log() << whereItWaits();
    }
    static std::string describe(int status)
    {
        if (WIFSIGNALED(status))
            return std::string("signal ") + strsignal(WTERMSIG(status));
        return "exit code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    // The threads' stacks of a program that is held up, when a debugger is at hand.
    std::string whereItWaits() const
    {
        if (pid <= 0 || access("/usr/bin/gdb", X_OK) != 0)
            return {};
        const std::string out = config.path() + "/stacks.txt";
        const std::string command = "/usr/bin/gdb -batch -nx -p " + std::to_string(pid) +
                                    " -ex 'thread apply all bt' >" + out + " 2>&1";
        if (std::system(command.c_str()) != 0)
            return {};
        std::ifstream in(out);
        return "where the program waits:\n" + std::string(std::istreambuf_iterator<char>(in), {});
    }
    void spawn(std::vector<std::string> args, const std::string& display, std::string jackServer = "")
    {
        if (jackServer.empty())
            jackServer = JackServer::get()->name();
        args.insert(args.begin(), BRAKMOR_PROGRAM);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"DISPLAY=" + display,
                                        "HOME=" + config.path(),
                                        "XDG_CONFIG_HOME=" + config.path(),
                                        "JACK_DEFAULT_SERVER=" + jackServer,
                                        "JACK_NO_START_SERVER=1",
                                        "PATH=" + pathFirst + "/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = config.path() + "/program.log";
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        ASSERT_EQ(posix_spawn(&pid, BRAKMOR_PROGRAM, &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Ends the program the way the desktop does at log-out; its exit code.
    int stop(int signal = SIGTERM)
    {
        if (pid <= 0)
            return -1;
        kill(pid, signal);
        return waitForExit();
    }
    // Closes the window the way its close button does; the exit code.
    int closeWindow()
    {
        if (pid <= 0 || !window)
            return -1;
        x->closeWindow(window);
        return waitForExit();
    }
    // The exit code; a program that does not end within a generous time is killed: -2.
    int waitForExit()
    {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                pid = -1;
                window = 0;
                return -2;
            }
            std::this_thread::sleep_for(50ms);
        }
        pid = -1;
        window = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Waits until the editor is drawn in the window; a busy machine may take a while. False
    // when it never was.
    bool waitForEditor()
    {
        const VSTGUI::CColor empty(227, 227, 227, 255);
        for (int i = 0; i < 100 && x->grab(window).at(455, 300) == empty; ++i)
            std::this_thread::sleep_for(100ms);
        return x->grab(window).at(455, 300) != empty;
    }
    // Starts the program with no sound server to reach, once its window is there: a run that
    // ends by force must not leave the test's server a client that never closed.
    void startWithoutSound(std::vector<std::string> args)
    {
        spawn(std::move(args), XvfbServer::shared()->display(), "brakmor-no-server");
        waitUntilUp(false);
    }
    std::string keptPath(const std::string& name) const { return config.path() + "/Veldrinax/Brakmor/" + name; }
    std::string statePath() const { return keptPath("programstate.bin"); }
    std::vector<uint8_t> stateBytes() const
    {
        std::ifstream in(statePath(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static std::string fileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeFile(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A state this program wrote, holding a pattern of that name.
    static bool isStateWith(const std::string& text, const std::string& name)
    {
        return !text.empty() && text[0] == 3 && text.find(name) != std::string::npos;
    }
    // The note about files set aside, at the foot of the window: its dark face left and right
    // of the text.
    bool noticeShown() const
    {
        const Screenshot shot = x->grab(window);
        for (int probeX : {5, 904}) {
            const VSTGUI::CColor c = shot.at(probeX, 604);
            if (!(c.red < 90 && c.green < 90 && c.blue < 90 && c.red > c.blue))
                return false;
        }
        return true;
    }
    // A parameter's value in the kept state: the object's chunk, the values after three bytes.
    float storedParam(int id) const
    {
        const auto bytes = stateBytes();
        float v = -1.0f;
        if (bytes.size() >= size_t(3 + 4 * (id + 1)) && bytes[0] == 3)
            std::memcpy(&v, bytes.data() + 3 + 4 * id, 4);
        return v;
    }
    std::string log() const
    {
        std::ifstream in(config.path() + "/program.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The window of the program started last: one of a program that just ended may still be
    // there until the server has seen it go.
    unsigned long findWindow() const
    {
        for (XID w : x->children(x->root())) {
            char* name = nullptr;
            if (XFetchName(x->getDisplay(), w, &name) && name) {
                const bool ours = std::strcmp(name, "Brakmor") == 0;
                XFree(name);
                if (ours && x->property(w, "_NET_WM_PID").value == std::to_string(pid))
                    return w;
            }
        }
        return 0;
    }

    void storeSyncType(double value)
    {
        win::HKEY key = nullptr;
        ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, "Software\\Veldrinax\\Brakmor\\hostsettings", 0, nullptr,
                                       0, win::KEY_WRITE, nullptr, &key, nullptr),
                  win::ERROR_SUCCESS);
        win::RegSetValueExA(key, "synctype", 0, win::REG_BINARY, reinterpret_cast<const uint8_t*>(&value), 8);
        win::RegCloseKey(key);
    }
    // Devices as a user chose them, and no sync type yet: an end must store the one in use.
    void chooseDevicesAndForgetSyncType()
    {
        win::HKEY key = nullptr;
        ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, "Software\\Veldrinax\\Brakmor\\hostsettings", 0, nullptr,
                                       0, win::KEY_WRITE, nullptr, &key, nullptr),
                  win::ERROR_SUCCESS);
        for (const char* name : {"audiooutputdevicename", "midiindevicename"}) {
            const std::string chosen = std::string("chosen ") + name;
            win::RegSetValueExA(key, name, 0, win::REG_SZ, reinterpret_cast<const uint8_t*>(chosen.c_str()),
                                win::DWORD(chosen.size() + 1));
        }
        win::RegDeleteValueA(key, "synctype");
        win::RegCloseKey(key);
    }
    bool devicesStillChosen()
    {
        win::HKEY key = nullptr;
        if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, "Software\\Veldrinax\\Brakmor\\hostsettings", 0, win::KEY_READ,
                               &key) != win::ERROR_SUCCESS)
            return false;
        bool chosen = true;
        for (const char* name : {"audiooutputdevicename", "midiindevicename"}) {
            char text[64] = {};
            win::DWORD size = sizeof(text) - 1;
            chosen = chosen &&
                     win::RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<uint8_t*>(text), &size) ==
                         win::ERROR_SUCCESS &&
                     std::string(text) == std::string("chosen ") + name;
        }
        win::RegCloseKey(key);
        return chosen;
    }
    double storedSyncType()
    {
        win::HKEY key = nullptr;
        double value = -1.0;
        if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, "Software\\Veldrinax\\Brakmor\\hostsettings", 0, win::KEY_READ,
                               &key) != win::ERROR_SUCCESS)
            return value;
        win::DWORD size = 8;
        win::RegQueryValueExA(key, "synctype", nullptr, nullptr, reinterpret_cast<uint8_t*>(&value), &size);
        win::RegCloseKey(key);
        return value;
    }

    // A pattern file of rests only, which plays silence where the factory pattern plays notes;
    // or one of notes on every step.
    std::string restPattern(bool notes = false)
    {
        PatternFile file;
        file.steps.assign(16, PatternFileStep{});
        for (PatternFileStep& step : file.steps)
            step.note = notes ? 25 : 0;
        file.name = notes ? "notes" : "rests";
        const auto bytes = file.toBytes();
        const std::string path = config.path() + (notes ? "/notes.303" : "/rests.303");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // A pattern with a note on every beat (steps 1, 5, 9 and 13) and rests between.
    std::string beatPattern()
    {
        PatternFile file;
        file.steps.assign(16, PatternFileStep{});
        for (size_t i = 0; i < file.steps.size(); i += 4)
            file.steps[i].note = 25;
        file.name = "beats";
        const auto bytes = file.toBytes();
        const std::string path = config.path() + "/beats.303";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // The number the tempo box shows: the one whose face, drawn here by the same control in
    // the same font, matches the window's best.
    int tempoShown()
    {
        const Screenshot shot = x->grab(window);
        int best = -1;
        long bestDistance = -1;
        for (int n = 40; n <= 300; ++n) {
            const std::vector<VSTGUI::CColor>& face = tempoFace(n);
            long d = 0;
            for (int y = 0; y < kFaceHeight; ++y)
                for (int fx = 0; fx < kFaceWidth; ++fx) {
                    const VSTGUI::CColor a = face[size_t(y * kFaceWidth + fx)];
                    const VSTGUI::CColor b = shot.at(766 + kFaceLeft + fx, 30 + kFaceTop + y);
                    d += std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
                }
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = n;
            }
        }
        return best;
    }
    // The tempo box's inside, clear of its rounded corners.
    static constexpr int kFaceLeft = 4, kFaceTop = 3, kFaceWidth = 44, kFaceHeight = 18;
    static const std::vector<VSTGUI::CColor>& tempoFace(int n)
    {
        static std::map<int, std::vector<VSTGUI::CColor>> faces;
        auto& face = faces[n];
        if (face.empty())
            face = drawTempoFace(n);
        return face;
    }
    static std::vector<VSTGUI::CColor> drawTempoFace(int n)
    {
        static VSTGUI::CFontDesc impact14("Impact", 14);
        auto* frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, 52, 24), nullptr);
        std::vector<VSTGUI::CColor> face;
        if (!frame->open(nullptr))
            return face;
        auto* box = new SpinBox(VSTGUI::CRect(0, 0, 52, 24), nullptr, 27);
        box->setMinNumber(40);
        box->setMaxNumber(300);
        box->setBackColor(VSTGUI::CColor(255, 255, 255, 255));
        box->setFontColor(VSTGUI::CColor(106, 108, 110, 255));
        box->setFont(&impact14);
        box->setEnabled(false);
        box->showNumber(n);
        frame->addView(box);
        VSTGUI::HeadlessFrame* headless = VSTGUI::HeadlessFrame::of(frame);
        headless->render();
        for (int y = 0; y < kFaceHeight; ++y)
            for (int fx = 0; fx < kFaceWidth; ++fx)
                face.push_back(headless->getPixel(kFaceLeft + fx, kFaceTop + y));
        frame->close();
        return face;
    }

    // A real click at a point of the window.
    void click(int wx, int wy)
    {
        int ox = 0, oy = 0;
        ASSERT_TRUE(x->origin(window, ox, oy));
        x->moveTo(ox + wx, oy + wy);
        x->press();
        x->release();
        x->sync();
    }

    void key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(x->getDisplay(), XKeysymToKeycode(x->getDisplay(), symbol), down, CurrentTime);
        XFlush(x->getDisplay());
    }

    TempFolder config;
    // Folders, each followed by ':', looked in before the system's for the programs it starts.
    std::string pathFirst;
    std::unique_ptr<TestClient> jack;
    std::unique_ptr<X11TestClient> x;
    pid_t pid = -1;
    unsigned long window = 0;
};

constexpr float kHeard = 0.01f;
constexpr float kSilent = 0.0005f;

TEST_F(StandaloneProgram, StartsInTheInternalModeAndStoresTheSyncTypeAtExit)
{
    ASSERT_NO_FATAL_FAILURE(start({"first.txt", "second.303", "third.303"}));
    // Internal without a play command: silence, whatever the clock does.
    jack->send({0xFA});
    jack->clock(true);
    EXPECT_LT(jack->listen(1500ms), kSilent);
    jack->clock(false);

    // The window holds the editor at its own size.
    int w = 0, h = 0;
    ASSERT_TRUE(x->size(window, w, h));
    EXPECT_EQ(w, 910);
    EXPECT_EQ(h, 610);

    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(storedSyncType(), 0.3333333432674408);
    const std::string out = log();
    EXPECT_NE(out.find("0: " BRAKMOR_PROGRAM "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("1: first.txt\n2: second.303\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("third.303"), std::string::npos) << out;
}

TEST_F(StandaloneProgram, ShowsTheEditorAndPlaysThePatternOnItsCommandLineWhenItsPlayButtonIsClicked)
{
    ASSERT_NO_FATAL_FAILURE(start({restPattern(true)}));
    EXPECT_LT(jack->listen(800ms), kSilent) << "Internal: nothing plays before the play button";
    // The window is named before the editor is in it; a busy machine may take a while to draw.
    for (int i = 0; i < 100 && x->grab(window).at(455, 300) == VSTGUI::CColor(227, 227, 227, 255); ++i)
        std::this_thread::sleep_for(100ms);

    // Play and stop are the editor's own buttons in the top row.
    click(449, 34);
    EXPECT_GT(jack->listen(1500ms), kHeard) << "the pattern plays after a click on play";
    std::this_thread::sleep_for(300ms);
    const auto shot = x->grab(window);
    EXPECT_TRUE(shot.writePNG(brakmor::test::outputPath("standalone-window.png")));
    // The pattern's name, the play button lit, the MIDI SYNC label: the editor is there.
    EXPECT_NE(shot.at(455, 300), VSTGUI::CColor(227, 227, 227, 255));

    click(494, 34);
    std::this_thread::sleep_for(1000ms);
    EXPECT_LT(jack->listen(800ms), kSilent) << "stop ends it";
    EXPECT_EQ(stop(), 0);
}

TEST_F(StandaloneProgram, FollowsMidiClockWithTheFactoryPatternOrThePatternOnItsCommandLine)
{
    storeSyncType(0.0); // HostSync
    ASSERT_NO_FATAL_FAILURE(start({}));
    jack->send({0xFA});
    jack->clock(true);
    EXPECT_GT(jack->listen(2000ms), kHeard) << "the factory pattern plays to the clock";
    jack->send({0xFC});
    std::this_thread::sleep_for(1000ms);
    EXPECT_LT(jack->listen(1000ms), kSilent) << "MIDI stop ends it";
    jack->clock(false);
    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(storedSyncType(), 0.0);

    ASSERT_NO_FATAL_FAILURE(start({restPattern()}));
    jack->send({0xFA});
    jack->clock(true);
    EXPECT_LT(jack->listen(2000ms), kSilent) << "a pattern of rests plays silence";
    jack->clock(false);
    EXPECT_EQ(stop(), 0);

    // The tempo shown and the notes of a pattern with one on every beat follow the clock's
    // rate: 125 and 83 1/3 beats a minute.
    ASSERT_NO_FATAL_FAILURE(start({beatPattern()}));
    jack->send({0xFA});
    for (int framesPerClock : {960, 1440}) {
        SCOPED_TRACE(std::to_string(framesPerClock) + " frames a clock");
        jack->clock(true, framesPerClock);
        const int beatFrames = 24 * framesPerClock;
        const double beatMs = 1000.0 * beatFrames / JackServer::kRate;
        // The estimate counts whole milliseconds over 24 clocks that arrive a JACK period apart
        // at worst; the box shows the tempo it is sent, 1/2000 of the range, truncated.
        const double slackMs = 1000.0 * JackServer::kPeriod / JackServer::kRate + 1.0;
        const int lowest = int(60000.0 / (beatMs + slackMs) * 2001.0 / 2000.0);
        const int highest = int(60000.0 / (beatMs - slackMs) * 2001.0 / 2000.0);
        // Two beats for a whole estimate of this rate. A reading counts only when the server
        // kept time over the estimate it shows (two beats, its lag steady within a period): a
        // busy machine that holds the server back changes the clock's pace in real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(int(2 * beatMs) + 500));
        auto kept = [](double lagBefore, double lagAfter) {
            return std::abs(lagAfter - lagBefore) <= JackServer::kPeriod;
        };
        std::vector<double> lags = {jack->lag()};
        std::string seen;
        bool judged = false, shown = false;
        for (int i = 0; i < 16 && !shown; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(int(beatMs)));
            lags.push_back(jack->lag());
            if (lags.size() < 3 || !kept(lags[lags.size() - 3], lags.back()))
                continue;
            const int tempo = tempoShown();
            if (!kept(lags.back(), jack->lag()))
                continue;
            seen += std::to_string(tempo) + " ";
            judged = true;
            shown = tempo >= lowest && tempo <= highest;
        }
        if (judged) {
            EXPECT_TRUE(shown) << "tempos shown: " << seen << "where " << lowest << " to " << highest << " belong";
        } else {
            std::printf("The JACK server never kept time for two beats: the tempo shown is not judged.\n");
        }

        // The notes start a beat apart in the JACK server's frames, within a period. A gap
        // counts only where the server kept time from a step before one note to the next; a
        // recording with three such gaps is judged by the middle one of them.
        std::string gaps;
        bool beatJudged = false, onTheBeat = false;
        for (int attempt = 0; attempt < 4 && !onTheBeat; ++attempt) {
            jack->record(size_t(JackServer::kRate) * 4);
            std::this_thread::sleep_for(4200ms);
            const TestClient::Recording heard = jack->takeRecording();
            std::vector<size_t> starts;
            long quiet = 0;
            for (size_t i = 0; i < heard.sound.size(); ++i) {
                if (std::fabs(heard.sound[i]) <= kHeard) {
                    ++quiet;
                    continue;
                }
                if (quiet >= JackServer::kRate / 20)
                    starts.push_back(i);
                quiet = 0;
            }
            std::vector<long> between;
            for (size_t k = 1; k < starts.size(); ++k) {
                const long gap = long(starts[k] - starts[k - 1]);
                const size_t from = starts[k - 1] - std::min(starts[k - 1], size_t(beatFrames / 4));
                const auto [least, most] = std::minmax_element(heard.lag.begin() + long(from),
                                                               heard.lag.begin() + long(starts[k]) + 1);
                if (*most - *least <= JackServer::kPeriod) {
                    between.push_back(gap);
                    gaps += std::to_string(gap) + " ";
                } else {
                    gaps += "(" + std::to_string(gap) + " late) ";
                }
            }
            gaps += "| ";
            if (between.size() < 3)
                continue;
            beatJudged = true;
            std::nth_element(between.begin(), between.begin() + long(between.size() / 2), between.end());
            onTheBeat = std::abs(between[between.size() / 2] - beatFrames) <= JackServer::kPeriod;
        }
        if (beatJudged) {
            EXPECT_TRUE(onTheBeat) << "frames between notes: " << gaps << "where a beat is " << beatFrames;
        } else {
            std::printf("The JACK server kept time over fewer than three gaps between notes in each recording: "
                        "their beat is not judged (frames between them: %s).\n",
                        gaps.c_str());
        }
    }
    jack->clock(false);
}

TEST_F(StandaloneProgram, PlaysNotesFromMidiAndFromTheComputerKeyboard)
{
    storeSyncType(kMidiIn);
    ASSERT_NO_FATAL_FAILURE(start({"--keyboard"}));
    EXPECT_LT(jack->listen(500ms), kSilent);

    jack->send({0x90, 45, 100});
    EXPECT_GT(jack->listen(500ms), kHeard) << "a MIDI note";
    jack->send({0x80, 45, 0});
    std::this_thread::sleep_for(1000ms);
    EXPECT_LT(jack->listen(500ms), kSilent);

    key(XK_a, true);
    EXPECT_GT(jack->listen(500ms), kHeard) << "a held key";
    key(XK_a, false);
    std::this_thread::sleep_for(1000ms);
    EXPECT_LT(jack->listen(500ms), kSilent) << "the key released";

    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(storedSyncType(), double(float(kMidiIn)));
}

constexpr int kWaveform = 1;

TEST_F(StandaloneProgram, KeepsItsStateFromOneRunToTheNext)
{
    ASSERT_NO_FATAL_FAILURE(start({}));
    waitForEditor();
    // The waveform switch, sawtooth to square; the edit is made once the switch is drawn anew.
    const Screenshot before = x->grab(window);
    click(850, 271);
    auto switchRedrawn = [&] {
        const Screenshot now = x->grab(window);
        for (int y = 250; y < 290; ++y)
            for (int wx = 815; wx < 885; ++wx)
                if (now.at(wx, y) != before.at(wx, y))
                    return true;
        return false;
    };
    for (int i = 0; i < 200 && !switchRedrawn(); ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(switchRedrawn()) << "the click never reached the waveform switch";
    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(storedParam(kWaveform), 1.0f) << "the edit is kept at a quit signal";

    // Started again with a pattern: the edit is there, under the pattern; closing the window keeps both.
    ASSERT_NO_FATAL_FAILURE(start({restPattern()}));
    waitForEditor();
    EXPECT_EQ(closeWindow(), 0);
    EXPECT_EQ(storedParam(kWaveform), 1.0f) << "the kept state came back";
    const auto bytes = stateBytes();
    const std::string name = "rests";
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), name.begin(), name.end()), bytes.end())
        << "the pattern on the command line went over it";

    // Ctrl+C keeps it too.
    ASSERT_NO_FATAL_FAILURE(start({}));
    EXPECT_EQ(stop(SIGINT), 0);
    EXPECT_EQ(storedParam(kWaveform), 1.0f);
}

// A kept file it cannot read goes aside under a name that says so, never over another, and
// the user learns where in the window, once; the program starts afresh and stores as usual.
TEST_F(StandaloneProgram, SetsAnUnreadableKeptFileAsideAndSaysInItsWindowWhereItWent)
{
    const std::string corrupt = "\x03 not a state at all";
    const std::string corruptSettings = "active\tnot a type\t00\n";
    writeFile(statePath(), corrupt);
    writeFile(keptPath("settings.reg"), corruptSettings);
    storeSyncType(0.0); // HostSync: the factory pattern plays to the clock
    ASSERT_NO_FATAL_FAILURE(start({}));
    jack->send({0xFA});
    jack->clock(true);
    EXPECT_GT(jack->listen(2000ms), kHeard) << "the factory pattern plays";
    jack->clock(false);
    ASSERT_TRUE(waitForEditor());
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(x->grab(window).writePNG(brakmor::test::outputPath("standalone-start-notice.png")));
    EXPECT_TRUE(noticeShown());
    click(455, 590);
    for (int i = 0; i < 50 && noticeShown(); ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(noticeShown()) << "a click puts the note away";
    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(fileText(statePath() + ".unreadable"), corrupt);
    EXPECT_EQ(fileText(keptPath("settings.reg.unreadable")), corruptSettings);
    EXPECT_EQ(storedParam(kWaveform), 0.0f) << "a new state is stored";
    const std::string out = log();
    EXPECT_NE(out.find("The file is kept as " + statePath() + ".unreadable."), std::string::npos) << out;
    EXPECT_NE(out.find("The file is kept as " + keptPath("settings.reg.unreadable.")), std::string::npos) << out;

    // Once more: the second goes beside the first. A readable state the next time: no note.
    writeFile(statePath(), corrupt + ", again");
    ASSERT_NO_FATAL_FAILURE(startWithoutSound({}));
    ASSERT_TRUE(waitForEditor());
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(fileText(statePath() + ".unreadable"), corrupt);
    EXPECT_EQ(fileText(statePath() + ".unreadable-2"), corrupt + ", again");
    ASSERT_NO_FATAL_FAILURE(startWithoutSound({}));
    ASSERT_TRUE(waitForEditor());
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(stop(), 0);

    // No name left to move it to: it stays as it is and nothing is stored over it.
    for (int n = 3; n <= 100; ++n)
        writeFile(statePath() + ".unreadable-" + std::to_string(n), "");
    writeFile(statePath(), corrupt);
    ASSERT_NO_FATAL_FAILURE(startWithoutSound({}));
    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(fileText(statePath()), corrupt);
    EXPECT_NE(log().find("could not be read nor moved aside"), std::string::npos) << log();
}

// A pattern named on the command line that cannot be loaded is not passed over in silence:
// the console and the note at the foot of the window say which and why.
TEST_F(StandaloneProgram, SaysWhenThePatternOnItsCommandLineWasNotLoaded)
{
    const std::string missing = config.path() + "/missing.303";
    ASSERT_NO_FATAL_FAILURE(startWithoutSound({missing}));
    ASSERT_TRUE(waitForEditor());
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(noticeShown());
    EXPECT_TRUE(x->grab(window).writePNG(brakmor::test::outputPath("standalone-pattern-not-loaded.png")));
    EXPECT_EQ(stop(), 0);
    const std::string out = log();
    EXPECT_NE(out.find("The pattern " + missing + " was not loaded: the file does not exist."), std::string::npos)
        << out;
}

// Every way the program is ended keeps the session: a closed terminal as a quit signal, a
// second signal on the heels of the first (timeout sends two) only once the state is written.
TEST_F(StandaloneProgram, KeepsItsStateWhenItsTerminalClosesOrASecondSignalFollows)
{
    // Two of a kind sent at once may arrive as one; of two kinds either may be taken first, and
    // the second ends it unless the orderly end was already through when it came.
    const struct {
        const char* name;
        std::vector<int> signals;
        std::vector<int> exitCodes;
        bool nohup;
    } endings[] = {
        {"terminal closed", {SIGHUP}, {0}, false},
        {"two quit signals at once", {SIGTERM, SIGTERM}, {0, 128 + SIGTERM}, false},
        {"Ctrl+C and the terminal closed at once", {SIGINT, SIGHUP}, {0, 128 + SIGINT, 128 + SIGHUP}, false},
        {"started under nohup, its terminal closed, then a quit signal", {SIGHUP, SIGTERM}, {0}, true},
    };
    const std::string pattern = restPattern();
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        std::filesystem::remove(statePath());
        ASSERT_NO_FATAL_FAILURE(chooseDevicesAndForgetSyncType());
        // The program inherits an ignored signal as ignored.
        const auto hangUp = ending.nohup ? std::signal(SIGHUP, SIG_IGN) : SIG_ERR;
        startWithoutSound({pattern});
        if (ending.nohup)
            std::signal(SIGHUP, hangUp);
        ASSERT_FALSE(HasFatalFailure());
        for (int signal : ending.signals)
            kill(pid, signal);
        const int code = waitForExit();
        EXPECT_NE(std::find(ending.exitCodes.begin(), ending.exitCodes.end(), code), ending.exitCodes.end())
            << "exit code " << code << "\n"
            << log();
        EXPECT_TRUE(isStateWith(fileText(statePath()), "rests")) << log();
        EXPECT_EQ(storedSyncType(), 0.3333333432674408) << "the sync type is kept with the state";
        EXPECT_TRUE(devicesStillChosen());
    }
    // Where it finds no sound device at all, that message stands on its own line.
    const std::string out = log();
    if (out.find("no audio device found") != std::string::npos) {
        EXPECT_NE(out.find("no audio device found\n"), std::string::npos) << out;
    }
}

// A file dialog still open when the program is ended goes with it, whatever it does with
// SIGTERM, and the program's end is not held up by it. It started with no signal blocked and
// none ignored that it did not ignore itself, though the program blocks its quit signals and
// was started with SIGPIPE ignored.
TEST_F(StandaloneProgram, EndsItsOpenFileDialogWithItAndStartsItWithCleanSignals)
{
    using brakmor::test::StandInDialog;
    const std::string bin = config.path() + "/bin";
    std::filesystem::create_directories(bin);
    pathFirst = bin + ":";
    // A closed terminal often sends SIGHUP twice: the second may end the program at once, only
    // once what it keeps is written.
    const struct {
        const char* name;
        std::vector<int> signals;
        bool dialogIgnoresTerm;
    } cases[] = {
        {"a quit signal, a dialog that ends when asked", {SIGTERM}, false},
        {"the terminal closed, a dialog that ignores SIGTERM", {SIGHUP}, true},
        {"the terminal closed with two hang-ups", {SIGHUP, SIGHUP}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StandInDialog stand(bin, c.dialogIgnoresTerm);
        ASSERT_NO_FATAL_FAILURE(chooseDevicesAndForgetSyncType());
        const auto pipeWas = std::signal(SIGPIPE, SIG_IGN);
        startWithoutSound({});
        std::signal(SIGPIPE, pipeWas);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitForEditor());
        // A loaded machine may lose a click made while the window is still settling: asked again
        // until the dialog is there (EXPORT opens one dialog at a time).
        pid_t dialog = 0;
        for (int i = 0; i < 100 && !(dialog = stand.running()); ++i) {
            if (i % 20 == 0)
                click(512, 575); // EXPORT
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_GT(dialog, 0) << "no dialog was started\n" << log();
        EXPECT_EQ(StandInDialog::status(dialog, "SigBlk"), "0000000000000000");
        EXPECT_EQ(StandInDialog::ignoredSignals(dialog), c.dialogIgnoresTerm ? 1ull << (SIGTERM - 1) : 0ull);

        for (int signal : c.signals)
            kill(pid, signal);
        const int code = waitForExit();
        EXPECT_TRUE(code == 0 || (c.signals.size() > 1 && code == 128 + SIGHUP)) << code << "\n" << log();
        EXPECT_EQ(storedSyncType(), 0.3333333432674408);
        EXPECT_TRUE(devicesStillChosen());
        // Ended, though perhaps not yet reaped by whoever took it over.
        bool gone = false;
        for (int i = 0; i < 50 && !gone; ++i) {
            const std::string state = StandInDialog::status(dialog, "State");
            gone = state.empty() || state[0] == 'Z';
            if (!gone)
                std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(gone) << "the dialog outlived the program";
        if (!gone)
            kill(dialog, SIGKILL);
    }
}

// A write killed half way leaves its temporary file, marked as the program's by its name; the
// next start removes those of its own kept files and nothing else: not one being written
// (held, or just made), not a link or a folder, not a file of the user's by any other name
// (a copy of a kept file, a leftover of an older writer that cannot be told from one).
TEST_F(StandaloneProgram, RemovesTheTemporariesOfItsKilledWritesAndNothingElse)
{
    const std::string folder = config.path() + "/Veldrinax/Brakmor/";
    const std::string patterns = config.path() + "/.local/share/Veldrinax/Brakmor/Patterns/USER/";
    const std::string mark = ".brakmor-write-";
    const std::vector<std::string> abandoned = {folder + ".programstate.bin" + mark + "Ab12Cd",
                                                folder + ".settings.reg" + mark + "XyZ123",
                                                folder + ".hostsettings.reg" + mark + "000000",
                                                patterns + ".userdefault.303" + mark + "q1W2e3"};
    const std::vector<std::string> others = {folder + ".programstate.bin.backup",
                                             folder + ".settings.reg.backup",
                                             folder + ".settings.reg.before",
                                             folder + ".programstate.bin.Ab12Cd",
                                             folder + ".hostsettings.reg.000000",
                                             patterns + "userdefault.303.part",
                                             folder + ".programstate.bin" + mark + "Ab12C",
                                             folder + ".programstate.bin" + mark + "Ab12Cd7",
                                             folder + "programstate.bin" + mark + "Ab12Cd",
                                             folder + ".programstate.bin" + mark + "Ab-2Cd",
                                             folder + ".other.reg" + mark + "Ab12Cd",
                                             patterns + ".mine.303" + mark + "Ab12Cd",
                                             folder + ".settings.reg" + mark + "Writes",
                                             folder + ".settings.reg" + mark + "Fresh1"};
    const auto longAgo = std::chrono::system_clock::now() - 1h;
    auto backdate = [&](const std::string& path) {
        const timespec when[2] = {{std::chrono::system_clock::to_time_t(longAgo), 0},
                                  {std::chrono::system_clock::to_time_t(longAgo), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), when, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    for (const auto& path : abandoned) {
        writeFile(path, "half");
        backdate(path);
    }
    for (const auto& path : others) {
        writeFile(path, "other");
        backdate(path);
    }
    // Written a moment ago by a process that still runs.
    const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder + ".settings.reg" + mark + "Fresh1").c_str(), now, 0), 0);
    // Held by its writer.
    const int held = open((folder + ".settings.reg" + mark + "Writes").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // A folder and a link by a temporary's name, the link to a file of the user's.
    std::filesystem::create_directories(folder + ".programstate.bin" + mark + "Folder");
    writeFile(config.path() + "/precious.txt", "precious");
    std::filesystem::create_symlink(config.path() + "/precious.txt", folder + ".hostsettings.reg" + mark + "Link12");
    backdate(folder + ".hostsettings.reg" + mark + "Link12");

    ASSERT_NO_FATAL_FAILURE(startWithoutSound({}));
    EXPECT_EQ(stop(), 0);
    close(held);
    for (const auto& path : abandoned)
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path))) << path;
    for (const auto& path : others)
        EXPECT_EQ(fileText(path), "other") << path;
    EXPECT_TRUE(std::filesystem::is_directory(folder + ".programstate.bin" + mark + "Folder"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder + ".hostsettings.reg" + mark + "Link12"));
    EXPECT_EQ(fileText(config.path() + "/precious.txt"), "precious");
}

// A kept file that is a link stays one: the program writes the file at its end. A link to
// nothing in a folder that exists gets its file; one into no folder makes none; a loop of
// links is a file it cannot read.
TEST_F(StandaloneProgram, WritesThroughItsKeptFilesWhenTheyAreLinks)
{
    const std::string elsewhere = config.path() + "/dotfiles";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(config.path() + "/Veldrinax/Brakmor");
    const std::string pattern = restPattern();
    storeSyncType(kMidiIn);
    std::filesystem::rename(keptPath("hostsettings.reg"), elsewhere + "/hostsettings.reg");
    std::filesystem::create_symlink(elsewhere + "/hostsettings.reg", keptPath("hostsettings.reg"));
    // Relative, through a second link, to no file yet: the first run makes it.
    std::filesystem::create_symlink("state.bin", elsewhere + "/state-link");
    std::filesystem::create_symlink("../../dotfiles/state-link", statePath());
    ASSERT_NO_FATAL_FAILURE(startWithoutSound({pattern}));
    EXPECT_EQ(stop(), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(statePath()));
    EXPECT_TRUE(std::filesystem::is_symlink(elsewhere + "/state-link"));
    EXPECT_TRUE(isStateWith(fileText(elsewhere + "/state.bin"), "rests"));
    EXPECT_TRUE(std::filesystem::is_symlink(keptPath("hostsettings.reg")));
    EXPECT_EQ(storedSyncType(), double(float(kMidiIn))) << "read and written through the link";
    EXPECT_NE(fileText(elsewhere + "/hostsettings.reg").find("synctype"), std::string::npos);

    // Read through the links: the last run's pattern comes back, no fresh start.
    ASSERT_NO_FATAL_FAILURE(startWithoutSound({}));
    EXPECT_EQ(stop(), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(statePath()));
    EXPECT_TRUE(isStateWith(fileText(elsewhere + "/state.bin"), "rests"));

    std::filesystem::remove(statePath());
    std::filesystem::create_symlink(elsewhere + "/gone/state.bin", statePath());
    ASSERT_NO_FATAL_FAILURE(startWithoutSound({pattern}));
    EXPECT_EQ(stop(), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(statePath()));
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/gone"));
    EXPECT_NE(log().find("could not be stored"), std::string::npos) << log();

    std::filesystem::remove(statePath());
    std::filesystem::create_symlink("programstate.bin", statePath());
    ASSERT_NO_FATAL_FAILURE(startWithoutSound({pattern}));
    EXPECT_EQ(stop(), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(statePath() + ".unreadable"));
    EXPECT_TRUE(isStateWith(fileText(statePath()), "rests"));
}

// SET CURRENT PATTERN AS DEFAULT writes the user's default pattern through its link.
TEST_F(StandaloneProgram, WritesTheDefaultPatternThroughItsLink)
{
    const std::string patterns = config.path() + "/.local/share/Veldrinax/Brakmor/Patterns/USER";
    std::filesystem::create_directories(patterns);
    writeFile(config.path() + "/mine/default.303", "");
    std::filesystem::create_symlink(config.path() + "/mine/default.303", patterns + "/userdefault.303");
    ASSERT_NO_FATAL_FAILURE(startWithoutSound({restPattern(true)}));
    ASSERT_TRUE(waitForEditor());
    click(880, 28); // the settings button
    std::this_thread::sleep_for(500ms);
    click(570, 166); // SET CURRENT PATTERN AS DEFAULT
    for (int i = 0; i < 50 && fileText(config.path() + "/mine/default.303").empty(); ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(stop(), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(patterns + "/userdefault.303"));
    const std::optional<PatternFile> file = PatternFile::read(config.path() + "/mine/default.303");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->name, "notes");
}

TEST_F(StandaloneProgram, AFifoForItsPatternNeitherHoldsItsWindowBackNorItsEnd)
{
    const std::string fifo = config.path() + "/waits.303";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // No sound server: a server stalled by a busy machine held up a start here once, and the
    // sound is not what is looked at.
    ASSERT_NO_FATAL_FAILURE(startWithoutSound({fifo}));
    // The quit signal comes once the program is up: its start-up is not what is timed here.
    EXPECT_TRUE(waitForEditor()) << "the window never showed the editor";
    EXPECT_EQ(stop(), 0) << log();
}

// An X server that takes the connection and never answers holds the program inside the X
// library during its start-up; a quit signal still ends it.
TEST_F(StandaloneProgram, EndsOnAQuitSignalWhileItsStartUpIsHeldUp)
{
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    int display = -1;
    for (int n = 40; n < 100 && display < 0; ++n) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(6000 + n));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            display = n;
    }
    ASSERT_GE(display, 0);
    ASSERT_EQ(listen(server, 4), 0);
    // No sound server for it: one whose client ends without closing would hold up the test's own.
    spawn({}, "127.0.0.1:" + std::to_string(display), "brakmor-no-server");
    pollfd waiting{server, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 30000), 1) << "the program never asked for its display";
    const int connection = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    EXPECT_GE(connection, 0);
    std::this_thread::sleep_for(200ms);
    kill(pid, SIGTERM);
    EXPECT_NE(waitForExit(), -2) << "the quit signal was not answered";
    EXPECT_NE(log().find("ending anyway"), std::string::npos) << log();
    if (connection >= 0)
        close(connection);
    close(server);
}

// Desktops match the program's window to its launcher by its class, and may offer to end a
// program that hangs by its process; the editor's window inside it is no program's window.
TEST_F(StandaloneProgram, ItsWindowCarriesItsNameClassAndProcess)
{
    ASSERT_NO_FATAL_FAILURE(startWithoutSound({}));
    ASSERT_TRUE(waitForEditor());
    const auto cls = x->property(window, "WM_CLASS");
    EXPECT_EQ(cls.value, std::string("brakmor\0Brakmor\0", 16));
    EXPECT_EQ(cls.type, "STRING");
    const auto name = x->property(window, "_NET_WM_NAME");
    EXPECT_EQ(name.value, "Brakmor");
    EXPECT_EQ(name.type, "UTF8_STRING");
    EXPECT_EQ(x->property(window, "WM_NAME").value, "Brakmor");
    const auto process = x->property(window, "_NET_WM_PID");
    EXPECT_EQ(process.value, std::to_string(pid));
    EXPECT_EQ(process.type, "CARDINAL");
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
    EXPECT_EQ(x->property(window, "WM_CLIENT_MACHINE").value, host) << "the machine the process id belongs to";
    const std::vector<XID> inside = x->children(window);
    ASSERT_FALSE(inside.empty()) << "the editor's window";
    for (XID child : inside)
        for (const char* property : {"WM_CLASS", "_NET_WM_PID", "_NET_WM_NAME"})
            EXPECT_TRUE(x->property(child, property).value.empty()) << property;
    EXPECT_EQ(stop(), 0);
}

// A file manager's drop goes to the program's top-level window, the outermost one that
// advertises XDND; the editor inside it takes what is dropped there.
class ProgramDrops : public StandaloneProgram {
protected:
    using Picture = std::vector<VSTGUI::CColor>;
    // The pattern name box.
    Picture nameShown() const
    {
        const Screenshot shot = x->grab(window);
        Picture p;
        for (int y = 16; y < 52; ++y)
            for (int wx = 112; wx < 296; ++wx)
                p.push_back(shot.at(wx, y));
        return p;
    }
    // The name display once it has been painted (an unpainted window reads black) and holds
    // still: the picture a later one is compared with.
    Picture paintedNameShown() const
    {
        const VSTGUI::CColor black(0, 0, 0, 255);
        Picture last = nameShown();
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(100ms);
            Picture now = nameShown();
            const bool painted = std::any_of(now.begin(), now.end(),
                                             [&](const VSTGUI::CColor& c) { return c != black; });
            if (painted && now == last)
                return now;
            last = std::move(now);
        }
        ADD_FAILURE() << "the name display was never painted";
        return last;
    }
    bool waitFor(const std::function<bool()>& done, brakmor::test::XdndTestSource* source = nullptr)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (source)
                source->pump();
            if (done())
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // Enters the window found at the point as a file manager finds it, and moves there; the
    // target's answer.
    void moveOver(brakmor::test::XdndTestSource& source, int wx, int wy)
    {
        int ox = 0, oy = 0;
        ASSERT_TRUE(x->origin(window, ox, oy));
        const XID target = source.targetAt(ox + wx, oy + wy);
        ASSERT_EQ(target, window) << "the program's top-level window";
        source.enter(target);
        moveTo(source, wx, wy);
    }
    void moveTo(brakmor::test::XdndTestSource& source, int wx, int wy)
    {
        int ox = 0, oy = 0;
        ASSERT_TRUE(x->origin(window, ox, oy));
        source.position(ox + wx, oy + wy);
        ASSERT_TRUE(waitFor([&] { return source.statusCame; }, &source)) << "no answer to the position";
    }
    void drop(brakmor::test::XdndTestSource& source)
    {
        source.drop();
        ASSERT_TRUE(waitFor([&] { return source.finished; }, &source)) << "the drop never finished";
    }
    static std::string uriList(const std::string& path) { return "file://" + path + "\r\n"; }
};

TEST_F(ProgramDrops, AFileDroppedAnywhereOnTheWindowBecomesTheCurrentPattern)
{
    storeSyncType(0.0); // HostSync: the current pattern plays to the clock
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_TRUE(waitForEditor());
    jack->send({0xFA});
    jack->clock(true);
    EXPECT_GT(jack->listen(1500ms), kHeard) << "the factory pattern plays";

    const std::string rests = restPattern(), notes = restPattern(true);
    int w = 0, h = 0;
    ASSERT_TRUE(x->size(window, w, h));
    struct Point {
        int x, y;
        const char* where;
    };
    const Point points[] = {
        {455, 300, "the middle"},       {0, 0, "top left corner"},        {w - 1, h - 1, "bottom right corner"},
        {w - 1, 0, "top right corner"}, {0, h - 1, "bottom left corner"}, {200, 34, "the name box"}};
    brakmor::test::XdndTestSource source(x->getDisplay(), "text/uri-list", "");
    std::map<std::string, Picture> names;
    for (size_t i = 0; i < std::size(points); ++i) {
        const Point& p = points[i];
        const std::string& file = i % 2 == 0 ? rests : notes;
        SCOPED_TRACE(std::string(p.where) + ", " + file);
        const Picture before = paintedNameShown();
        source.setData(uriList(file));
        // In at the point before, over to this one.
        const Point& from = points[(i + std::size(points) - 1) % std::size(points)];
        ASSERT_NO_FATAL_FAILURE(moveOver(source, from.x, from.y));
        EXPECT_TRUE(source.accepted) << "entering at " << from.where;
        ASSERT_NO_FATAL_FAILURE(moveTo(source, p.x, p.y));
        EXPECT_TRUE(source.accepted);
        EXPECT_EQ(source.statusAction, source.copyAction());
        ASSERT_NO_FATAL_FAILURE(drop(source));
        EXPECT_TRUE(source.finishedAccepted);
        EXPECT_EQ(source.finishedAction, source.copyAction());
        if (names.count(file)) {
            EXPECT_TRUE(waitFor([&] { return nameShown() == names[file]; })) << "the pattern's name is shown";
        } else {
            ASSERT_TRUE(waitFor([&] { return nameShown() != before; })) << "the pattern's name is shown";
            std::this_thread::sleep_for(200ms);
            names[file] = nameShown();
        }
        if (i == 0) {
            std::this_thread::sleep_for(1000ms);
            EXPECT_LT(jack->listen(1000ms), kSilent) << "the dropped pattern of rests plays";
        }
    }
    EXPECT_GT(jack->listen(1500ms), kHeard) << "the dropped pattern of notes plays";
    EXPECT_TRUE(x->grab(window).writePNG(brakmor::test::outputPath("standalone-dropped.png")));
    jack->clock(false);
    EXPECT_EQ(stop(), 0);
}

// A drop that loads nothing finishes as refused, so that the file manager reports no copy;
// nothing changes, and a note at the foot of the window says so until a click or a drop that
// loads takes it away. Of several files, the first that loads is loaded.
TEST_F(ProgramDrops, ADropThatLoadsNothingIsRefusedChangesNothingAndSaysSo)
{
    const std::string rests = restPattern(), notes = restPattern(true);
    std::mt19937 random(569);
    std::string noise(569, '\0');
    for (char& c : noise)
        c = char(random());
    const std::string text = config.path() + "/notes.txt", broken = config.path() + "/broken.303",
                      renamed = config.path() + "/rests.wav";
    writeFile(text, "Notes for the bass line.\n");
    writeFile(broken, noise);
    writeFile(renamed, fileText(rests));
    // What the program keeps when nothing was dropped.
    ASSERT_NO_FATAL_FAILURE(start({notes}));
    ASSERT_TRUE(waitForEditor());
    EXPECT_EQ(stop(), 0);
    const std::vector<uint8_t> kept = stateBytes();

    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_TRUE(waitForEditor());
    const Picture shown = paintedNameShown();
    EXPECT_FALSE(noticeShown());
    brakmor::test::XdndTestSource source(x->getDisplay(), "text/uri-list", "");
    auto dropHere = [&](const std::vector<std::string>& files) {
        std::string list;
        for (const std::string& f : files)
            list += uriList(f);
        source.setData(list);
        ASSERT_NO_FATAL_FAILURE(moveOver(source, 455, 300));
        // Only a file list is asked for: what its files hold is not known before the drop.
        EXPECT_TRUE(source.accepted);
        ASSERT_NO_FATAL_FAILURE(drop(source));
    };
    const struct {
        const char* name;
        std::vector<std::string> files;
    } refused[] = {
        {"a text file", {text}},
        {"569 random bytes named .303", {broken}},
        {"a pattern renamed .wav", {renamed}},
        {"all three", {text, broken, renamed}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(dropHere(r.files));
        EXPECT_FALSE(source.finishedAccepted);
        EXPECT_EQ(source.finishedAction, 0u);
        EXPECT_TRUE(waitFor([&] { return noticeShown(); })) << "the note says so";
        EXPECT_EQ(nameShown(), shown) << "the pattern is as it was";
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(x->grab(window).writePNG(brakmor::test::outputPath("standalone-drop-refused.png")));
    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(stateBytes(), kept) << "the refused drops changed nothing the program keeps";
    const std::string said = log();
    EXPECT_NE(said.find("\"broken.303\" was not loaded"), std::string::npos) << said;
    EXPECT_NE(said.find("None of the 3 dropped files was loaded"), std::string::npos) << said;

    // A text file and a pattern: the pattern loads, and the note goes.
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_TRUE(waitForEditor());
    ASSERT_NO_FATAL_FAILURE(dropHere({broken}));
    EXPECT_TRUE(waitFor([&] { return noticeShown(); }));
    ASSERT_NO_FATAL_FAILURE(dropHere({text, rests}));
    EXPECT_TRUE(source.finishedAccepted);
    EXPECT_EQ(source.finishedAction, source.copyAction());
    EXPECT_TRUE(waitFor([&] { return nameShown() != shown; })) << "the pattern's name is shown";
    EXPECT_TRUE(waitFor([&] { return !noticeShown(); }));
    // Two patterns: the first is the one loaded.
    std::this_thread::sleep_for(200ms);
    const Picture restsShown = nameShown();
    ASSERT_NO_FATAL_FAILURE(dropHere({notes, rests}));
    EXPECT_TRUE(source.finishedAccepted);
    EXPECT_TRUE(waitFor([&] { return nameShown() == shown; })) << "the first pattern's name";
    std::this_thread::sleep_for(500ms);
    EXPECT_NE(nameShown(), restsShown);

    // Refused again; a click puts the note away.
    ASSERT_NO_FATAL_FAILURE(dropHere({broken}));
    EXPECT_FALSE(source.finishedAccepted);
    EXPECT_TRUE(waitFor([&] { return noticeShown(); }));
    click(455, 590);
    EXPECT_TRUE(waitFor([&] { return !noticeShown(); })) << "a click puts the note away";
    EXPECT_EQ(stop(), 0);
}

TEST_F(ProgramDrops, RefusesWhatIsNotAFileListAndFinishesARefusedDropWithoutAction)
{
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_TRUE(waitForEditor());
    const Picture shown = paintedNameShown();
    const std::string rests = restPattern();

    // Text, even one that names a file, is not taken.
    brakmor::test::XdndTestSource text(x->getDisplay(), "text/plain;charset=utf-8", uriList(rests));
    ASSERT_NO_FATAL_FAILURE(moveOver(text, 455, 300));
    EXPECT_FALSE(text.accepted);
    EXPECT_EQ(text.statusAction, 0u);
    ASSERT_NO_FATAL_FAILURE(drop(text));
    EXPECT_FALSE(text.finishedAccepted);
    EXPECT_EQ(text.finishedAction, 0u);
    EXPECT_EQ(text.dataRequests, 0);

    // A file list that leaves is not taken; the next one that drops is.
    brakmor::test::XdndTestSource files(x->getDisplay(), "text/uri-list", uriList(rests));
    ASSERT_NO_FATAL_FAILURE(moveOver(files, 455, 300));
    EXPECT_TRUE(files.accepted);
    files.leave();
    std::this_thread::sleep_for(500ms);
    files.pump();
    EXPECT_FALSE(files.finished);
    EXPECT_EQ(files.dataRequests, 0);
    EXPECT_EQ(nameShown(), shown) << "the pattern is as it was";
    ASSERT_NO_FATAL_FAILURE(moveOver(files, 455, 300));
    ASSERT_NO_FATAL_FAILURE(drop(files));
    EXPECT_TRUE(files.finishedAccepted);
    ASSERT_TRUE(waitFor([&] { return nameShown() != shown; }));
    std::this_thread::sleep_for(200ms);
    const Picture restsShown = nameShown();

    // A drop before any position of its own was answered is refused, whatever the drag before
    // it was told; its data is never asked for.
    files.setData(uriList(restPattern(true)));
    files.enter(window);
    ASSERT_NO_FATAL_FAILURE(drop(files));
    EXPECT_FALSE(files.finishedAccepted);
    EXPECT_EQ(files.finishedAction, 0u);
    EXPECT_EQ(files.dataRequests, 1) << "only the drop before";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(nameShown(), restsShown);
    EXPECT_EQ(stop(), 0);
}

} // namespace
