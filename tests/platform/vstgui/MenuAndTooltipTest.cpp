// Pop-up menus with submenus drawn over the frame, and tooltips after the mouse rests.
#include "COptionMenu.h"
#include "HeadlessClock.h"
#include "HeadlessFixture.h"
#include "MenuOverlay.h"
#include "TooltipView.h"

#include <functional>

namespace brakmor::test {

namespace {

// Records which list held each chosen entry and that entry's index within the list; the cast holds
// because the listener is only given to the option menu.
struct Chosen : IControlListener {
    void valueChanged(CControl* control) override
    {
        auto* menu = static_cast<COptionMenu*>(control);
        // Starts at -1 so that, if the call leaves the index unset, the record still shows that no
        // entry was reported.
        int32_t index = -1;
        COptionMenu* where = menu->getLastItemMenu(index);
        picks.push_back({where, index});
    }
    std::vector<std::pair<COptionMenu*, int32_t>> picks;
};

// The menu spans (100,100)-(300,130) on a grey frame, and its top list holds 0 "first", 1 a
// separator, 2 "folder" opening sub, and 3 "disabled". The tests address entries by these
// positions, so reordering the entries breaks them.
class MenuTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        frame->setBackgroundColor(CColor(227, 227, 227));
        menu = new COptionMenu(CRect(100, 100, 300, 130), &listener, 0);
        menu->addEntry("first");
        menu->addSeparator();
        sub = new COptionMenu();
        sub->addEntry("deep one");
        sub->addEntry("deep two");
        menu->addEntry(sub, "folder");
        menu->addEntry("disabled", -1, CMenuItem::kDisabled);
        frame->addView(menu);
    }
    // Scans only the frame's direct children for the menu's list view, and returns null when no
    // list is open. Tests call this again after each action rather than keeping a pointer across a
    // close.
    MenuOverlay* overlay() const
    {
        for (uint32_t i = 0; i < frame->getNbViews(); ++i)
            if (auto* o = dynamic_cast<MenuOverlay*>(frame->getView(i)))
                return o;
        return nullptr;
    }
    // Pressing at the middle keeps a click inside an entry: (100,130)-(300,150) gives (200,140).
    CPoint centre(const CRect& r) const { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    Chosen listener;
    COptionMenu* menu = nullptr;
    COptionMenu* sub = nullptr;
};

} // namespace

TEST_F(MenuTest, AChoiceInASubmenuReachesTheMenusListenerWithTheSubmenu)
{
    // (150,115) lies inside the control's rectangle, so this press opens the top list.
    window->click(CPoint(150, 115));
    MenuOverlay* o = overlay();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(menu->isPopupOpen());
    // The control's bottom edge is at 130, so the first list starts exactly there.
    EXPECT_EQ(o->levelRect(0).top, 130) << "the list opens under the control";
    EXPECT_TRUE(listener.picks.empty()) << "the opening press chooses nothing";

    // Resting on "folder" opens the submenu to the right.
    window->mouseMoved(centre(o->entryRect(0, 2)));
    // Two levels means the top list plus the submenu that "folder" opened.
    ASSERT_EQ(o->openLevels(), 2u);
    EXPECT_GE(o->levelRect(1).left, o->levelRect(0).right);
    EXPECT_TRUE(window->writePNG(testOutputPath("menu-submenu-open.png")));
    // Level 1, entry 1 is "deep two", so the record must be (sub, 1).
    window->click(centre(o->entryRect(1, 1)));

    ASSERT_EQ(listener.picks.size(), 1u);
    EXPECT_EQ(listener.picks[0].first, sub);
    EXPECT_EQ(listener.picks[0].second, 1);
    EXPECT_EQ(overlay(), nullptr) << "a choice closes the lists";
    // No entry of the top list has been chosen yet in this fixture, so the current index is still
    // -1.
    EXPECT_EQ(menu->getCurrentIndex(), -1) << "a submenu choice leaves the top entry as it was";

    // Reopens the menu; overlay() is fetched again because the earlier list has closed. Entry 0 is
    // "first", which reports the top menu itself and sets the current index to 0.
    window->click(CPoint(150, 115));
    window->click(centre(overlay()->entryRect(0, 0)));
    ASSERT_EQ(listener.picks.size(), 2u);
    EXPECT_EQ(listener.picks[1].first, menu);
    EXPECT_EQ(menu->getCurrentIndex(), 0);
}

TEST_F(MenuTest, OutsideClicksEscapeDisabledEntriesAndSeparatorsChooseNothing)
{
    // An action taken while the list is open, and whether a list should still be open afterwards.
    // No case may report a choice.
    struct Case {
        const char* name;
        std::function<void()> act;
        bool staysOpen;
    };
    const Case cases[] = {
        {"click outside", [this] { window->click(CPoint(800, 500)); }, false},
        {"escape",
         [this] {
             VstKeyCode key;
             key.virt = VKEY_ESCAPE;
             frame->onKeyDown(key);
         },
         false},
        {"disabled entry", [this] { window->click(centre(overlay()->entryRect(0, 3))); }, true},
        {"separator", [this] { window->click(centre(overlay()->entryRect(0, 1))); }, true},
        {"submenu entry", [this] { window->click(centre(overlay()->entryRect(0, 2))); }, true},
    };
    // Each case opens the menu fresh. The lambdas call overlay() when they run, so they see the
    // list that was just opened.
    for (const Case& c : cases) {
        window->click(CPoint(150, 115));
        ASSERT_NE(overlay(), nullptr) << c.name;
        c.act();
        EXPECT_TRUE(listener.picks.empty()) << c.name;
        EXPECT_EQ(overlay() != nullptr, c.staysOpen) << c.name;
        // Closing here also covers the cases that already closed the list, so every case ends
        // closed before the next one opens the menu.
        menu->closePopup();
        EXPECT_EQ(overlay(), nullptr);
    }
}

TEST_F(MenuTest, ListsStayInsideTheFrameAndGoWithTheMenu)
{
    // At (820,580)-(900,605), a list opened under the control would start at 605, past most of the
    // frame's 610 height. The checks ask that it stay within 910 x 610.
    menu->setViewSize(CRect(820, 580, 900, 605));
    window->click(CPoint(850, 590));
    ASSERT_NE(overlay(), nullptr);
    const CRect r = overlay()->levelRect(0);
    EXPECT_LE(r.right, 910);
    EXPECT_LE(r.bottom, 610);
    // Taking the menu away while it is open closes its lists.
    frame->removeView(menu);
    EXPECT_EQ(overlay(), nullptr);
}

// Uses the bare fixture: no menu, only two views, one with tooltip text and one without.
TEST_F(HeadlessTest, TooltipAppearsAfterTheDelayAndGoesOnMove)
{
    // Sets a delay of 1000 on the fake clock; the steps below straddle exactly that value.
    frame->enableTooltips(true, 1000);
    auto* view = new CView(CRect(10, 10, 110, 40));
    view->setTooltipText("Enable this to sound like the first version");
    frame->addView(view);
    auto* plain = new CView(CRect(10, 100, 110, 140));
    frame->addView(plain);

    window->mouseMoved(CPoint(50, 20));
    // 999 is one short of the delay, so no tip yet; the single step after it reaches the delay
    // exactly.
    HeadlessClock::advance(999);
    EXPECT_EQ(frame->getTooltipView(), nullptr);
    HeadlessClock::advance(1);
    auto* tip = dynamic_cast<TooltipView*>(frame->getTooltipView());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getText(), "Enable this to sound like the first version");
    EXPECT_TRUE(window->writePNG(testOutputPath("tooltip.png")));
    // Three pixels in from the tip's top-left corner the colour must be the tip's opaque fill
    // (255,255,225).
    EXPECT_EQ(window->getPixel(int(tip->getViewSize().left) + 3, int(tip->getViewSize().top) + 3),
              CColor(255, 255, 225, 255));

    // A move starts over; a view without text shows nothing; a press hides it at once.
    window->mouseMoved(CPoint(50, 120));
    EXPECT_EQ(frame->getTooltipView(), nullptr);
    // The plain view has no text, so even twice the delay shows nothing.
    HeadlessClock::advance(2000);
    EXPECT_EQ(frame->getTooltipView(), nullptr);
    // Moving back over the text view restarts the wait, and a full 1000 after this move is enough.
    window->mouseMoved(CPoint(60, 20));
    HeadlessClock::advance(1000);
    ASSERT_NE(frame->getTooltipView(), nullptr);
    window->mouseDown(CPoint(60, 20));
    EXPECT_EQ(frame->getTooltipView(), nullptr);
    window->mouseUp(CPoint(60, 20));

    // With tooltips off, a move followed by five times the old delay still shows nothing.
    frame->enableTooltips(false);
    window->mouseMoved(CPoint(70, 20));
    HeadlessClock::advance(5000);
    EXPECT_EQ(frame->getTooltipView(), nullptr);
}

} // namespace brakmor::test
