/*
 * Draws four bank tabs over rows of numbered cells and turns clicks into pattern requests. A left
 * click on a cell stores the request, sends (n - 1) / 31 to the listener and arms a drag. setValue
 * makes the same request from a value and switches to the request's bank. A repeating timer flips
 * the blink phase so that the requested cell's outline blinks until confirmRequest turns the
 * request into the current pattern. All layout helpers share one grid: a tab row on top, then
 * rowsPerBank rows of cells, each of height rowHeight.
 */
#include "PatternSelector3.h"

#include "CDrawContext.h"
#include "CGraphicsPath.h"
#include "CVSTGUITimer.h"
#include "MidiDragOut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace VSTGUI;

namespace {

constexpr int32_t kColumns = 4;
constexpr int32_t kPatterns = 32;
constexpr uint32_t kBlinkTickMs = 20;

} // namespace

PatternSelector3::PatternSelector3(const CRect& size, IControlListener* listener) : CControl(size, listener, kTag)
{
    // The blink timer runs from construction on; the destructor stops and releases it.
    startTimer();
}

PatternSelector3::PatternSelector3(const PatternSelector3& other)
    : CControl(other),
      rowsPerBank(other.rowsPerBank),
      bank(other.bank),
      current(other.current),
      requested(other.requested),
      blinkCounter(other.blinkCounter),
      blinkPeriod(other.blinkPeriod),
      blinkOn(other.blinkOn),
      requestedBySetValue(other.requestedBySetValue),
      font(other.font),
      tabColours(other.tabColours),
      rightClickCallback(other.rightClickCallback),
      textColour(other.textColour)
{
    // A copy blinks on a timer of its own.
    startTimer();
}

PatternSelector3::~PatternSelector3()
{
    blinkTimer->stop();
    blinkTimer->forget();
}

void PatternSelector3::startTimer()
{
    blinkTimer = new CVSTGUITimer(this, kBlinkTickMs, true);
}

int32_t PatternSelector3::columnWidth() const
{
    // A quarter of the width, truncated: a width of 150 gives 37 per column.
    return int32_t(getWidth() * 0.25);
}

int32_t PatternSelector3::rowHeight() const
{
    // The tab row and the rowsPerBank cell rows share the height equally: 90 pixels with two cell
    // rows gives 30 each.
    return int32_t(getHeight() / (rowsPerBank + 1));
}

int32_t PatternSelector3::cellPattern(int32_t row, int32_t column) const
{
    // Row 1 of bank 0 starts at pattern 1. Bank 2, row 2, column 3 gives (1 + 4) * 4 + 3 + 1 = 24.
    return (row - 1 + rowsPerBank * bank) * kColumns + column + 1;
}

CRect PatternSelector3::tabRect(int32_t i) const
{
    // Edges are truncated to whole pixels, and each slot is inset by 2 pixels on every side.
    const double L = int32_t(getViewSize().left), T = int32_t(getViewSize().top);
    const int32_t cw = columnWidth(), rh = rowHeight();
    return CRect(L + i * cw + 2, T + 2, L + (i + 1) * cw - 2, T + rh - 2);
}

CRect PatternSelector3::cellRect(int32_t r, int32_t k) const
{
    const double L = int32_t(getViewSize().left), T = int32_t(getViewSize().top);
    const int32_t cw = columnWidth(), rh = rowHeight();
    return CRect(L + k * cw + 2, T + r * rh + 2, L + (k + 1) * cw - 2, T + (r + 1) * rh - 2);
}

void PatternSelector3::slotAt(const CPoint& where, int32_t& column, int32_t& row) const
{
    const int32_t cw = std::max(columnWidth(), 1), rh = std::max(rowHeight(), 1);
    // A width that is no multiple of 4 leaves a strip on the right: it belongs to the last column.
    column = std::clamp(int32_t(where.x - getViewSize().left) / cw, 0, kColumns - 1);
    // The row is not clamped here; onMouseDown rejects rows past rowsPerBank.
    row = int32_t(where.y - getViewSize().top) / rh;
}

void PatternSelector3::confirmRequest(int patternNumber)
{
    // A confirmation for any pattern other than the pending request is ignored.
    if (requested != patternNumber)
        return;
    current = patternNumber;
    requested = 0;
    requestedBySetValue = false;
    setDirty(true);
}

CMessageResult PatternSelector3::notify(CBaseObject* sender, IdStringPtr message)
{
    // Only the blink timer's tick is handled here; every other message goes to the base class.
    if (sender != blinkTimer || !message || std::strcmp(message, CVSTGUITimer::kMsgTimer) != 0)
        return CControl::notify(sender, message);
    // The counter runs 1 to 4 between flips, so with blinkPeriod 4 the phase changes every fourth
    // tick, every 80 ms.
    if (blinkCounter >= blinkPeriod) {
        blinkCounter -= blinkPeriod;
        blinkOn = !blinkOn;
        // Without a request the phase shows nowhere: redrawing would only cost the idle.
        if (requested != 0)
            invalid();
    }
    ++blinkCounter;
    return kMessageNotified;
}

void PatternSelector3::draw(CDrawContext* context)
{
    context->setDrawMode(kAntiAliasing);
    auto roundRect = [context](const CRect& r, CDrawContext::PathDrawMode mode) {
        CGraphicsPath* path = context->createGraphicsPath();
        path->addRoundRect(r, 2);
        context->drawGraphicsPath(path, mode);
        path->forget();
    };
    auto label = [&](const std::string& s, const CRect& r) {
        context->setFont(font);
        context->setFontColor(textColour);
        context->drawString(s.c_str(), r, kCenterText, true);
    };
    for (int32_t i = 0; i < kColumns; ++i) {
        CColor c = tabColours[size_t(i)];
        // The selected bank's tab is opaque and the others are half transparent; all cells take
        // the selected bank's colour.
        c.alpha = i == bank ? 255 : 128;
        context->setFillColor(c);
        roundRect(tabRect(i), CDrawContext::kPathFilled);
        label(std::string(1, char('A' + i)), tabRect(i));
    }
    for (int32_t r = 1; r <= rowsPerBank; ++r) {
        for (int32_t k = 0; k < kColumns; ++k) {
            const int32_t n = cellPattern(r, k);
            context->setFillColor(tabColours[size_t(bank)]);
            roundRect(cellRect(r, k), CDrawContext::kPathFilled);
            label(std::to_string(n), cellRect(r, k));
            // The current pattern is always outlined, but the request only in the on phase, which
            // is what makes it blink.
            const bool outlined = n == current || (requested != 0 && blinkOn && n == requested);
            if (outlined) {
                context->setFrameColor(CColor(0, 0, 0, 255));
                context->setLineWidth(2);
                roundRect(cellRect(r, k), CDrawContext::kPathStroked);
            }
        }
    }
}

CMouseEventResult PatternSelector3::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    int32_t k = 0, r = 0;
    slotAt(where, k, r);
    // Below the second row of cells lies a strip of spare pixels; no pattern lives there.
    if (r > rowsPerBank)
        return kMouseEventHandled;
    if (buttons.isLeftButton()) {
        if (r == 0) {
            // A tab click only switches the bank shown; it requests nothing.
            bank = k;
            invalid();
            return kMouseEventHandled;
        }
        dragArmed = true;
        pressPoint = where;
        requested = cellPattern(r, k);
        // Pattern 24 gives 23 / 31; valueChanged then passes the value to the listener.
        CControl::setValue(float(requested - 1) / float(kPatterns - 1));
        valueChanged();
        invalid();
        return kMouseEventHandled;
    }
    if (buttons.isRightButton()) {
        // Tabs have no right-click action. A cell passes its pattern number and a copy of the
        // pointer to the callback.
        if (r == 0)
            return kMouseEventNotHandled;
        if (getListener() && rightClickCallback) {
            CPoint p(where);
            rightClickCallback(cellPattern(r, k), p);
        }
        return kMouseEventHandled;
    }
    return kMouseEventHandled;
}

CMouseEventResult PatternSelector3::onMouseUp(CPoint&, const CButtonState&)
{
    dragArmed = false;
    // Releasing disarms the drag, so later moves without a new press start nothing.
    return kMouseEventNotImplemented;
}

CMouseEventResult PatternSelector3::onMouseMoved(CPoint& where, const CButtonState&)
{
    // The listener is the editor, which also gives the file.
    return dragPatternOutOnMove(this, dynamic_cast<ControlOwner*>(getListener()), pressPoint, where, dragArmed);
}

void PatternSelector3::setValue(float x)
{
    // "Pattern Trigger" lives in 0..1; anything else would name a bank that is not there.
    if (!std::isfinite(x))
        x = 0.f;
    x = std::clamp(x, 0.f, 1.f);
    CControl::setValue(x);
    // Marks that the request came from a value rather than a click; confirmRequest clears the
    // mark.
    requestedBySetValue = true;
    // The fraction truncates: 1.0 gives pattern 32 in bank 3, and 0.5 gives 16.5, so pattern 16 in
    // bank (16 - 1) / 8 = 1.
    requested = int32_t(x * float(kPatterns - 1) + 1.f);
    bank = (requested - 1) / (rowsPerBank * kColumns);
    setDirty(true);
}
