// The plug-in's view size by host: hosts that ask for the size get the size setting's, other
// hosts set it and the view follows the width with the zoom. Headless frame, fake host frame.
#include "BrakmorController.h"
#include "BrakmorEditorView.h"
#include "CFrame.h"
#include "ControllerLink.h"
#include "HiddenParams.h"
#include "HostRunLoop.h"
#include "IPlugView.h"
#include "MessageTestHost.h"
#include "PlatformFactory.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace msgtest;

// The host's side of resizing: it records the request and answers as most hosts do.
class ResizingHost : public FObject, public IPlugFrame {
public:
    tresult resizeView(IPlugView* view, ViewRect* r) override
    {
        requests.push_back(*r);
        return view->onSize(r);
    }
    OBJ_METHODS(ResizingHost, FObject)
    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    END_DEFINE_INTERFACES(FObject)

    std::vector<ViewRect> requests;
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
    {0.0, {910, 610}, {910, 610}},
    {1.0 / 3.0, {1365, 915}, {1365, 915}},
    {2.0 / 3.0, {1820, 1220}, {1820, 1220}},
    {1.0, {728, 488}, {728, 488}},
    {0.5, {1365, 915}, {1820, 1220}}, // a stored value between the list's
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

} // namespace
