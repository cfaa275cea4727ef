#pragma once
// Names a resource of the module (a PNG of the skin).
#include <string>

namespace VSTGUI {

class CResourceDescription {
public:
    CResourceDescription() = default;
    CResourceDescription(const char* resourceName) : name(resourceName ? resourceName : "") {}
    CResourceDescription(std::string resourceName) : name(std::move(resourceName)) {}

    const std::string& getName() const { return name; }

private:
    std::string name;
};

} // namespace VSTGUI
