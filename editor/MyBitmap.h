#pragma once
// The skin bitmaps: a PNG resource by name with its 1.5x and 2x images as scale variants, so
// the frame draws sharp images at every zoom.
#include "CBitmap.h"

#include <string>

class MyBitmap : public VSTGUI::CBitmap {
public:
    explicit MyBitmap(const VSTGUI::CResourceDescription& desc) : CBitmap(desc) {}
    ~MyBitmap() override;
};

// The bitmap of the named PNG resource, with one reference.
MyBitmap* makeMyBitmap(const std::string& name);
// Adds the named PNG as a scale variant of bitmap, its scale taken from its width. False when
// the resource is missing or unreadable, or the image does not fit the bitmap.
bool addBitmapVariant(VSTGUI::CBitmap* bitmap, const std::string& name);
// "knob_blue.png" with "knob_blue_1.5x.png" and "knob_blue_2x.png" where they exist.
MyBitmap* makeSkinBitmap(const std::string& name);
