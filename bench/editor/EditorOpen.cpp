// Editor opening and idle cost on the headless frame. Each size opens cold in a fresh process
// (nothing unpacked yet), then reopens in the same process; the idle part runs the editor's
// timers on the fake clock and counts what gets painted.
//   brakmor_editor_open [reopens] [idle seconds]
// With "first 75|100|150|200" it opens once at that size and closes; under
// callgrind that stretch alone is dumped, on every thread (bench/editor/first-open.sh). With
// "window" after the size it opens in a real window on $DISPLAY instead, in a host's window
// that grows to the size after the first paint, painted as the server's exposures ask; it
// prints how many paints covered the whole view.
#include "BrakmorEditor.h"
#include "CFrame.h"
#include "CView.h"
#include "ControllerLink.h"
#include "EngineTypes.h"
#include "HeadlessClock.h"
#include "HeadlessFrame.h"
#include "HiddenParams.h"
#include "PatternMessage.h"
#include "PlatformFactory.h"
#include "PollRunLoop.h"
#include "VSTGUIEditorInterface.h"
#include "X11Platform.h"

#include <X11/Xlib.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(label)
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class QuietLink : public ControllerLink {
public:
    double getParamNormalized(int32_t id) override
    {
        if (id == kSyncType)
            return 1.0 / 3.0;
        if (id == kInternalTempo)
            return (120.0 - 40.0) / 260.0;
        if (id == kNbStep)
            return 15.0 / 63.0;
        return 0.0;
    }
    bool setParam(int32_t, double) override { return true; }
    void beginEdit(int32_t) override {}
    void endEdit(int32_t) override {}
    std::string getHostName() override { return "Bench"; }
    bool sendBinaryMessage(const char*, const void*, uint32_t) override { return true; }
    void sendIntMessage(const char*, int64_t) override {}
    void sendFloatMessage(const char*, float) override {}
    bool sendStringMessage(const char*, const std::string&) override { return false; }
    double getHiddenParam(int32_t index) override { return index == kViewSize ? viewSize : 0.0; }
    bool setHiddenParam(int32_t, double) override { return true; }
    void attachEditor(BrakmorEditor*) override {}
    void detachEditor() override {}
    double viewSize = 0.0;
};

struct NoGestures : VSTGUI::VSTGUIEditorInterface {
    void beginEdit(int32_t) override {}
    void endEdit(int32_t) override {}
};

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct Open {
    double total = 0;   // open and first paint
    double longest = 0; // the longest single call on the way
};

Open openAndPaint(BrakmorEditor& editor, NoGestures& gestures)
{
    Open o;
    const double t0 = nowMs();
    editor.open(nullptr, VSTGUI::PlatformType::kDefaultNative, &gestures);
    // The host answers the size request the way a window would.
    const double t1 = nowMs();
    VSTGUI::HeadlessFrame::of(editor.getFrame())->render();
    const double t2 = nowMs();
    o.total = t2 - t0;
    o.longest = std::max(t1 - t0, t2 - t1);
    return o;
}

std::unique_ptr<BrakmorEditor> makeEditor(double viewSize)
{
    auto owned = std::make_unique<QuietLink>();
    owned->viewSize = viewSize;
    auto editor = std::make_unique<BrakmorEditor>(std::move(owned));
    editor->setViewResizeRequest(
        [e = editor.get()](int32_t w, int32_t) { e->getFrame()->setZoom(double(w) / BrakmorEditor::kWidth); });
    return editor;
}

// The first open alone, for an instruction counter.
void firstOpen(double viewSize)
{
    std::unique_ptr<BrakmorEditor> editor = makeEditor(viewSize);
    NoGestures gestures;
    CALLGRIND_ZERO_STATS;
    const Open cold = openAndPaint(*editor, gestures);
    editor->close();
    CALLGRIND_DUMP_STATS_AT("first open");
    std::printf("first paint %.2f ms\n", cold.total);
}

// Over the whole view, drawing nothing: counts the paints that cover it all.
class WholePaints : public VSTGUI::CView {
public:
    WholePaints() : CView(VSTGUI::CRect(0, 0, BrakmorEditor::kWidth, BrakmorEditor::kHeight))
    {
        setTransparency(true);
        setMouseEnabled(false);
    }
    void drawRect(VSTGUI::CDrawContext*, const VSTGUI::CRect& updateRect) override
    {
        if (VSTGUI::CRect(updateRect).bound(getViewSize()) == getViewSize())
            ++count;
        setDirty(false);
    }
    int count = 0;
};

// The first open in a real window: embedded in a window of the bench's own, as a host's, that
// grows to the view's size only once the view has painted (as hosts that size their window
// after the view's request returns), until the server has nothing more to expose.
int firstOpenInWindow(double viewSize)
{
    Display* host = XOpenDisplay(nullptr);
    if (!host) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const Window parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, BrakmorEditor::kWidth,
                                              BrakmorEditor::kHeight, 0, 0, 0x303030);
    XMapWindow(host, parent);
    XSync(host, False);
    VSTGUI::X11::PollRunLoop loop;
    VSTGUI::X11::Platform platform(&loop);
    VSTGUI::setPlatformFactory(&platform);
    std::unique_ptr<BrakmorEditor> editor = makeEditor(viewSize);
    int32_t width = BrakmorEditor::kWidth, height = BrakmorEditor::kHeight;
    editor->setViewResizeRequest([&](int32_t w, int32_t h) {
        width = w;
        height = h;
        editor->getFrame()->setZoom(double(w) / BrakmorEditor::kWidth);
    });
    NoGestures gestures;
    CALLGRIND_ZERO_STATS;
    int result = 1;
    if (editor->open(reinterpret_cast<void*>(parent), VSTGUI::PlatformType::kX11EmbedWindowID, &gestures)) {
        auto* paints = new WholePaints;
        paints->remember();
        editor->getFrame()->addView(paints);
        loop.runUntil([&] { return paints->count > 0; }, 5000);
        XResizeWindow(host, parent, unsigned(width), unsigned(height));
        XSync(host, False);
        loop.runUntil([] { return false; }, 500);
        editor->close();
        CALLGRIND_DUMP_STATS_AT("first open");
        std::printf("whole-view paints %d\n", paints->count);
        paints->forget();
        result = 0;
    } else {
        std::fprintf(stderr, "no window on the display\n");
    }
    VSTGUI::setPlatformFactory(nullptr);
    XDestroyWindow(host, parent);
    XCloseDisplay(host);
    return result;
}

void runSize(const char* label, double viewSize, int reopens, int idleSeconds)
{
    std::unique_ptr<BrakmorEditor> owned = makeEditor(viewSize);
    BrakmorEditor& editor = *owned;
    NoGestures gestures;
    const Open cold = openAndPaint(editor, gestures);
    std::vector<double> again;
    double longest = cold.longest;
    for (int i = 0; i < reopens; ++i) {
        editor.close();
        const Open o = openAndPaint(editor, gestures);
        again.push_back(o.total);
        longest = std::max(longest, o.longest);
    }
    std::sort(again.begin(), again.end());
    const double reopen = again.empty() ? 0.0 : again[again.size() / 2];

    // Idle: the view's 100 ms refresh with the frame's idle, every timer of the controls, and a
    // paint of whatever was invalidated, as a window's expose would.
    VSTGUI::HeadlessFrame* window = VSTGUI::HeadlessFrame::of(editor.getFrame());
    // The processor's answer to the open: the pattern it plays, which settles the selector.
    PatternMessage playing;
    playing.name = "Bench";
    editor.updatePatternDisplay(playing);
    for (int settle = 0; settle < 20; ++settle) {
        editor.onRefreshTimer();
        editor.getFrame()->idle();
        VSTGUI::HeadlessClock::advance(100);
        window->render();
    }
    int paints = 0;
    const double c0 = cpuMs();
    for (int tick = 0; tick < idleSeconds * 10; ++tick) {
        editor.onRefreshTimer();
        editor.getFrame()->idle();
        VSTGUI::HeadlessClock::advance(100);
        if (!window->getInvalidRect().isEmpty())
            ++paints;
        window->render();
    }
    const double idleCpu = cpuMs() - c0;
    editor.close();
    std::printf("%-5s first paint %7.2f ms  reopen (median of %d) %7.2f ms  longest call %7.2f ms  "
                "idle: %5.2f paints/s, %6.3f ms CPU per s (%.3f %% of a core)\n",
                label, cold.total, reopens, reopen, longest, double(paints) / idleSeconds, idleCpu / idleSeconds,
                idleCpu / idleSeconds / 10.0);
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "first") == 0) {
        const int percent = std::atoi(argv[2]);
        // The size list's values: 100 %, 150 %, 200 %, 75 %.
        const double setting = percent == 75 ? 1.0 : (percent - 100) / 150.0;
        if (percent != 75 && percent != 100 && percent != 150 && percent != 200)
            return 2;
        if (argc == 4)
            return std::strcmp(argv[3], "window") == 0 ? firstOpenInWindow(setting) : 2;
        firstOpen(setting);
        return 0;
    }
    const int reopens = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const struct {
        const char* label;
        double setting;
    } sizes[] = {{"100%", 0.0}, {"150%", 1.0 / 3.0}, {"200%", 2.0 / 3.0}};
    for (const auto& s : sizes) {
        // A fresh process for each size, so that its first open decodes everything it draws.
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            runSize(s.label, s.setting, reopens, idleSeconds);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    return 0;
}
