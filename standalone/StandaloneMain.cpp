// The standalone program: the plug-in object, the host that plays it, and a window for its
// editor, all driven from one poll loop on this thread.
#include "BrakmorStateFile.h"
#include "BrakmorVst2.h"
#include "CBitmap.h"
#include "CFrame.h"
#include "EditorDropRelay.h"
#include "FailureReasons.h"
#include "HostSettingsKey.h"
#include "HostSettingsTabs.h"
#include "KeptFiles.h"
#include "PollRunLoop.h"
#include "SettingsView.h"
#include "StandaloneEditor.h"
#include "StandaloneHost.h"
#include "X11Frame.h"
#include "X11KeyboardHook.h"
#include "X11Platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <fcntl.h>
#include <chrono>
#include <thread>
#include <unistd.h>

using namespace VSTGUI;

namespace {

// The window's size when the plug-in has no editor to ask.
constexpr int kDefaultWidth = 910;
constexpr int kDefaultHeight = 610;
// The audio library can hang for good in its teardown when the sound server died under a
// running stream; the process then ends anyway after this long.
constexpr int kExitTimeoutSeconds = 5;
// From a quit signal to the end of the process at the latest: the state is written and the
// devices have closed well before, unless something outside holds the program.
constexpr int kQuitTimeoutSeconds = 3 * kExitTimeoutSeconds;
// A second quit signal ends the program at once, but not before its state is written: the
// write takes milliseconds, a slow disk's flush a few seconds. One that takes longer hangs
// (a lost network home), and the program ends without it.
constexpr int kStateWaitMs = 5000;

struct CommandLine {
    std::string patternPath;
    std::string deviceName;
    bool keyboard = false;
};

bool endsWith(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

CommandLine readCommandLine(int argc, char** argv)
{
    CommandLine line;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--keyboard") {
            line.keyboard = true;
        } else if (arg == "--device" && i + 1 < argc) {
            line.deviceName = argv[++i];
        } else {
            std::printf("%d: %s\n", i, arg.c_str());
            if (endsWith(arg, ".303")) {
                line.patternPath = arg;
                break;
            }
        }
    }
    std::fflush(stdout);
    return line;
}

// Stores a device picked on the command line where the host looks for it.
bool storeChosenDevice(const std::string& name)
{
    AudioDevice probe(nullptr);
    if (!probe.initialize())
        return false;
    for (const AudioDeviceEntry* e : probe.getUsableDevices()) {
        if (e->name != name)
            continue;
        HostSettingsKey key;
        return key.isOpen() && key.setString("audiooutputdevicename", e->name) &&
               key.setDword("audiooutputdevicetype", uint32_t(e->hostApiType)) &&
               key.setDword("audiooutputdevicenbchannel", 0);
    }
    std::printf("No sound device is called \"%s\". These are:\n", name.c_str());
    for (const AudioDeviceEntry* e : probe.getUsableDevices())
        std::printf("  %s\n", e->name.c_str());
    return false;
}

class EditIdleTimer : public X11::ITimerHandler {
public:
    EditIdleTimer(AEffect* e, X11::Frame* w, X11::PollRunLoop& l) : effect(e), window(w), loop(l) {}
    void onTimer() override
    {
        if (effect)
            effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
        if (window && window->wasCloseRequested())
            loop.quit();
    }

private:
    AEffect* effect;
    X11::Frame* window;
    X11::PollRunLoop& loop;
};

// SIGINT, SIGTERM and SIGHUP (its terminal closed) end the program the way closing its window
// does, at any moment: a thread of its own waits for them from the first line of main on.
// Start-up looks at the request between its steps; the poll loop hears it through a pipe.
// Should the program not reach its end (a step stuck in an outside library), the thread ends
// the process itself; a second signal ends it once the state is written.
class QuitSignals : public X11::IEventHandler {
public:
    QuitSignals()
    {
        // Started under nohup: a closed terminal does not end it. A blocked signal would reach
        // sigwait even when ignored.
        struct sigaction hangUp {};
        ignoresHangUp = sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler == SIG_IGN;
        // Before any other thread starts: threads inherit the mask, so only ours takes them.
        const sigset_t set = quitSignalSet();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
            wake[0] = wake[1] = -1;
        std::thread([this] { watch(); }).detach();
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    bool requested() const { return quit.load(std::memory_order_relaxed); }
    // The state is written, or will not be: a forced end loses nothing more.
    void stateSettled() { settled.store(true, std::memory_order_relaxed); }
    int descriptor() const { return wake[0]; }
    void setLoop(X11::PollRunLoop* l) { loop = l; }
    void onEvent() override
    {
        char drained[16];
        while (read(wake[0], drained, sizeof(drained)) > 0) {
        }
        if (loop && requested())
            loop->quit();
    }

private:
    sigset_t quitSignalSet() const
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        if (!ignoresHangUp)
            sigaddset(&set, SIGHUP);
        return set;
    }
    // Lives as long as the process: never returns once a signal came.
    void watch()
    {
        const sigset_t set = quitSignalSet();
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        quit.store(true, std::memory_order_relaxed);
        if (wake[1] >= 0 && write(wake[1], "q", 1) < 0) {
        }
        timespec patience{kQuitTimeoutSeconds, 0};
        siginfo_t info;
        while (true) {
            const int again = sigtimedwait(&set, &info, &patience);
            if (again > 0) {
                awaitState();
                std::fputs("Ending at once.\n", stderr);
                _exit(128 + again);
            }
            if (errno == EAGAIN) {
                std::fputs("The program did not come to its end in time; ending anyway.\n", stderr);
                _exit(1);
            }
        }
    }

    void awaitState() const
    {
        for (int waited = 0; waited < kStateWaitMs && !settled.load(std::memory_order_relaxed); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!settled.load(std::memory_order_relaxed))
            std::fputs("The program's state was not written in time.\n", stderr);
    }

    std::atomic<bool> quit{false};
    std::atomic<bool> settled{false};
    bool ignoresHangUp = false;
    int wake[2] = {-1, -1};
    X11::PollRunLoop* loop = nullptr;
};

// The plug-in object lives as long as the process.
Brakmor* plugin = nullptr;

void endHost(std::unique_ptr<StandaloneHost>& host)
{
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(kExitTimeoutSeconds));
        std::fputs("The sound device did not close; ending anyway.\n", stderr);
        _exit(0);
    }).detach();
    host.reset();
}

// Everything the program keeps at its end is written at every orderly exit, and before a
// forced one: the state (never over a stored state that could not be read and stayed where it
// was) and the sync type, which the host would store only later, when it closes the devices.
void storeState(bool allowed, QuitSignals& signals)
{
    if (allowed && !programstate::store(*plugin))
        std::fprintf(stderr, "The program's state could not be stored in %s.\n", programstate::path().c_str());
    StandaloneHost::storeSyncType(double(plugin->getParameter(StandaloneHost::kSyncTypeParam)));
    signals.stateSettled();
}

} // namespace

int main(int argc, char** argv)
{
    // Made first and never deleted: its thread waits for the quit signals as long as the process lives.
    auto* signals = new QuitSignals;
    const CommandLine line = readCommandLine(argc, argv);

    // Before the object reads any kept file: a file it cannot read is moved out of the way of
    // the program's writes, and the user is told where it went, in the window too.
    keptfiles::removeAbandonedTemporaries();
    std::vector<std::string> notes = keptfiles::setAsideUnreadableKeys();

    plugin = new Brakmor(hostCallback);
    auto* editor = new StandaloneEditor(plugin); // the object owns it
    AEffect* effect = plugin->getAeffect();
    // The last run's state first; the stored sync type and a pattern named here go over it.
    bool mayStoreState = true;
    if (programstate::restore(*plugin) == programstate::Restore::kRefused) {
        const std::string movedTo = keptfiles::moveAside(programstate::path());
        mayStoreState = !movedTo.empty();
        notes.push_back(keptfiles::unreadableNote("The kept state", programstate::path(), movedTo) +
                        (mayStoreState ? "" : " Nothing is stored over that file."));
    }
    for (const std::string& note : notes)
        std::printf("%s\n", note.c_str());
    plugin->setParameter(StandaloneHost::kSyncTypeParam, float(StandaloneHost::readStoredSyncType()));
    if (!line.patternPath.empty() && !plugin->openCommandLinePattern(line.patternPath)) {
        notes.push_back("The pattern " + line.patternPath + " was not loaded: " + whyNotRead(line.patternPath) + ".");
        std::fprintf(stderr, "%s\n", notes.back().c_str());
    }
    std::fflush(stdout);
    if (signals->requested()) {
        storeState(mayStoreState, *signals);
        return 0;
    }

    if (!line.deviceName.empty())
        storeChosenDevice(line.deviceName);
    auto host = std::make_unique<StandaloneHost>(effect);
    host->start();
    if (!host->getAudioDevice() || !host->getAudioDevice()->isStreamRunning())
        std::printf("No sound device could be opened: the program runs without sound.\n");
    std::fflush(stdout);
    if (signals->requested()) {
        storeState(mayStoreState, *signals);
        endHost(host);
        return 0;
    }

    X11::PollRunLoop loop;
    X11::Platform platform(&loop);
    // Desktops match the window to the program's launcher by its class.
    platform.setTopLevelNames({"Brakmor", "brakmor", "Brakmor"});
    setPlatformFactory(&platform);

    int width = kDefaultWidth;
    int height = kDefaultHeight;
    ERect* rect = nullptr;
    if (effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f) && rect) {
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    }
    auto* frame = new CFrame(CRect(0, 0, width, height), nullptr);
    frame->setBackgroundColor(CColor(227, 227, 227, 255));
    auto* window = frame->open(nullptr) ? dynamic_cast<X11::Frame*>(frame->getPlatformFrame()) : nullptr;
    if (!window || !window->isValid()) {
        std::fprintf(stderr, "The window could not be opened (is there a display?).\n");
        signals->stateSettled();
        frame->close();
        setPlatformFactory(nullptr);
        // The devices must not play on with nothing to stop them.
        endHost(host);
        return 1;
    }
    StandaloneHost::setMainWindow(window->getWindow());
    // A new view size resizes the window around the editor.
    editor->setParentResizer([frame](int32_t w, int32_t h) { frame->setViewSize(CRect(0, 0, w, h)); });
    // The settings page gets its HOST SETTINGS tab, driving this program's devices.
    StandaloneHost* hostForPage = host.get();
    editor->getEditor().setSettingsPageExtension([hostForPage](BrakmorEditor& e, SettingsView& settings) {
        if (plugin->isNksHost())
            addNksLogo(e, settings);
        HostPageButtons buttons;
        buttons.onQuit = [&e] { e.hideSettings(); };
        buttons.onHelp = [&e] { e.openHelp(); };
        addHostSettingsTabs(e, settings, CRect(0, 0, BrakmorEditor::kWidth, BrakmorEditor::kHeight), hostForPage,
                            buttons);
    });
    effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(window->getWindow()), 0.0f);
    // File managers drop on this window, not on the editor's inside it.
    EditorDropRelay dropRelay(*editor);
    frame->setDropTarget(&dropRelay);
    if (!notes.empty())
        editor->getEditor().showNote(BrakmorEditor::NoteKind::kStart, notes);

    X11KeyboardHook keyboard(*host, loop);
    host->setKeyboardHook(&keyboard);
    if (line.keyboard)
        host->setKeyboardCapture(true);

    EditIdleTimer idle(effect, window, loop);
    loop.registerTimer(10, &idle);
    // A signal that came during start-up is already waiting in the pipe: the loop ends at once.
    signals->setLoop(&loop);
    if (signals->descriptor() >= 0)
        loop.registerEventHandler(signals->descriptor(), signals);

    if (!signals->requested())
        loop.run();

    loop.unregisterTimer(&idle);
    loop.unregisterEventHandler(signals);
    signals->setLoop(nullptr);
    storeState(mayStoreState, *signals);
    // Its file dialogs end with it, not outlive the program on the screen.
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    host->setKeyboardCapture(false);
    host->setKeyboardHook(nullptr);
    StandaloneHost::setMainWindow(0);
    frame->close();
    setPlatformFactory(nullptr);
    endHost(host);
    return 0;
}
