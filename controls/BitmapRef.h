#pragma once
// Holding a bitmap reference in a raw member: the new one is remembered before the old one is
// forgotten, so setting the same bitmap again is safe.
#include "CBitmap.h"

inline void assignBitmap(VSTGUI::CBitmap*& member, VSTGUI::CBitmap* bitmap)
{
    if (bitmap)
        bitmap->remember();
    if (member)
        member->forget();
    member = bitmap;
}
