/*
 * Named PNG resources are loaded as bitmaps, and larger images are attached as scale variants
 * where they exist. Each variant's scale comes from its width compared with the base image's
 * logical width.
 */
#include "MyBitmap.h"

using namespace VSTGUI;

MyBitmap::~MyBitmap() = default;

MyBitmap* makeMyBitmap(const std::string& name)
{
    return new MyBitmap(CResourceDescription(name.c_str()));
}

bool addBitmapVariant(CBitmap* bitmap, const std::string& name)
{
    if (!bitmap)
        return false;
    const PlatformBitmapPtr first = bitmap->getPlatformBitmap();
    if (!first || !(first->getScaleFactor() > 0) || !(first->getSize().x > 0))
        return false;
    CBitmap variant{CResourceDescription(name.c_str())};
    const PlatformBitmapPtr image = variant.getPlatformBitmap();
    if (!image)
        return false;
    // For example, a 41 px base at scale 1 has a logical width of 41, so an 82 px variant gets
    // scale 2.
    image->setScaleFactor(image->getSize().x / (first->getSize().x / first->getScaleFactor()));
    return bitmap->addBitmap(image);
}

MyBitmap* makeSkinBitmap(const std::string& name)
{
    MyBitmap* bitmap = makeMyBitmap(name);
    const size_t dot = name.rfind('.');
    const std::string stem = name.substr(0, dot);
    // A name without a dot keeps its whole text as the stem and has no extension.
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    // Bitmaps drawn at one scale only have no variants; a missing one is simply not added.
    addBitmapVariant(bitmap, stem + "_1.5x" + extension);
    addBitmapVariant(bitmap, stem + "_2x" + extension);
    return bitmap;
}
