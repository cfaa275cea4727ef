// Files dropped on the window reach the drop target of the innermost container under them.
#include "HeadlessFixture.h"

#include <cstring>

using namespace VSTGUI;
using brakmor::test::HeadlessTest;

namespace {

// Each callback appends its name to log; enter answers Copy and move answers Move. The drop
// position is stored, and file-path items are collected.
struct Target : IDropTarget {
    DragOperation onDragEnter(DragEventData d) override
    {
        log.push_back("enter");
        pos = d.pos;
        return DragOperation::Copy;
    }
    DragOperation onDragMove(DragEventData) override
    {
        log.push_back("move");
        return DragOperation::Move;
    }
    void onDragLeave(DragEventData) override { log.push_back("leave"); }
    bool onDrop(DragEventData d) override
    {
        log.push_back("drop");
        pos = d.pos;
        for (uint32_t i = 0; i < d.drag->getCount(); ++i) {
            const void* buffer = nullptr;
            IDataPackage::Type type;
            uint32_t size = d.drag->getData(i, buffer, type);
            // A file path is kept only if its last byte is NUL, so reading it as a C string stays
            // within size bytes; other types and empty items are skipped.
            if (type == IDataPackage::kFilePath && size > 0 && static_cast<const char*>(buffer)[size - 1] == '\0')
                paths.emplace_back(static_cast<const char*>(buffer));
        }
        return true;
    }
    std::vector<std::string> log;
    std::vector<std::string> paths;
    CPoint pos;
};

class Drops : public HeadlessTest {};

TEST_F(Drops, FilePathsReachTheInnermostTargetUnderThePoint)
{
    Target outer, inner;
    // main covers the whole window, and panel sits inside it at (100, 100)..(300, 300), both with
    // their own targets.
    auto* main = new CViewContainer(CRect(0, 0, 910, 610));
    main->setDropTarget(&outer);
    frame->addView(main);
    auto* panel = new CViewContainer(CRect(100, 100, 300, 300));
    panel->setDropTarget(&inner);
    main->addView(panel);
    // At zoom 1.5 window points are device pixels, so the drop point is scaled by 1.5 and the
    // target gets view coordinates back.
    frame->setZoom(1.5);

    EXPECT_TRUE(window->dropFiles(CPoint(150 * 1.5, 160 * 1.5), {"/tmp/a pattern.303", "/tmp/b.pat"}));
    EXPECT_EQ(inner.log, (std::vector<std::string>{"enter", "move", "drop"}));
    EXPECT_EQ(inner.paths, (std::vector<std::string>{"/tmp/a pattern.303", "/tmp/b.pat"}));
    EXPECT_EQ(inner.pos, CPoint(150, 160)) << "in the coordinates of the panel's rectangle";
    // Only the innermost target under the point is called; the outer one sees no callback at all.
    EXPECT_TRUE(outer.log.empty());

    // (10, 10) is outside the panel, so this drop goes to the outer target.
    EXPECT_TRUE(window->dropFiles(CPoint(10, 10), {"/tmp/c.phptr"}));
    EXPECT_EQ(outer.paths, std::vector<std::string>{"/tmp/c.phptr"});

    // Removing a panel while a drag is over it leaves nothing behind.
    DragEventData none{nullptr, CPoint(150 * 1.5, 160 * 1.5), 0};
    frame->platformOnDragEnter(none);
    main->removeView(panel);
    frame->platformOnDragLeave(none);
    // After the panel is removed mid-drag, its target gets no leave, so its log still ends at
    // enter.
    EXPECT_EQ(inner.log.back(), "enter");
}

TEST_F(Drops, AWindowWithoutTargetsRefusesTheDrop)
{
    // With no drop target anywhere, dropFiles reports the drop as refused.
    EXPECT_FALSE(window->dropFiles(CPoint(10, 10), {"/tmp/x.303"}));
}

} // namespace
