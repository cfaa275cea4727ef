// Editor opening and idle cost on the headless frame. Each size opens cold in a fresh process
// (nothing unpacked yet), then reopens in the same process; the idle part runs the editor's
// timers on the fake clock and counts what gets painted.
//   brakmor_editor_open [reopens] [idle seconds]
// With "first 100|150|200" it opens once at that size and closes; under
// callgrind that stretch alone is dumped, on every thread (bench/editor/first-open.sh).
#include "BrakmorEditor.h"
#include "CFrame.h"
#include "ControllerLink.h"
#include "EngineTypes.h"
#include "HeadlessClock.h"
#include "HeadlessFrame.h"
#include "HiddenParams.h"
#include "PatternMessage.h"
#include "VSTGUIEditorInterface.h"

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
    void sendBinaryMessage(const char*, const void*, uint32_t) override {}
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
    if (argc == 3 && std::strcmp(argv[1], "first") == 0) {
        const int percent = std::atoi(argv[2]);
        if (percent != 100 && percent != 150 && percent != 200)
            return 2;
        firstOpen((percent - 100) / 150.0);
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
