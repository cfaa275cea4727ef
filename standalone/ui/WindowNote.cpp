/*
 * Builds a note panel whose height grows with its line count and anchors it at the bottom of the
 * given area. It draws the panel as a filled, outlined box with one left-aligned text row per line
 * and hides itself on any mouse press. The lines are split once in the constructor, with the
 * closing hint appended last.
 */
#include "WindowNote.h"

#include "CDrawContext.h"

using namespace VSTGUI;

namespace {

constexpr CCoord kLineHeight = 16;
constexpr CCoord kMargin = 8;
const CColor kBack(48, 40, 24, 240);
const CColor kEdge(232, 176, 56, 255);
const CColor kText(255, 255, 255, 255);
constexpr const char* kHowToClose = "(Click this note to close it.)";

std::vector<std::string> splitLines(const std::vector<std::string>& notes)
{
    std::vector<std::string> lines;
    for (const std::string& note : notes) {
        size_t from = 0;
        // Each '\n' ends a line and the rest after the last one is a line too, so "a\nb" gives "a"
        // and "b", and a trailing '\n' adds an empty line.
        for (size_t end; (end = note.find('\n', from)) != std::string::npos; from = end + 1)
            lines.push_back(note.substr(from, end - from));
        lines.push_back(note.substr(from));
    }
    lines.push_back(kHowToClose);
    return lines;
}

CRect footOf(size_t lineCount, CCoord width, CCoord height)
{
    // For three lines, 3*16 + 2*8 = 64 tall, spanning height-64 to height.
    const CCoord tall = CCoord(lineCount) * kLineHeight + 2 * kMargin;
    return CRect(0, height - tall, width, height);
}

} // namespace

WindowNote::WindowNote(const std::vector<std::string>& notes, CCoord width, CCoord height)
    : CView(CRect()), lines(splitLines(notes))
{
    setViewSize(footOf(lines.size(), width, height), false);
}

void WindowNote::draw(CDrawContext* context)
{
    const CRect r = getViewSize();
    context->setFillColor(kBack);
    context->setFrameColor(kEdge);
    context->setLineWidth(2);
    context->drawRect(r, kDrawFilledAndStroked);
    context->setFont(kNormalFont);
    context->setFontColor(kText);
    // The text is inset by twice the margin at each side and by one margin from the top; each row
    // is one line height.
    CRect row(r.left + 2 * kMargin, r.top + kMargin, r.right - 2 * kMargin, r.top + kMargin + kLineHeight);
    for (const std::string& line : lines) {
        context->drawString(line.c_str(), row, kLeftText);
        row.offset(0, kLineHeight);
    }
}

CMouseEventResult WindowNote::onMouseDown(CPoint&, const CButtonState&)
{
    setVisible(false);
    return kMouseEventHandled;
}
