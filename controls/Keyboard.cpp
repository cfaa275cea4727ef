/*
 * Turns mouse gestures on a bitmap piano into MIDI notes and shows key states. keyAtOffset maps a
 * point to key, note and velocity; the mouse handlers mark that key in whiteDown or blackDown,
 * which draw reads, and send note-on and note-off through the owner, with noteOn remembering what
 * to release. setKeyState and setValue mark keys without sending anything. A black key is indexed
 * by the white key to its left.
 */
#include "Keyboard.h"

#include "CBitmap.h"
#include "CDrawContext.h"

#include <algorithm>
#include <cmath>

using namespace VSTGUI;

namespace {

// Status bytes of MIDI note-on and note-off on the first channel.
constexpr int kNoteOn = 144;
constexpr int kNoteOff = 128;

} // namespace

Keyboard::Keyboard(const CRect& size, IControlListener* listener, ControlOwner* ed, CBitmap* white, CBitmap* black)
    : CControl(size, listener, 0), whiteKeyBitmap(white), blackKeyBitmap(black), owner(ed)
{
    if (whiteKeyBitmap) {
        // Each keyboard holds a reference on its bitmaps until its destructor; a key's height is
        // one of the two stacked frames.
        whiteKeyBitmap->remember();
        whiteKeyWidth = int32_t(whiteKeyBitmap->getWidth());
        whiteKeyHeight = int32_t(whiteKeyBitmap->getHeight() * 0.5);
    }
    if (blackKeyBitmap) {
        blackKeyBitmap->remember();
        blackKeyWidth = int32_t(blackKeyBitmap->getWidth());
        blackKeyHeight = int32_t(blackKeyBitmap->getHeight() * 0.5);
    }
}

// A copy takes its own references so both destructors can forget; drag state and sounding notes
// start empty.
Keyboard::Keyboard(const Keyboard& o)
    : CControl(o),
      whiteKeyBitmap(o.whiteKeyBitmap),
      blackKeyBitmap(o.blackKeyBitmap),
      whiteKeyCount(o.whiteKeyCount),
      keyCount(o.keyCount),
      whiteKeyWidth(o.whiteKeyWidth),
      blackKeyWidth(o.blackKeyWidth),
      whiteKeyHeight(o.whiteKeyHeight),
      blackKeyHeight(o.blackKeyHeight),
      whiteDown(o.whiteDown),
      blackDown(o.blackDown),
      lowestNote(o.lowestNote),
      owner(o.owner)
{
    if (whiteKeyBitmap)
        whiteKeyBitmap->remember();
    if (blackKeyBitmap)
        blackKeyBitmap->remember();
}

Keyboard::~Keyboard()
{
    if (whiteKeyBitmap)
        whiteKeyBitmap->forget();
    if (blackKeyBitmap)
        blackKeyBitmap->forget();
}

int32_t Keyboard::noteOf(int32_t index, bool black) const
{
    const int32_t semitone = black ? blackSemitones[size_t(index % 7)] : whiteSemitones[size_t(index % 7)];
    // Seven white positions per octave: white index 9 is position 2 of octave 1, so 36 + 12 + 4 =
    // 52; black index 0 gives 37.
    return lowestNote + 12 * (index / 7) + semitone;
}

Keyboard::KeyHit Keyboard::keyAtOffset(int32_t x, int32_t y) const
{
    KeyHit hit{0, false, lowestNote, 1};
    // With no white bitmap every point is the lowest note at velocity 1.
    if (whiteKeyWidth <= 0)
        return hit;
    // Only the keys answer: a point beside them or above them counts as on the nearest key,
    // never as a note past the last one.
    x = std::clamp(x, 0, whiteKeyCount * whiteKeyWidth - 1);
    const int32_t i = x / whiteKeyWidth;
    const int32_t p = i % 7;
    const int32_t bx = x % whiteKeyWidth;
    hit.index = i;
    if (y <= blackKeyHeight) {
        // Black keys straddle white-key boundaries, except left of C and F and right of E and B.
        // Example, widths 20 and 12: x 16 on a C is black key i, x 3 on a D is black key i - 1.
        const bool leftBlack = p != 0 && p != 3;
        const bool rightBlack = p != 2 && p != 6;
        const int32_t half = blackKeyWidth / 2;
        if (bx >= whiteKeyWidth - (rightBlack ? half : 0) || bx < (leftBlack ? half : 0)) {
            hit.black = true;
            hit.index = bx <= half ? i - 1 : i;
        }
    }
    hit.note = noteOf(hit.index, hit.black);
    const int32_t keyHeight = hit.black ? blackKeyHeight : whiteKeyHeight;
    // A velocity of 0 would be heard as a note-off: the very top of a key still plays softly.
    const int32_t velocity = keyHeight > 0 ? int32_t(double(y) / keyHeight * 127) : 127;
    hit.velocity = std::clamp(velocity, 1, 127);
    return hit;
}

Keyboard::KeyHit Keyboard::keyAt(const CPoint& where) const
{
    return keyAtOffset(int32_t(int32_t(where.x) - getViewSize().left), int32_t(int32_t(where.y) - getViewSize().top));
}

void Keyboard::draw(CDrawContext* context)
{
    const double L = int32_t(getViewSize().left);
    const double T = int32_t(getViewSize().top);
    if (whiteKeyBitmap) {
        for (int32_t i = 0; i < whiteKeyCount; ++i) {
            CRect r(L + i * whiteKeyWidth, T, L + (i + 1) * whiteKeyWidth, T + whiteKeyHeight);
            context->drawBitmap(whiteKeyBitmap, r, CPoint(0, whiteDown[size_t(i)] ? whiteKeyHeight : 0), 1.f);
        }
    }
    if (blackKeyBitmap) {
        // Whole pixels, as the hit test counts them: a key of odd width still lands on the grid.
        const int32_t half = blackKeyWidth / 2;
        int32_t drawn = whiteKeyCount;
        for (int32_t j = 0; j < whiteKeyCount - 1; ++j) {
            // No black key follows positions 2 and 6.
            if (j % 7 == 2 || j % 7 == 6)
                continue;
            const double x = L + (j + 1) * whiteKeyWidth - half;
            CRect r(x, T, x + blackKeyWidth, T + blackKeyHeight);
            context->drawBitmap(blackKeyBitmap, r, CPoint(0, blackDown[size_t(j)] ? blackKeyHeight : 0), 1.f);
            // Stops once the drawn total passes keyCount; with 35 white keys and keyCount 60 all
            // 25 black keys are drawn.
            if (++drawn > keyCount)
                break;
        }
    }
}

void Keyboard::allKeysUp()
{
    whiteDown.fill(false);
    blackDown.fill(false);
}

void Keyboard::showPressed(const KeyHit& key)
{
    if (key.black)
        blackDown[size_t(key.index)] = true;
    else
        whiteDown[size_t(key.index)] = true;
}

void Keyboard::sendNoteOn(const KeyHit& key)
{
    // Kept so that a later note-off names the note that was sent.
    noteOn[size_t(key.note)] = true;
    if (owner)
        owner->sendMidiFromUI(kNoteOn, key.note, key.velocity);
}

void Keyboard::sendFirstNoteOff()
{
    // The lowest sounding note goes off with velocity 0; with none sounding nothing is sent.
    auto it = std::find(noteOn.begin(), noteOn.end(), true);
    if (it == noteOn.end())
        return;
    *it = false;
    if (owner)
        owner->sendMidiFromUI(kNoteOff, int32_t(it - noteOn.begin()), 0);
}

CMouseEventResult Keyboard::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    mouseDown = true;
    const KeyHit key = keyAt(where);
    showPressed(key);
    sendNoteOn(key);
    onBlackKey = key.black;
    lastKey = key.index;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult Keyboard::onMouseMoved(CPoint& where, const CButtonState&)
{
    if (!mouseDown)
        return kMouseEventNotHandled;
    const int32_t x = std::clamp(int32_t(int32_t(where.x) - getViewSize().left), 0, int32_t(getWidth()));
    // Clamped into the view, so a drag past its edge plays the nearest key rather than nothing.
    const int32_t y = std::clamp(int32_t(int32_t(where.y) - getViewSize().top), 1, int32_t(getHeight()));
    const KeyHit key = keyAtOffset(x, y);
    const bool inBlackBand = y <= blackKeyHeight;
    // In the black band, going from a black key to any black key, or staying on the same white
    // key, counts as no change; below it only the same white key does.
    const bool sameKey = inBlackBand
                             ? ((key.black && onBlackKey) || (!key.black && !onBlackKey && key.index == lastKey))
                             : (!onBlackKey && key.index == lastKey);
    if (sameKey)
        return kMouseEventHandled;
    // The old note's off is sent before the new note's on.
    allKeysUp();
    showPressed(key);
    sendFirstNoteOff();
    invalid();
    sendNoteOn(key);
    onBlackKey = key.black;
    lastKey = key.index;
    return kMouseEventHandled;
}

CMouseEventResult Keyboard::onMouseUp(CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    allKeysUp();
    mouseDown = false;
    invalid();
    sendFirstNoteOff();
    return kMouseEventHandled;
}

CMouseEventResult Keyboard::onMouseCancel()
{
    if (!mouseDown)
        return kMouseEventHandled;
    allKeysUp();
    mouseDown = false;
    invalid();
    sendFirstNoteOff();
    return kMouseEventHandled;
}

void Keyboard::setKeyState(int status, int note)
{
    // Notes come from the engine's report; only MIDI notes have keys (or places for keys).
    if (note < 0 || note > 127)
        return;
    const int semitone = note % 12;
    const bool black = semitone == 1 || semitone == 3 || semitone == 6 || semitone == 8 || semitone == 10;
    // Octaves count from the lowest note's; lower notes are ignored. Example: note 61 is semitone
    // 1, black, octave 5 - 3 = 2, index 14. Note 127 reaches index 53, inside both arrays.
    const int octave = note / 12 - lowestNote / 12;
    if (octave < 0)
        return;
    const size_t index = size_t(octave * 7 + semitonePositions[size_t(semitone)]);
    if (status == kNoteOn || status == kNoteOff) {
        bool& down = black ? blackDown[index] : whiteDown[index];
        down = status == kNoteOn;
    }
    invalid();
}

void Keyboard::setValue(float x)
{
    if (!std::isfinite(x))
        return;
    // Example: 0.75 gives 192, a press of note 64; 0.25 gives 64, its release; 1.0 names note 128,
    // which setKeyState ignores.
    const int v = int(std::clamp(x, 0.f, 1.f) * 256);
    if (v < 128)
        setKeyState(kNoteOff, v);
    else
        setKeyState(kNoteOn, v - 128);
}
