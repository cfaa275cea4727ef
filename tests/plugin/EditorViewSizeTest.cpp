// The plug-in's view size by host: hosts that ask for the size get the size setting's, other
// hosts set it and the view follows the width with the zoom. Headless frame, fake host frame.
#include "BrakmorController.h"
#include "BrakmorEditorView.h"
#include "CFrame.h"
#include "ControllerLink.h"
#include "HiddenParams.h"
#include "HeadlessFrame.h"
#include "HostRunLoop.h"
#include "IPlugView.h"
#include "MessageTestHost.h"
#include "PlatformFactory.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace msgtest;

// The host's side of resizing, in the ways real hosts answer a request.
enum class Answer {
    Direct,   // onSize with the new size inside resizeView
    Later,    // accepts, and calls onSize with the new size once its window has followed
    AskSize,  // resizes its window, asks getSize and calls onSize with that answer
    StaleSize // accepts and calls onSize with the view's old size
};

class ResizingHost : public FObject, public IPlugFrame {
public:
    tresult resizeView(IPlugView* view, ViewRect* r) override
    {
        requests.push_back(*r);
        switch (answer) {
        case Answer::Direct:
            if (view->onSize(r) != kResultOk)
                return kResultFalse;
            window = *r;
            return kResultOk;
        case Answer::Later:
            later.emplace_back(view, *r);
            window = *r;
            return kResultOk;
        case Answer::AskSize: {
            // The window ends at whatever getSize answers.
            ViewRect asked;
            view->getSize(&asked);
            view->onSize(&asked);
            window = asked;
            return kResultOk;
        }
        case Answer::StaleSize: {
            ViewRect old = before;
            view->onSize(&old);
            before = *r;
            window = *r;
            return kResultOk;
        }
        }
        return kResultFalse;
    }
    // The deferred onSize calls.
    void flush()
    {
        auto calls = std::move(later);
        later.clear();
        for (auto& [view, r] : calls)
            view->onSize(&r);
    }
    OBJ_METHODS(ResizingHost, FObject)
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    END_DEFINE_INTERFACES(FObject)

    Answer answer = Answer::Direct;
    ViewRect before{0, 0, 910, 610};
    ViewRect window{0, 0, 910, 610}; // the host's window around the view
    std::vector<ViewRect> requests;
    std::vector<std::pair<IPlugView*, ViewRect>> later;
};

class ViewSize : public ::testing::Test {
protected:
    void start(const std::u16string& hostName)
    {
        VSTGUI::setPlatformFactory(nullptr);
        host = owned(new TestHostApplication(hostName));
        controller = owned(new BrakmorController);
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        IPlugView* plugView = controller->createView("editor");
        ASSERT_NE(plugView, nullptr);
        view = owned(static_cast<BrakmorEditorView*>(static_cast<VSTGUIEditor*>(plugView)));
        VSTGUI::setPlatformFactory(nullptr);
        hostFrame = owned(new ResizingHost);
        view->setFrame(hostFrame);
    }
    void TearDown() override
    {
        if (view) {
            view->close();
            view->setFrame(nullptr);
        }
        view = nullptr;
        if (controller)
            controller->terminate();
        controller = nullptr;
        // The views' window platform is installed once per process: put it back for the tests
        // that open real windows after these.
        VSTGUI::setPlatformFactory(&HostRunLoop::modulePlatform());
    }
    void setViewSize(double v) { ASSERT_TRUE(view->getEditor().getControllerLink()->setHiddenParam(kViewSize, v)); }
    void open() { ASSERT_TRUE(view->open(nullptr, VSTGUI::PlatformType::kDefaultNative)); }
    std::pair<int32, int32> size()
    {
        ViewRect r;
        EXPECT_EQ(view->getSize(&r), kResultOk);
        return {r.getWidth(), r.getHeight()};
    }
    VSTGUI::CFrame* frame() { return view->getEditor().getFrame(); }
    // What the view shows: its answer to getSize, the zoom of view and frame, and its window.
    struct Shown {
        int32 width = 0, height = 0;
        double viewZoom = 0, frameZoom = 0;
        int windowWidth = 0, windowHeight = 0;
        bool operator==(const Shown&) const = default;
        friend std::ostream& operator<<(std::ostream& os, const Shown& s)
        {
            return os << s.width << "x" << s.height << " zoom " << s.viewZoom << "/" << s.frameZoom << " window "
                      << s.windowWidth << "x" << s.windowHeight;
        }
    };
    Shown shown()
    {
        const auto [w, h] = size();
        const auto* window = VSTGUI::HeadlessFrame::of(frame());
        return {w,
                h,
                view->getZoom(),
                frame()->getZoom(),
                window ? window->getWidth() : 0,
                window ? window->getHeight() : 0};
    }
    // A view as a host makes it: its scale first, then the size setting.
    Shown fresh(float scale, double setting)
    {
        start(u"Qtractor");
        open();
        view->setContentScaleFactor(scale);
        view->getEditor().applyViewSize(setting);
        const Shown s = shown();
        TearDown();
        return s;
    }

    ScopedRegistry registry;
    IPtr<TestHostApplication> host;
    IPtr<BrakmorController> controller;
    IPtr<BrakmorEditorView> view;
    IPtr<ResizingHost> hostFrame;
};

struct SettingCase {
    double value;
    std::pair<int32, int32> asked;     // what a host that asks gets: k = int(value x 3)
    std::pair<int32, int32> requested; // what the editor requests: k = int(value x 4)
};

const SettingCase kSettings[] = {
    {0.0, {910, 610}, {910, 610}}, {1.0 / 3.0, {1365, 915}, {1365, 915}}, {2.0 / 3.0, {1820, 1220}, {1820, 1220}},
    {1.0, {728, 488}, {728, 488}}, {0.5, {1365, 915}, {1820, 1220}}, // a stored value between the list's
};

TEST_F(ViewSize, HostsThatAskGetTheSizeSettingsSize)
{
    for (const char16_t* name : {u"Ableton Live 11 Suite", u"Renoise", u"renoise 3.4", u"AudioPluginServer64"}) {
        start(name);
        for (const SettingCase& c : kSettings) {
            setViewSize(c.value);
            EXPECT_EQ(size(), c.asked) << c.value;
        }
        // The host resizes; the zoom follows, the size the host asks for stays the setting's.
        open();
        hostFrame->requests.clear();
        setViewSize(2.0 / 3.0);
        view->getEditor().applyViewSize(2.0 / 3.0);
        ASSERT_EQ(hostFrame->requests.size(), 1u);
        EXPECT_EQ(hostFrame->requests[0].getWidth(), 1820);
        EXPECT_DOUBLE_EQ(frame()->getZoom(), 2.0);
        EXPECT_EQ(size(), (std::pair<int32, int32>{1820, 1220}));
        ViewRect same(0, 0, 1820, 1220);
        EXPECT_EQ(view->onSize(&same), kResultOk);
        EXPECT_EQ(view->onSize(nullptr), kResultFalse);
        TearDown();
    }
}

TEST_F(ViewSize, OtherHostsSetTheSizeAndTheViewFollowsTheWidth)
{
    for (const char16_t* name : {u"REAPER", u"Ardour", u""}) {
        start(name);
        setViewSize(1.0);
        EXPECT_EQ(size(), (std::pair<int32, int32>{910, 610})) << "the setting does not decide";
        EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);
        setViewSize(0.0);
        open();
        for (const SettingCase& c : kSettings) {
            hostFrame->requests.clear();
            view->getEditor().applyViewSize(c.value);
            ASSERT_EQ(hostFrame->requests.size(), 1u);
            const ViewRect& r = hostFrame->requests[0];
            EXPECT_EQ((std::pair<int32, int32>{r.getWidth(), r.getHeight()}), c.requested) << c.value;
            EXPECT_EQ(size(), c.requested) << c.value;
            EXPECT_DOUBLE_EQ(frame()->getZoom(), c.requested.first / 910.0) << c.value;
        }
        // The same width again changes nothing.
        ViewRect again(0, 0, 728, 488);
        EXPECT_EQ(view->onSize(&again), kResultOk);
        EXPECT_EQ(view->onSize(&again), kResultFalse);
        EXPECT_DOUBLE_EQ(frame()->getZoom(), 0.8);
        EXPECT_EQ(view->onSize(nullptr), kResultFalse);
        TearDown();
    }
}

TEST_F(ViewSize, WindowSizesCarryTheHostsContentScale)
{
    // A plain host: the scale doubles the window, not the zoom.
    start(u"REAPER");
    open();
    EXPECT_EQ(view->setContentScaleFactor(2.f), kResultTrue);
    EXPECT_DOUBLE_EQ(frame()->getZoom(), 1.0);
    EXPECT_EQ(size(), (std::pair<int32, int32>{1820, 1220}));
    hostFrame->requests.clear();
    view->getEditor().applyViewSize(1.0 / 3.0);
    ASSERT_EQ(hostFrame->requests.size(), 1u);
    EXPECT_EQ(hostFrame->requests[0].getWidth(), 2730);
    EXPECT_DOUBLE_EQ(frame()->getZoom(), 1.5);
    TearDown();

    // A host that asks: the setting's size in its window pixels.
    start(u"Ableton Live 12");
    setViewSize(1.0);
    open();
    EXPECT_EQ(view->setContentScaleFactor(2.f), kResultTrue);
    EXPECT_EQ(size(), (std::pair<int32, int32>{1456, 976}));
    ViewRect r(0, 0, 1456, 976);
    EXPECT_EQ(view->onSize(&r), kResultOk);
    EXPECT_DOUBLE_EQ(frame()->getZoom(), 0.8);
}

TEST_F(ViewSize, AClosedViewTakesAnySizeItIsGiven)
{
    start(u"REAPER");
    ViewRect r(0, 0, 1365, 915);
    EXPECT_EQ(view->onSize(&r), kResultOk);
    EXPECT_EQ(size(), (std::pair<int32, int32>{1365, 915}));
    EXPECT_EQ(view->onSize(nullptr), kResultOk);
    // No host frame, no request: the size stays the host's business.
    view->setFrame(nullptr);
    open();
    view->getEditor().applyViewSize(2.0 / 3.0);
    EXPECT_DOUBLE_EQ(frame()->getZoom(), 1.0);
}

// Qtractor asks getSize inside resizeView and passes the answer to onSize, Carla answers at once,
// Ardour once its window has followed; a host may also pass the old size. In every case the
// view has the size it asked for once the host accepts.
TEST_F(ViewSize, EverySizeRequestHoldsHoweverTheHostAnswers)
{
    for (Answer answer : {Answer::Direct, Answer::Later, Answer::AskSize, Answer::StaleSize}) {
        for (float scale : {1.f, 1.5f}) {
            start(u"Qtractor");
            hostFrame->answer = answer;
            open();
            view->setContentScaleFactor(scale);
            hostFrame->flush();
            for (const SettingCase& c : kSettings) {
                view->getEditor().applyViewSize(c.value);
                hostFrame->flush();
                const int32 w = int32(std::lround(c.requested.first * scale));
                const int32 h = int32(std::lround(c.requested.second * scale));
                ASSERT_FALSE(hostFrame->requests.empty());
                EXPECT_EQ(hostFrame->requests.back().getWidth(), w);
                const double zoom = c.requested.first / 910.0;
                EXPECT_EQ(shown(), (Shown{w, h, zoom, zoom, w, h}))
                    << "answer " << int(answer) << ", scale " << scale << ", setting " << c.value;
                EXPECT_EQ((std::pair{hostFrame->window.getWidth(), hostFrame->window.getHeight()}), (std::pair{w, h}))
                    << "the host's window; answer " << int(answer) << ", scale " << scale << ", setting " << c.value;
                if (answer == Answer::AskSize && scale == 1.f && c.value == 1.0 / 3.0)
                    VSTGUI::HeadlessFrame::of(frame())->writePNG(std::string(BRAKMOR_TEST_OUTPUT) +
                                                                 "/view-150-asking-host.png");
            }
            TearDown();
        }
    }
}

struct Step {
    char what; // 's': content scale, 'v': view-size setting
    double value;
};

TEST_F(ViewSize, ScalesAndSizesInAnyOrderGiveWhatAFreshViewShows)
{
    const std::vector<std::vector<Step>> sequences = {
        {{'s', 1.25}, {'s', 1.5}, {'s', 2}, {'s', 1}},
        {{'v', 1.0 / 3}, {'s', 1.25}, {'v', 1.0}, {'s', 1.5}, {'v', 0}, {'s', 1}},
        {{'s', 1.25}, {'v', 2.0 / 3}, {'s', 1.75}, {'v', 1.0}, {'s', 1.25}, {'v', 1.0 / 3}},
        {{'v', 1.0}, {'s', 1.1f}, {'s', 1.3f}, {'s', 0.9f}, {'v', 0}, {'s', 1}},
        {{'s', 1.1f}, {'v', 1.0}, {'s', 1.3f}, {'v', 1.0 / 3}, {'s', 0.9f}, {'v', 2.0 / 3}},
    };
    for (Answer answer : {Answer::Direct, Answer::AskSize}) {
        for (const auto& steps : sequences) {
            float scale = 1.f;
            double setting = 0.0;
            for (const Step& st : steps)
                (st.what == 's' ? scale = float(st.value) : setting = st.value);
            const Shown expected = fresh(scale, setting);

            start(u"Qtractor");
            hostFrame->answer = answer;
            open();
            for (const Step& st : steps) {
                if (st.what == 's')
                    view->setContentScaleFactor(float(st.value));
                else
                    view->getEditor().applyViewSize(st.value);
            }
            EXPECT_EQ(shown(), expected) << "answer " << int(answer) << ", " << steps.size()
                                         << " steps ending at scale " << scale << ", setting " << setting;
            TearDown();
        }
    }
}

TEST_F(ViewSize, BackAtScaleOneTheViewIsPixelForPixelAFreshOne)
{
    start(u"Qtractor");
    hostFrame->answer = Answer::AskSize;
    open();
    const std::pair<float, Shown> steps[] = {
        {1.25f, {1138, 763, 1.0, 1.0, 1138, 763}},
        {1.5f, {1365, 915, 1.0, 1.0, 1365, 915}},
        {2.f, {1820, 1220, 1.0, 1.0, 1820, 1220}},
        {1.f, {910, 610, 1.0, 1.0, 910, 610}},
    };
    for (const auto& [scale, expected] : steps) {
        view->setContentScaleFactor(scale);
        EXPECT_EQ(shown(), expected) << scale;
    }
    auto* window = VSTGUI::HeadlessFrame::of(frame());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->writePNG(std::string(BRAKMOR_TEST_OUTPUT) + "/view-after-scales.png"));
    std::vector<VSTGUI::CColor> after;
    for (int y = 0; y < window->getHeight(); ++y)
        for (int x = 0; x < window->getWidth(); ++x)
            after.push_back(window->getPixel(x, y));
    TearDown();

    start(u"Qtractor");
    open();
    window = VSTGUI::HeadlessFrame::of(frame());
    ASSERT_TRUE(window->writePNG(std::string(BRAKMOR_TEST_OUTPUT) + "/view-fresh.png"));
    size_t differing = 0;
    for (int y = 0; y < window->getHeight(); ++y)
        for (int x = 0; x < window->getWidth(); ++x)
            differing += window->getPixel(x, y) != after[size_t(y * window->getWidth() + x)];
    EXPECT_EQ(differing, 0u) << "pixels that differ from a fresh view's";
}

} // namespace
