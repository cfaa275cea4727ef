// The standalone program: the plug-in object, the host that plays it, and a window for its
// editor, all driven from one poll loop on this thread.
#include "BrakmorVst2.h"
#include "CBitmap.h"
#include "CFrame.h"
#include "HostSettingsKey.h"
#include "HostSettingsTabs.h"
#include "PollRunLoop.h"
#include "SettingsView.h"
#include "StandaloneEditor.h"
#include "StandaloneHost.h"
#include "X11Frame.h"
#include "X11KeyboardHook.h"
#include "X11Platform.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/signalfd.h>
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

// SIGINT and SIGTERM end the program the way closing its window does.
class QuitSignals : public X11::IEventHandler {
public:
    explicit QuitSignals(X11::PollRunLoop& l) : loop(l)
    {
        const sigset_t set = quitSignalSet();
        fd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    static sigset_t quitSignalSet()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        return set;
    }
    // Before any thread starts: the threads inherit the mask, so the signals wait for us.
    static void block()
    {
        const sigset_t set = quitSignalSet();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
    }
    ~QuitSignals() override
    {
        if (fd >= 0)
            close(fd);
    }
    int descriptor() const { return fd; }
    void onEvent() override
    {
        signalfd_siginfo info;
        while (read(fd, &info, sizeof(info)) == ssize_t(sizeof(info))) {
        }
        loop.quit();
    }

private:
    X11::PollRunLoop& loop;
    int fd = -1;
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

} // namespace

int main(int argc, char** argv)
{
    QuitSignals::block();
    const CommandLine line = readCommandLine(argc, argv);

    plugin = new Brakmor(hostCallback);
    auto* editor = new StandaloneEditor(plugin); // the object owns it
    AEffect* effect = plugin->getAeffect();
    plugin->setParameter(StandaloneHost::kSyncTypeParam, float(StandaloneHost::readStoredSyncType()));
    if (!line.patternPath.empty())
        plugin->openCommandLinePattern(line.patternPath);

    if (!line.deviceName.empty())
        storeChosenDevice(line.deviceName);
    auto host = std::make_unique<StandaloneHost>(effect);
    host->start();
    if (!host->getAudioDevice() || !host->getAudioDevice()->isStreamRunning())
        std::printf("No sound device could be opened: the program runs without sound.\n");
    std::fflush(stdout);

    X11::PollRunLoop loop;
    X11::Platform platform(&loop);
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
        frame->close();
        // The devices must not play on with nothing to stop them.
        endHost(host);
        return 1;
    }
    XStoreName(platform.getDisplay(), window->getWindow(), "Brakmor");
    XFlush(platform.getDisplay());
    StandaloneHost::setMainWindow(window->getWindow());
    // A new view size resizes the window around the editor.
    editor->setParentResizer([frame](int32_t w, int32_t h) { frame->setViewSize(CRect(0, 0, w, h)); });
    // The settings page gets its HOST SETTINGS tab, driving this program's devices.
    StandaloneHost* hostForPage = host.get();
    editor->getEditor().extendSettingsPage = [hostForPage](BrakmorEditor& e, SettingsView& settings) {
        if (plugin->isNksHost())
            addNksLogo(e, settings);
        HostPageButtons buttons;
        buttons.onQuit = [&e] { e.hideSettings(); };
        buttons.onHelp = [&e] { e.openHelp(); };
        addHostSettingsTabs(e, settings, CRect(0, 0, BrakmorEditor::kWidth, BrakmorEditor::kHeight), hostForPage,
                            buttons);
    };
    effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(window->getWindow()), 0.0f);

    X11KeyboardHook keyboard(*host, loop);
    host->setKeyboardHook(&keyboard);
    if (line.keyboard)
        host->setKeyboardCapture(true);

    EditIdleTimer idle(effect, window, loop);
    loop.registerTimer(10, &idle);
    QuitSignals signals(loop);
    if (signals.descriptor() >= 0)
        loop.registerEventHandler(signals.descriptor(), &signals);

    loop.run();

    loop.unregisterTimer(&idle);
    loop.unregisterEventHandler(&signals);
    host->setKeyboardCapture(false);
    host->setKeyboardHook(nullptr);
    StandaloneHost::setMainWindow(0);
    frame->close();
    setPlatformFactory(nullptr);
    endHost(host);
    return 0;
}
