// The pop-up menu on the headless frame: which row a press reports at every zoom, the hide
// timer on the fake clock, and how the panel, highlight and check marks are drawn.
#include "ControlsFixture.h"
#include "HeadlessClock.h"
#include "Menu.h"

using namespace brakmor::test;

namespace {

const CRect kPlace(300, 200, 400, 308); // 100 x 108, five rows

class MenuTest : public ControlsTest {
protected:
    Menu* makeMenu(const CRect& r = kPlace, int rows = 5)
    {
        auto* m = add(new Menu(r, &owner));
        m->setName("Disto");
        m->setFontColor(CColor(220, 220, 220, 255));
        const char* names[] = {"Overdrive", "ClipInferno", "Valve", "UltraCrunch", "BitReducer"};
        for (int i = 0; i < rows; ++i)
            m->addEntry(names[i % 5], i == 2);
        return m;
    }
    void zoom(double factor)
    {
        frame->setZoom(factor);
        z = factor;
    }
    // A point of the 100 % view as the window gets it.
    CPoint windowPoint(CPoint p) const { return CPoint(p.x * z, p.y * z); }
    static CPoint rowCentre(int row, const CRect& r = kPlace) { return CPoint(r.left + 50, r.top + 2 + 20 * row + 10); }

    double z = 1.0;
};

TEST_F(MenuTest, EntriesAndOutOfRange)
{
    Menu* m = makeMenu();
    EXPECT_EQ(m->getCount(), 5);
    EXPECT_EQ(m->getEntry(3).text, "UltraCrunch");
    EXPECT_TRUE(m->getEntry(2).checked);
    EXPECT_FALSE(m->getEntry(3).checked);
    for (int32_t index : {5, 99, -1}) {
        EXPECT_EQ(m->getEntry(index).text, "Out Of Range") << index;
        EXPECT_FALSE(m->getEntry(index).checked);
    }
    EXPECT_EQ(m->getData(), 0);
    EXPECT_FALSE(m->isHideTimerRunning());
}

TEST_F(MenuTest, PressReportsTheRowUnderItAtEveryZoom)
{
    Menu* m = makeMenu();
    for (double factor : {0.75, 1.0, 1.5, 2.0}) {
        zoom(factor);
        for (int row : {0, 1, 4}) {
            m->setVisible(true);
            owner.chosen.clear();
            // Pressed without a move over the menu first: the press point decides.
            window->click(windowPoint(rowCentre(row)));
            ASSERT_EQ(owner.chosen.size(), 1u) << z;
            EXPECT_EQ(owner.chosen[0], std::make_pair(std::string("Disto"), row)) << "zoom " << z;
            EXPECT_FALSE(m->isVisible());
        }
        // A move highlights the row under the pointer.
        m->setVisible(true);
        window->mouseMoved(windowPoint(rowCentre(3)));
        EXPECT_EQ(m->getHoverRow(), 3) << z;
        EXPECT_TRUE(m->isHoverValid());
    }
}

TEST_F(MenuTest, BelowTheLastRowMeansTheLastRow)
{
    Menu* m = makeMenu();
    const CPoint below(350, kPlace.bottom - 2); // row 5 would start at 302; the view ends at 308
    window->mouseMoved(below);
    EXPECT_EQ(m->getHoverRow(), 4);
    window->click(below);
    ASSERT_EQ(owner.chosen.size(), 1u);
    EXPECT_EQ(owner.chosen[0].second, 4);
}

TEST_F(MenuTest, HidesThreeHundredMillisecondsAfterThePointerLeaves)
{
    Menu* m = makeMenu();
    const CPoint inside = rowCentre(1);
    const CPoint outside(200, 100);

    // Never entered: stays open however long.
    HeadlessClock::advance(5000);
    EXPECT_TRUE(m->isVisible());

    // Out and back within 300 ms: stays open.
    window->mouseMoved(inside);
    window->mouseMoved(outside);
    EXPECT_TRUE(m->isHideTimerRunning());
    HeadlessClock::advance(200);
    window->mouseMoved(inside);
    EXPECT_FALSE(m->isHideTimerRunning());
    HeadlessClock::advance(1000);
    EXPECT_TRUE(m->isVisible());

    // Out for 300 ms: hidden, timer stopped, highlight row reset.
    window->mouseMoved(outside);
    HeadlessClock::advance(299);
    EXPECT_TRUE(m->isVisible());
    HeadlessClock::advance(1);
    EXPECT_FALSE(m->isVisible());
    EXPECT_FALSE(m->isHideTimerRunning());
    EXPECT_EQ(m->getHoverRow(), 0);
    EXPECT_TRUE(owner.chosen.empty());
}

TEST_F(MenuTest, PanelFollowsTheRowsAndShowsHighlightAndChecks)
{
    frame->setBackgroundColor(CColor(255, 255, 255, 255));
    Menu* m = makeMenu();
    window->render();
    const int left = int(kPlace.left);
    const int top = int(kPlace.top);
    auto grey = [](CColor c) { return c.red < 140 && c.red == c.green && c.blue > c.red; };

    // 5 x 20 + 3 from the top: the panel's last row of pixels is at 302, the view's at 307.
    EXPECT_TRUE(grey(window->getPixel(left + 93, top + 101))) << "inside the panel";
    EXPECT_EQ(window->getPixel(left + 93, top + 106), CColor(255, 255, 255, 255)) << "below the panel";
    // No highlight before the pointer moves over the menu.
    EXPECT_TRUE(grey(window->getPixel(left + 10, top + 12)));
    // The check of row 2 is drawn into its 12-pixel square, nothing in row 1's.
    auto differsFromPanel = [&](int y0) {
        const CColor panel = window->getPixel(left + 18, y0 + 10);
        for (int y = y0 + 4; y < y0 + 16; ++y)
            for (int x = left + 4; x < left + 16; ++x)
                if (window->getPixel(x, y) != panel)
                    return true;
        return false;
    };
    EXPECT_TRUE(differsFromPanel(top + 40));
    EXPECT_FALSE(differsFromPanel(top + 20));
    EXPECT_TRUE(window->writePNG(testOutputPath("menu-shown.png")));

    window->mouseMoved(rowCentre(1));
    window->render();
    const CColor lit = window->getPixel(left + 10, top + 30);
    EXPECT_LE(lit.red, 2);
    EXPECT_NEAR(lit.green, 143, 2);
    EXPECT_NEAR(lit.blue, 214, 2);
    EXPECT_TRUE(grey(window->getPixel(left + 10, top + 12)));
    EXPECT_TRUE(window->writePNG(testOutputPath("menu-highlight.png")));
    (void)m;
}

TEST_F(MenuTest, CopyKeepsRowsAndGetsATimerOfItsOwn)
{
    Menu* m = makeMenu();
    m->setData(6);
    window->mouseMoved(rowCentre(1));
    window->mouseMoved(CPoint(10, 10));
    ASSERT_TRUE(m->isHideTimerRunning());
    auto* copy = static_cast<Menu*>(m->newCopy());
    EXPECT_EQ(copy->getName(), "Disto");
    EXPECT_EQ(copy->getData(), 6);
    EXPECT_EQ(copy->getEntry(4).text, "BitReducer");
    EXPECT_FALSE(copy->isHideTimerRunning());
    copy->forget();
    HeadlessClock::advance(300);
    EXPECT_FALSE(m->isVisible());
}

} // namespace
