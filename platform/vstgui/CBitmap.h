#pragma once
// An image with scale variants. Its size is that of the 1x image (in view pixels); the
// context draws the variant that suits the frame's zoom times the screen's scale factor.
#include "CBaseObject.h"
#include "CRect.h"
#include "CResourceDescription.h"
#include "IPlatformBitmap.h"

#include <vector>

namespace VSTGUI {

class CDrawContext;

class CBitmap : public CBaseObject {
public:
    // Loads the named PNG resource as the 1x image; isLoaded() tells whether it was there.
    explicit CBitmap(const CResourceDescription& desc);
    // A bitmap of an image given by the caller.
    explicit CBitmap(const PlatformBitmapPtr& bitmap);
    ~CBitmap() override;

    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0), float alpha = 1.f);

    CCoord getWidth() const;
    CCoord getHeight() const;
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    bool isLoaded() const { return !bitmaps.empty(); }
    const CResourceDescription& getResourceDescription() const { return resourceDesc; }

    // The first image given (normally the 1x one); null when nothing loaded.
    PlatformBitmapPtr getPlatformBitmap() const;
    // Adds a scale variant. Refused: an image whose size over its scale differs from the
    // bitmap's size, or a second image of a scale already there.
    bool addBitmap(const PlatformBitmapPtr& bitmap);
    // The smallest image whose scale is at least the factor, else the largest.
    PlatformBitmapPtr getBestPlatformBitmapForScaleFactor(double scaleFactor) const;
    size_t getNumBitmaps() const { return bitmaps.size(); }

private:
    CResourceDescription resourceDesc;
    std::vector<PlatformBitmapPtr> bitmaps;
};

} // namespace VSTGUI
