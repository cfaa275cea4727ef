#pragma once
// A control's counted reference to a bitmap: copying remembers it, replacing or dropping it
// forgets it, and the new one is remembered before the old one is forgotten, so setting the
// same bitmap again is safe.
#include "CBitmap.h"

class BitmapRef {
public:
    BitmapRef() = default;
    BitmapRef(const BitmapRef& other) { reset(other.bitmap); }
    BitmapRef& operator=(const BitmapRef& other)
    {
        reset(other.bitmap);
        return *this;
    }
    ~BitmapRef() { reset(nullptr); }

    void reset(VSTGUI::CBitmap* b)
    {
        if (b)
            b->remember();
        if (bitmap)
            bitmap->forget();
        bitmap = b;
    }
    VSTGUI::CBitmap* get() const { return bitmap; }
    VSTGUI::CBitmap* operator->() const { return bitmap; }
    operator VSTGUI::CBitmap*() const { return bitmap; }

private:
    VSTGUI::CBitmap* bitmap = nullptr;
};
