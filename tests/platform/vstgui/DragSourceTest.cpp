// Dragging data out of a window: the drop source keeps its own copies, and a frame hands the
// drag to its platform side only while it is open and has something to drag.
#include "CDropSource.h"
#include "HeadlessFixture.h"

#include <cstring>
#include <string>

using namespace VSTGUI;
using brakmor::test::HeadlessTest;

TEST(DropSource, KeepsCopiesOfItsItems)
{
    std::string path = "/tmp/a.mid";
    CDropSource source(path.c_str(), uint32_t(path.size() + 1), IDataPackage::kFilePath);
    path[1] = 'X';
    EXPECT_FALSE(source.add(nullptr, 4, IDataPackage::kText));
    EXPECT_FALSE(source.add("x", 0, IDataPackage::kText));
    EXPECT_FALSE(source.add("x", 1, IDataPackage::kError));
    ASSERT_EQ(source.getCount(), 1u);
    const void* buffer = nullptr;
    IDataPackage::Type type = IDataPackage::kError;
    EXPECT_EQ(source.getData(0, buffer, type), 11u);
    EXPECT_EQ(type, IDataPackage::kFilePath);
    EXPECT_STREQ(static_cast<const char*>(buffer), "/tmp/a.mid");
    EXPECT_EQ(source.getData(1, buffer, type), 0u);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(source.getDataType(1), IDataPackage::kError);
}

using DragOut = HeadlessTest;

TEST_F(DragOut, FrameHandsTheDragToItsWindow)
{
    CDropSource empty;
    EXPECT_EQ(frame->doDragAndDrop(&empty), kDragError);
    EXPECT_EQ(frame->doDragAndDrop(nullptr), kDragError);
    CDropSource source("/tmp/a.mid", 11, IDataPackage::kFilePath);
    EXPECT_EQ(frame->doDragAndDrop(&source, CPoint(3, 4)), kDragCopied);
    window->setDragResult(kDragRefused);
    EXPECT_EQ(frame->doDragAndDrop(&source), kDragRefused);
    ASSERT_EQ(window->getDrags().size(), 2u);
    EXPECT_EQ(window->getDrags()[0].offset, CPoint(3, 4));
    EXPECT_EQ(window->getDrags()[0].items[0].second, std::string("/tmp/a.mid", 11));
    EXPECT_TRUE(window->getDrags()[0].bitmapName.empty());
}
