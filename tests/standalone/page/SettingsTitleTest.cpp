// The program's settings page at every view size: the page title and the two tab captions
// above it are drawn apart, with clear space between their letters.
#include "BrakmorEditor.h"
#include "CTextLabel.h"
#include "HeadlessFixture.h"
#include "HostSettingsTabs.h"
#include "SettingsView.h"
#include "ToggleSelector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace brakmor::test;
using namespace VSTGUI;

namespace {

// A pixel where text shows, in rendered pixels at the zoom in use, not in 100 % view units.
struct InkPixel {
    int x, y;
};

class SettingsTitleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before open(), so the settings page that the editor builds carries the host
        // tabs the test looks for.
        editor.setSettingsPageExtension([](BrakmorEditor& e, SettingsView& settings) {
            addHostSettingsTabs(e, settings, CRect(0, 0, BrakmorEditor::kWidth, BrakmorEditor::kHeight), nullptr,
                                HostPageButtons{});
        });
        ASSERT_TRUE(editor.open(nullptr, PlatformType::kDefaultNative, &recorded));
        window = HeadlessFrame::of(editor.getFrame());
        ASSERT_NE(window, nullptr);
        editor.showSettings();
        SettingsView* page = editor.settingsContainer();
        ASSERT_NE(page, nullptr);
        // The title is picked out by its text; of several ToggleSelectors, only the first is kept
        // as the tabs.
        for (uint32_t i = 0; i < page->getNbViews(); ++i) {
            CView* v = page->getView(i);
            if (auto* label = dynamic_cast<CTextLabel*>(v); label && label->getText() == "SETTINGS")
                title = label;
            if (auto* t = dynamic_cast<ToggleSelector*>(v); t && !tabs)
                tabs = t;
        }
        ASSERT_NE(title, nullptr);
        ASSERT_NE(tabs, nullptr);
    }
    void TearDown() override { editor.close(); }

    // The page's top strip rendered with only the given views of the two shown.
    std::vector<CColor> strip(bool showTitle, bool showTabs, double zoom)
    {
        title->setVisible(showTitle);
        tabs->setVisible(showTabs);
        // The whole frame is invalidated so that render() redraws it with the new visibility.
        editor.getFrame()->invalid();
        window->render();
        std::vector<CColor> out;
        // Row-major, width(zoom) pixels a row; ink() indexes both strips the same way, so every
        // strip compared must share one zoom.
        for (int y = 0; y < height(zoom); ++y)
            for (int x = 0; x < width(zoom); ++x)
                out.push_back(window->getPixel(x, y));
        return out;
    }
    // Where the text differs visibly from the page without it. The tab bars (from y 38 down)
    // are no caption.
    std::vector<InkPixel> ink(const std::vector<CColor>& with, const std::vector<CColor>& without, double zoom,
                              int belowY)
    {
        std::vector<InkPixel> out;
        // belowY is in 100 % units and is scaled, then clipped to the strip: at zoom 1.5, belowY
        // 36 gives 54 of the 75 rows.
        for (int y = 0; y < std::min(height(zoom), int(belowY * zoom)); ++y)
            for (int x = 0; x < width(zoom); ++x) {
                const CColor& a = with[size_t(y * width(zoom) + x)];
                const CColor& b = without[size_t(y * width(zoom) + x)];
                // A summed channel difference above 48 counts as ink, so faint shifts in
                // anti-aliasing do not.
                if (std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 48)
                    out.push_back({x, y});
            }
        return out;
    }
    static int width(double zoom) { return int(BrakmorEditor::kWidth * zoom); }
    // Truncated like width: at zoom 0.75 the strip is int(37.5) = 37 rows.
    static int height(double zoom) { return int(50 * zoom); }

    RecordedEditor recorded;
    BrakmorEditor editor;
    HeadlessFrame* window = nullptr;
    CTextLabel* title = nullptr;
    ToggleSelector* tabs = nullptr;
};

TEST_F(SettingsTitleTest, TheTitleAndTheTabCaptionsStandApartAtEveryViewSize)
{
    for (double zoom : {0.75, 1.0, 1.5, 2.0}) {
        SCOPED_TRACE(zoom);
        editor.getFrame()->setZoom(zoom);
        const std::vector<CColor> none = strip(false, false, zoom);
        // A belowY of 50 equals the strip height, so the title is looked for over the whole strip.
        const std::vector<InkPixel> titleInk = ink(strip(true, false, zoom), none, zoom, 50);
        // Only rows above y 36 count, which keeps the tab bars from y 38 down out of the caption's
        // ink.
        const std::vector<InkPixel> captionInk = ink(strip(false, true, zoom), none, zoom, 36);
        ASSERT_FALSE(titleInk.empty());
        ASSERT_FALSE(captionInk.empty());
        // Brute force over every pair of title and caption pixels; the smallest distance is in
        // rendered pixels, hence the threshold scaled by zoom.
        double nearest = 1e9;
        for (const InkPixel& t : titleInk)
            for (const InkPixel& c : captionInk)
                nearest = std::min(nearest, std::hypot(double(t.x - c.x), double(t.y - c.y)));
        // Clear space of a few pixels of the 100 % view, whatever the zoom.
        EXPECT_GE(nearest, 6.0 * zoom) << "the title's letters run into a tab caption";

        // Both are shown again for the saved picture, named from the zoom in percent, e.g.
        // settings-title-150.png at 1.5.
        title->setVisible(true);
        tabs->setVisible(true);
        const std::string name = "settings-title-" + std::to_string(int(zoom * 100)) + ".png";
        editor.getFrame()->invalid();
        window->render();
        EXPECT_TRUE(window->writePNG(testOutputPath(name)));
    }
}

} // namespace
