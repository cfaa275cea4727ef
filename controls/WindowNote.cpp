/*
 * Builds a note panel that sits at the foot of a view. The constructor splits each note at '\n',
 * wraps every piece to the width left inside the margins, adds the closing hint as the last line,
 * and then shrinks the view to the height those lines need. Line widths are measured once, up
 * front, in a small off-screen cairo context scaled to kWidestZoom. Drawing then only paints the
 * box and one row per stored line. A click hides the note and calls the onClose callback if one is
 * set.
 */
#include "WindowNote.h"

#include "CDrawContext.h"

#include <cairo.h>

using namespace VSTGUI;

namespace {

// Both footOf and draw step by this height, so the note's height and the position of its rows stay
// in line with each other.
constexpr CCoord kLineHeight = 16;
// The text is inset two margins on the left and right and one margin at the top and bottom. The
// room for a line is therefore the width minus four margins, e.g. 600 - 32 = 568.
constexpr CCoord kMargin = 8;
const CColor kBack(48, 40, 24, 240);
const CColor kEdge(232, 176, 56, 255);
const CColor kText(255, 255, 255, 255);
constexpr const char* kHowToClose = "(Click this note to close it.)";
// Text is laid out in view pixels at every zoom but one: below 1:1 the spaces widen (see
// CDrawContext). Measured at the smallest view size, a line fits at all of them.
constexpr double kWidestZoom = 0.75;

// Owns a 1x1 image surface and a cairo context that is scaled before the CDrawContext is built on
// it, so widths come from the same drawing path a zoomed view would use. Copying is deleted so the
// cairo objects are destroyed only once.
class LineMeasure {
public:
    LineMeasure()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
          cr(cairo_create(surface)),
          context((cairo_scale(cr, kWidestZoom, kWidestZoom), cr), kWidestZoom)
    {
        context.setFont(kNormalFont);
    }
    ~LineMeasure()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    LineMeasure(const LineMeasure&) = delete;
    LineMeasure& operator=(const LineMeasure&) = delete;

    CCoord width(const std::string& text) { return context.getStringWidth(text.c_str()); }

private:
    cairo_surface_t* surface;
    cairo_t* cr;
    CDrawContext context;
};

// Steps past the character at i by skipping UTF-8 continuation bytes (10xxxxxx). For example, "é"
// is the bytes C3 A9, so the call from 0 returns 2. A break never falls inside a character.
size_t nextCharacter(const std::string& s, size_t i)
{
    for (++i; i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; ++i) {
    }
    return i;
}

// Lines of at most room, broken after a space or a '/' (a path has no spaces), else inside a
// word that alone is too wide.
std::vector<std::string> wrap(std::string rest, CCoord room, LineMeasure& measure)
{
    std::vector<std::string> out;
    // Only text wider than room is cut; the remainder, which fits, is pushed last. Each pass
    // erases at least one byte, because next is never 0, so the loop ends.
    while (measure.width(rest) > room) {
        std::vector<size_t> ends;
        // ends holds every character boundary after the first character, up to and including the
        // string's size, so ends[0] is the one-character prefix.
        for (size_t i = nextCharacter(rest, 0); i <= rest.size(); i = nextCharacter(rest, i))
            ends.push_back(i);
        // The longest start that fits; at least one character, so that the text moves on.
        size_t low = 0, high = ends.size() - 1;
        while (low < high) {
            const size_t mid = (low + high + 1) / 2;
            if (measure.width(rest.substr(0, ends[mid])) <= room)
                low = mid;
            else
                high = mid - 1;
        }
        const size_t fit = ends[low];
        size_t cut = fit, next = fit;
        // Walks back from the widest fit. A space at i breaks before it and drops it; a '/' just
        // before i breaks after the slash. If neither is found, cut stays at fit and the word is
        // split. For example, "ab cd" with fit 4 finds the space at 2, so it gives "ab" and leaves
        // "cd".
        for (size_t i = fit; i > 0; --i) {
            if (i < rest.size() && rest[i] == ' ') {
                cut = i;
                next = i + 1;
                break;
            }
            if (rest[i - 1] == '/') {
                cut = next = i;
                break;
            }
        }
        // Trailing spaces are trimmed from the line and leading spaces are skipped on the next
        // line, so no line starts or ends with blanks.
        while (cut > 0 && rest[cut - 1] == ' ')
            --cut;
        out.push_back(rest.substr(0, cut));
        while (next < rest.size() && rest[next] == ' ')
            ++next;
        rest.erase(0, next);
    }
    out.push_back(rest);
    return out;
}

// A single LineMeasure serves every line. An empty notes vector still yields the closing hint, and
// a trailing '\n' yields an empty line.
std::vector<std::string> splitLines(const std::vector<std::string>& notes, CCoord room)
{
    LineMeasure measure;
    std::vector<std::string> lines;
    auto add = [&](const std::string& line) {
        for (std::string& part : wrap(line, room, measure))
            lines.push_back(std::move(part));
    };
    for (const std::string& note : notes) {
        size_t from = 0;
        for (size_t end; (end = note.find('\n', from)) != std::string::npos; from = end + 1)
            add(note.substr(from, end - from));
        add(note.substr(from));
    }
    lines.push_back(kHowToClose);
    return lines;
}

// Height is lines × 16 plus two margins. For example, 3 lines in a 600-high view give 64, so the
// rectangle runs from 536 to 600.
CRect footOf(size_t lineCount, CCoord width, CCoord height)
{
    const CCoord tall = CCoord(lineCount) * kLineHeight + 2 * kMargin;
    return CRect(0, height - tall, width, height);
}

} // namespace

// The wrap width is taken from the full width before setViewSize narrows the view to its foot. The
// width is unchanged by that, so lineRoom reports the same room.
WindowNote::WindowNote(const std::vector<std::string>& notes, CCoord width, CCoord height)
    : CView(CRect(0, 0, width, height)), lines(splitLines(notes, width - 4 * kMargin))
{
    setViewSize(footOf(lines.size(), width, height), false);
}

CCoord WindowNote::lineRoom() const
{
    return getViewSize().getWidth() - 4 * kMargin;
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
    CRect row(r.left + 2 * kMargin, r.top + kMargin, r.right - 2 * kMargin, r.top + kMargin + kLineHeight);
    for (const std::string& line : lines) {
        context->drawString(line.c_str(), row, kLeftText);
        row.offset(0, kLineHeight);
    }
}

// The note is hidden rather than removed, and onClose runs after hiding.
CMouseEventResult WindowNote::onMouseDown(CPoint&, const CButtonState&)
{
    setVisible(false);
    if (onClose)
        onClose();
    return kMouseEventHandled;
}
