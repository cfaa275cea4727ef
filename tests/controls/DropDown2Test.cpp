// The drop-down list with ids: values out of range, selection by id, emptying and refilling,
// and choosing a row at a zoom.
#include "ControlsFixture.h"
#include "DropDown2.h"

#include <limits>

using namespace brakmor::test;

namespace {

using Log = std::vector<std::string>;
// Tag 2 appears in the gesture entries as "begin 2" and "end 2".
constexpr int32_t kTag = 2;
// The closed box is 24 pixels tall; the open list's rows use that same height, as the row
// positions below assume.
const CRect kBox(230, 180, 350, 204);

class DropDown2Test : public ControlsTest {
protected:
    // Four entries whose ids equal the sample rates, so selectById and getSelectedEntry()->id can
    // be checked against the same number.
    DropDown2* makeRates()
    {
        auto* d = add(new DropDown2(kBox, &owner, kTag));
        for (int rate : {22050, 44100, 48000, 96000})
            d->addEntry(std::to_string(rate), rate);
        return d;
    }
};

// With four entries the value is scaled over indexes 0 to 3. 0.99 gives 2.97 and shows entry 2,
// while exact thirds must land on 1 and 2. Values below 0 or above 1 show the first or last entry.
// NaN keeps the earlier choice, and setValue never reports to the owner.
TEST_F(DropDown2Test, ValuesOutsideTheRangeShowTheNearestEnd)
{
    DropDown2* d = makeRates();
    const struct {
        float x;
        int32_t selected;
    } cases[] = {{-1.f, 0}, {2.f, 3}, {1.f / 3.f, 1}, {2.f / 3.f, 2}, {0.99f, 2}, {1e9f, 3}};
    for (const auto& c : cases) {
        d->setValue(c.x);
        EXPECT_EQ(d->getSelected(), c.selected) << c.x;
        EXPECT_EQ(d->getSelectedEntry()->id, d->getEntry(c.selected)->id);
    }
    d->setValue(0.f);
    d->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(d->getSelected(), 0);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(DropDown2Test, SelectingByIdLandsOnThatEntryForEveryListLengthAndTellsNoOne)
{
    // Index over (count - 1) and back must not fall one entry short.
    for (int count = 1; count <= 64; ++count) {
        // Built on the stack and never added to the frame, so every list length is checked without
        // drawing anything.
        DropDown2 d(kBox, &owner, kTag);
        for (int i = 0; i < count; ++i)
            d.addEntry("entry " + std::to_string(i), 1000 + i);
        for (int i = 0; i < count; ++i) {
            d.selectById(1000 + i);
            ASSERT_EQ(d.getSelected(), i) << i << " of " << count;
        }
    }
    DropDown2* d = makeRates();
    d->selectById(48000);
    d->selectById(12345); // no such entry: nothing changes
    EXPECT_EQ(d->getSelectedEntry()->label, "48000");
    EXPECT_TRUE(takeLog().empty());
}

// After clearEntries, every lookup returns null and the selected index rests at 0. Clicks on the
// empty box do not leave it open. The first entry added afterwards becomes the selected one, and
// indexes -1 and 1 are still out of range.
TEST_F(DropDown2Test, AnEmptiedListHasNoEntryAndTakesNewOnes)
{
    DropDown2* d = makeRates();
    d->selectById(96000);
    d->clearEntries();
    EXPECT_EQ(d->getCount(), 0);
    EXPECT_EQ(d->getSelected(), 0);
    EXPECT_FALSE(d->getSelectedEntry());
    EXPECT_FALSE(d->getEntry(0));
    // An empty list opens and closes on nothing.
    window->click(kBox.getCenter());
    window->click(kBox.getCenter());
    EXPECT_FALSE(d->isOpen());
    EXPECT_TRUE(takeLog().empty());

    d->addEntry("system", 3);
    EXPECT_EQ(d->getSelectedEntry()->label, "system");
    EXPECT_FALSE(d->getEntry(1));
    EXPECT_FALSE(d->getEntry(-1));
}

TEST_F(DropDown2Test, AnEmptyListShowsEmptyCapitalisedUnlessTold)
{
    auto* d = add(new DropDown2(kBox, &owner, kTag));
    // Renders, then packs each pixel of the box into one 24-bit number, row by row, so two renders
    // compare as whole vectors.
    auto box = [&] {
        window->render();
        std::vector<uint32_t> px;
        for (int y = int(kBox.top); y < int(kBox.bottom); ++y)
            for (int x = int(kBox.left); x < int(kBox.right); ++x) {
                const CColor c = window->getPixel(x, y);
                px.push_back(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
            }
        return px;
    };
    // With no placeholder set, the box must look the same as with "Empty" and different from
    // "empty".
    const auto shown = box();
    d->setPlaceholder("Empty");
    EXPECT_EQ(box(), shown);
    d->setPlaceholder("empty");
    EXPECT_NE(box(), shown);
}

// Clicks are scaled by the zoom but rows are chosen in view pixels. At zoom 1 the third row's
// centre is at y 180 + 48 + 12 = 240; at zoom 2 it is at 480. Choosing entry 1 of four reports 1/3
// inside one gesture, and requestShrink closes the list without reporting.
TEST_F(DropDown2Test, RowsAreChosenInTheUnzoomedViewsPixels)
{
    DropDown2* d = makeRates();
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        frame->setZoom(zoom);
        d->selectById(22050);
        window->click(CPoint(kBox.getCenter().x * zoom, kBox.getCenter().y * zoom));
        ASSERT_TRUE(d->isOpen());
        // The third row is entry 1; the pointer hovers over it first.
        const CPoint third(260 * zoom, (kBox.top + 24 * 2 + 12) * zoom);
        window->mouseMoved(third);
        EXPECT_EQ(d->getHoverRow(), 2);
        window->click(third);
        EXPECT_EQ(d->getSelectedEntry()->id, 44100);
        EXPECT_EQ(takeLog(), (Log{"begin 2", valueEntry(kTag, 1.f / 3.f), "end 2"}));
        // Shrinking an open list chooses nothing.
        window->click(CPoint(kBox.getCenter().x * zoom, kBox.getCenter().y * zoom));
        ASSERT_TRUE(d->isOpen());
        d->requestShrink();
        EXPECT_FALSE(d->isOpen());
        EXPECT_TRUE(takeLog().empty());
    }
}

} // namespace
