#pragma once

#include <filesystem>
#include <string>

namespace assetgen {

// Finds an installed font face by family name through the fontconfig library.
class FontLocator {
public:
    // The file of the first installed face whose family is exactly family (fontconfig's own
    // fallbacks do not count). Throws std::runtime_error telling which Debian package to
    // install when there is none.
    static std::filesystem::path Find(const std::string& family, const std::string& package);
};

}  // namespace assetgen
