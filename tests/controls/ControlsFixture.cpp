#include "ControlsFixture.h"

#include "IPlatformBitmap.h"

namespace brakmor::test {

VSTGUI::CBitmap* loadSkinBitmap(const std::string& name)
{
    auto* bitmap = new VSTGUI::CBitmap(VSTGUI::CResourceDescription(name));
    const auto dot = name.rfind('.');
    for (auto [suffix, scale] : {std::pair{"_1.5x", 1.5}, std::pair{"_2x", 2.0}}) {
        auto variant = VSTGUI::IPlatformBitmap::createFromResource(name.substr(0, dot) + suffix + name.substr(dot));
        if (variant) {
            variant->setScaleFactor(scale);
            bitmap->addBitmap(variant);
        }
    }
    return bitmap;
}

} // namespace brakmor::test
